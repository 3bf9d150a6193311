// Reading a module file whole, looking before opening: only a regular file of
// a sane size is opened, and without blocking, so a FIFO, a device, a socket
// or a folder under the module's name fails at once instead of hanging the
// program. The one place in the music component that touches the file system.
#pragma once
#include <cstdint>
#include <vector>

// The largest module the component reads (the show's tune is a few KiB).
constexpr uint64_t MaxModuleFileBytes = 64ull << 20;

// Reads the file named name into bytes. Returns 0, or the error code that
// BASS_ErrorGetCode reports for it: BASS_ERROR_FILEOPEN when no file has that
// name, BASS_ERROR_NOTFILE when it is there but not a regular file that can
// be read (a FIFO, device, socket, folder, link loop, unreadable, larger than
// MaxModuleFileBytes), BASS_ERROR_FILEFORM when it is empty, BASS_ERROR_MEM
// when its bytes find no memory.
int32_t ReadModuleFile(const char* name, std::vector<char>& bytes);
