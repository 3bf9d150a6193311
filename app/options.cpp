// The options every reset reads again.
#include "app/options.h"

// Index s matches option "-scene<s>".
const char* const OptScenes[8] = {"-scene0", "-scene1", "-scene2", "-scene3",
                                  "-scene4", "-scene5", "-scene6", "-scene7"};

void ApplyResetOptions(const std::vector<std::string>& args, uint8_t& scene, bool& soundOn, bool& loopShow) {
  for (const std::string& arg : args) {
    if (arg == OptNoSound) soundOn = false;
    if (arg == OptLoop) loopShow = true;
    // "-scene0" selects the hidden scene 99; a later matching argument overrides an earlier one.
    for (int s = 0; s < 8; ++s)
      if (arg == OptScenes[s]) scene = s == 0 ? 99 : uint8_t(s);
  }
}
