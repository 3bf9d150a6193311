// The libraries under SDL on the desktop, kept from writing files and from
// starting processes. Without a session bus, libdbus (which SDL loads for
// the screen saver and input methods) would run "dbus-launch --autolaunch"
// and may leave a bus daemon behind; without a sound server, libpulse (SDL's
// PulseAudio driver, and ALSA's pulse plugin) would make ~/.config/pulse, a
// runtime link in it and a /tmp/pulse-* folder; with a server but no cookie
// file, it would write ~/.config/pulse/cookie. The settings are environment
// variables these libraries read, set at program start before SDL runs and
// before any thread exists; on a desktop with a session bus, a sound server
// and a cookie nothing is changed.
#pragma once
#include <string>

// What the choice looks at, read from the real surroundings by
// ReadSurroundings (tests fill it in themselves).
struct TSurroundings {
  bool SessionBusNamed = false;     // DBUS_SESSION_BUS_ADDRESS is set (and not empty)
  bool UserBusSocket = false;       // $XDG_RUNTIME_DIR/bus is a socket of this user's
  bool PulseServerNamed = false;    // PULSE_SERVER is set, or a client.conf names a server
  bool PulseServerAnswers = false;  // a PulseAudio socket where libpulse looks accepts a connection
  bool PulseCookieKnown = false;    // PULSE_COOKIE is set, a client.conf names a cookie file,
                                    // or a cookie file lies where libpulse reads one
};

// The settings chosen: an empty string leaves the variable as it is.
struct TLibrarySettings {
  std::string SessionBusAddress;  // DBUS_SESSION_BUS_ADDRESS
  std::string PulseServer;        // PULSE_SERVER
  bool CookieInMemory = false;    // PULSE_COOKIE names a cookie that lives in memory
};

// No session bus to be found: libdbus is given an address where none can
// answer, so it reports no bus instead of launching one. No sound server
// named or answering: libpulse is given a server address where none can
// answer (it then neither starts a server nor makes its runtime folder). A
// server that may answer but no cookie file: libpulse reads a cookie from
// memory instead of creating the file (same-user servers and servers
// without authentication do not need it; any other would not know a newly
// made one either).
TLibrarySettings ChooseLibrarySettings(const TSurroundings& s);

// Reads the environment, the PulseAudio client configuration and the
// sockets where libpulse and libdbus would look. Creates nothing.
TSurroundings ReadSurroundings();

// True when a listener accepts a connection on the Unix socket at path.
bool SocketAnswers(const std::string& path);

// Sets the variables. Call before any thread starts.
void ApplyLibrarySettings(const TLibrarySettings& settings);

// Routes the messages of the sound libraries away from stderr through their
// own log hooks: SDL's log output for its audio category and alsa-lib's
// error handler (once alsa-lib is loaded). Other SDL messages go on as
// before, and so does whatever any thread writes to stderr itself. Call
// again after SDL's audio has started: it may load alsa-lib only then.
void SilenceSoundLibraryLogs();
