#include "platform/sdl/i_quiet_libs.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Addresses where nothing can answer: connecting to the null device, which
// is never a socket, is refused at once.
constexpr const char* NoBus = "unix:path=/dev/null";
constexpr const char* NoSoundServer = "unix:/dev/null";

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

bool IsOwnSocket(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

// libpulse's folder for its settings: $XDG_CONFIG_HOME/pulse or ~/.config/pulse.
std::string PulseConfigHome() {
  const std::string xdg = Env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg + "/pulse";
  const std::string home = Env("HOME");
  return home.empty() ? "" : home + "/.config/pulse";
}

// The client.conf files libpulse may read, drop-in folders included.
std::vector<std::string> ClientConfFiles() {
  std::vector<std::string> files;
  const std::string named = Env("PULSE_CLIENTCONFIG"), home = Env("HOME"), config = PulseConfigHome();
  if (!named.empty()) files.push_back(named);
  if (!home.empty()) files.push_back(home + "/.pulse/client.conf");
  if (!config.empty()) files.push_back(config + "/client.conf");
  files.push_back("/etc/pulse/client.conf");
  std::error_code ignored;
  for (const std::string& folder : {config + "/client.conf.d", std::string("/etc/pulse/client.conf.d")})
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) files.push_back(e.path().string());
  return files;
}

// True when a client.conf line sets one of the keys (";" and "#" comment).
bool ClientConfSets(const std::vector<std::string>& files, std::initializer_list<const char*> keys) {
  for (const std::string& file : files) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == ';' || line[start] == '#') continue;
      const size_t eq = line.find('=', start);
      if (eq == std::string::npos) continue;
      std::string key = line.substr(start, eq - start);
      key.erase(key.find_last_not_of(" \t") + 1);
      for (const char* k : keys)
        if (key == k) return true;
    }
  }
  return false;
}

// The machine ids libpulse names its runtime link after.
std::vector<std::string> MachineIds() {
  std::vector<std::string> ids;
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (std::getline(in, id) && !id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// The sockets where libpulse looks for a server when none is named: the
// user's runtime folder (or, without XDG_RUNTIME_DIR, the runtime link in
// its settings folder) and the system-wide server.
std::vector<std::string> PulseSockets() {
  std::vector<std::string> sockets;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) {
    sockets.push_back(runtime + "/pulse/native");
  } else {
    const std::string home = Env("HOME"), config = PulseConfigHome();
    for (const std::string& id : MachineIds())
      for (const std::string& folder : {home.empty() ? std::string() : home + "/.pulse", config})
        if (!folder.empty()) sockets.push_back(folder + "/" + id + "-runtime/native");
  }
  sockets.push_back("/var/run/pulse/native");
  return sockets;
}

bool PulseCookieFileExists() {
  const std::string home = Env("HOME"), config = PulseConfigHome();
  struct stat st {};
  return (!config.empty() && ::stat((config + "/cookie").c_str(), &st) == 0) ||
         (!home.empty() && ::stat((home + "/.pulse-cookie").c_str(), &st) == 0);
}

// A 256-byte cookie of zeros in an anonymous memory file, named by its
// /proc path; empty when the system offers none.
std::string CookieInMemory() {
  const int fd = ::memfd_create("pulse-cookie", MFD_CLOEXEC);
  if (fd < 0) return "";
  const char zeros[256] = {};
  if (::write(fd, zeros, sizeof zeros) != ssize_t(sizeof zeros)) {
    ::close(fd);
    return "";
  }
  // Kept open for the life of the program: libpulse opens it by this name
  // whenever it connects.
  return "/proc/self/fd/" + std::to_string(fd);
}

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL's log output before the filter. The filter is registered with that
// output's own data, which reaches it with every message.
SDL_LogOutputFunction DefaultSdlLog = nullptr;

void LogAllButAudio(void* data, int category, SDL_LogPriority priority, const char* message) {
  if (category == SDL_LOG_CATEGORY_AUDIO) return;
  if (DefaultSdlLog != nullptr) DefaultSdlLog(data, category, priority, message);
}

}  // namespace

bool SocketAnswers(const std::string& path) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return answers;
}

TLibrarySettings ChooseLibrarySettings(const TSurroundings& s) {
  TLibrarySettings settings;
  if (!s.SessionBusNamed && !s.UserBusSocket) settings.SessionBusAddress = NoBus;
  const bool mayAnswer = s.PulseServerNamed || s.PulseServerAnswers;
  if (!mayAnswer) settings.PulseServer = NoSoundServer;
  settings.CookieInMemory = mayAnswer && !s.PulseCookieKnown;
  return settings;
}

TSurroundings ReadSurroundings() {
  TSurroundings s;
  s.SessionBusNamed = !Env("DBUS_SESSION_BUS_ADDRESS").empty();
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  s.UserBusSocket = !runtime.empty() && IsOwnSocket(runtime + "/bus");
  const std::vector<std::string> conf = ClientConfFiles();
  s.PulseServerNamed = !Env("PULSE_SERVER").empty() ||
                       ClientConfSets(conf, {"default-server", "auto-connect-localhost", "auto-connect-display"});
  if (!s.PulseServerNamed)
    for (const std::string& socket : PulseSockets()) s.PulseServerAnswers = s.PulseServerAnswers || SocketAnswers(socket);
  s.PulseCookieKnown = !Env("PULSE_COOKIE").empty() || ClientConfSets(conf, {"cookie-file"}) || PulseCookieFileExists();
  return s;
}

void ApplyLibrarySettings(const TLibrarySettings& settings) {
  if (!settings.SessionBusAddress.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", settings.SessionBusAddress.c_str(), 1);
  if (!settings.PulseServer.empty()) ::setenv("PULSE_SERVER", settings.PulseServer.c_str(), 1);
  if (settings.CookieInMemory) {
    const std::string cookie = CookieInMemory();
    if (!cookie.empty()) ::setenv("PULSE_COOKIE", cookie.c_str(), 1);
  }
}

void SilenceSoundLibraryLogs() {
  SDL_LogOutputFunction now = nullptr;
  void* data = nullptr;
  SDL_LogGetOutputFunction(&now, &data);
  if (now != LogAllButAudio) {
    DefaultSdlLog = now;
    SDL_LogSetOutputFunction(LogAllButAudio, data);
  }
  // alsa-lib prints its complaints (no card, no "default" device) itself.
  using TSetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  if (void* set = ::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
    reinterpret_cast<TSetHandler>(set)(IgnoreAlsaError);
}
