/*
 * Names the kind of a file-system entry for messages, and follows a path's symbolic links one
 * lstat and readlink at a time, so that even a name that does not exist yet yields where a write
 * would land.
 */
#include "tools/capture/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a regular file";
}

bool FollowLinks(const std::string& path, std::string& target, std::string& error) {
  namespace fs = std::filesystem;
  fs::path p(path);
  // As many links as the system itself follows before it gives up.
  for (int links = 0; links <= 40; ++links) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      // ENOENT means the last name in the chain is missing, and that name is the answer; any other
      // failure ends the walk.
      if (errno != ENOENT) return error = std::strerror(errno), false;
      target = p.string();
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = p.string();
      return true;
    }
    char buffer[4096];
    const ssize_t n = ::readlink(p.c_str(), buffer, sizeof buffer);
    // A result that fills the whole buffer may have been cut short, so it is refused.
    if (n < 0 || size_t(n) >= sizeof buffer) return error = n < 0 ? std::strerror(errno) : "link too long", false;
    const fs::path to(std::string(buffer, size_t(n)));
    // A relative target is read from the link's own folder: the link out/v.mkv holding ../x.mkv
    // leads to out/../x.mkv.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  error = std::strerror(ELOOP);
  return false;
}
