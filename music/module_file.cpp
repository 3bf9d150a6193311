#include "music/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "music/bass.h"

namespace {

// What a failed stat or open says about the name.
int32_t ErrorOfMissingOrNot(int error) {
  return error == ENOENT || error == ENOTDIR ? BASS_ERROR_FILEOPEN : BASS_ERROR_NOTFILE;
}

// Only a regular file within the size limit is read.
int32_t CheckKind(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return BASS_ERROR_NOTFILE;
  if (st.st_size < 0 || uint64_t(st.st_size) > MaxModuleFileBytes) return BASS_ERROR_NOTFILE;
  if (st.st_size == 0) return BASS_ERROR_FILEFORM;
  return BASS_OK;
}

// Reads up to bytes.size() bytes; a file that shrank meanwhile is read to its
// new end.
bool ReadAll(int fd, std::vector<char>& bytes) {
  size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += size_t(n);
  }
  bytes.resize(have);
  return true;
}

}  // namespace

int32_t ReadModuleFile(const char* name, std::vector<char>& bytes) {
  bytes.clear();
  if (name == nullptr || *name == '\0') return BASS_ERROR_FILEOPEN;
  // Look first: opening a FIFO waits for a writer, and opening a device may
  // act on it.
  struct stat st {};
  if (::stat(name, &st) != 0) return ErrorOfMissingOrNot(errno);
  if (const int32_t e = CheckKind(st); e != BASS_OK) return e;
  // The name may have been given to something else since: open without
  // blocking and look again at what was opened.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorOfMissingOrNot(errno);
  int32_t error = ::fstat(fd, &st) == 0 ? CheckKind(st) : BASS_ERROR_NOTFILE;
  if (error == BASS_OK) {
    try {
      bytes.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
      error = BASS_ERROR_MEM;
    }
  }
  if (error == BASS_OK && !ReadAll(fd, bytes)) error = BASS_ERROR_NOTFILE;
  if (error == BASS_OK && bytes.empty()) error = BASS_ERROR_FILEFORM;
  ::close(fd);
  if (error != BASS_OK) bytes.clear();
  return error;
}
