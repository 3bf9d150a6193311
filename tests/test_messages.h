// The show's error messages word for word, as the tests expect them: the
// headless form tests and the SDL display tests check the same texts.
#pragma once
#include <string>

// The display cannot be drawn on.
inline const std::string MessageA =
    "fukkin' ERRORRRR... cannot draw! (reason 1: your gfx card REALLY sucks!  reason 2: my code sucks even more)";
// Full screen fell back to 640 x 480.
inline const std::string MessageB640 =
    "fukkin' ERRORRR: cannot init 512x384 properly... next mode:640x480! please use windowed mode and/or read "
    "the info file provided with this thinggy!";
// A window on a desktop of another depth than 16 bits.
inline std::string MessageC(const char* bits) {
  return std::string("fukkin' ERRORRRR... if you like to run this thinggy in a window you HAVE to switch your "
                     "desktop color palette to 16bit. Your current color palette is: ") +
         bits + "bit!";
}
