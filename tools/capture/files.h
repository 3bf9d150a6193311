// Names in the file system as the runner's outputs meet them: what kind of
// thing a name is, and where a symbolic link leads.
#pragma once
#include <sys/types.h>

#include <string>

// "a folder", "a device", "a FIFO", "a socket", "a symbolic link" or "a
// regular file", for messages.
const char* FileKind(mode_t mode);

// The name that path leads to once its symbolic links are followed (a link
// to a link too, a relative target read from the link's own folder). A name
// that does not exist yet comes back as it is: a link to it is written
// through. False with the reason when the links loop or cannot be read.
bool FollowLinks(const std::string& path, std::string& target, std::string& error);
