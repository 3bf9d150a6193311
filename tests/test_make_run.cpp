// `make run` builds what the show needs to play, the program and its tune,
// and nothing else: no tests, benchmarks or other tools, so that a newcomer
// watches within seconds of that build.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "tests/test_process.h"

namespace fs = std::filesystem;

namespace {

// What `make run` would build in this build folder: the targets its build
// command names, or "all" when it names none.
std::string RunTargets(const fs::path& build) {
  const TRun dry = RunShellIn(DM_SOURCE_DIR, "make -n run BUILD='" + build.string() + "'");
  EXPECT_EQ(dry.Code, 0) << dry.Err;
  std::istringstream lines(dry.Out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("cmake --build") == std::string::npos) continue;
    std::smatch m;
    std::string targets;
    for (auto it = line.cbegin(); std::regex_search(it, line.cend(), m, std::regex("--target[ =]+([^ ]+)"));
         it = m.suffix().first)
      targets += m[1].str() + " ";
    return targets.empty() ? "all" : targets;
  }
  ADD_FAILURE() << "no build command in:\n" << dry.Out;
  return "all";
}

}  // namespace

TEST(MakeRun, BuildsOnlyTheShowAndItsTune) {
  const fs::path build = fs::path(DM_SHOW).parent_path();
  const std::string targets = RunTargets(build);
  // Every file the build of those targets reads or makes on the way.
  const TRun inputs = RunShell("ninja -C '" + build.string() + "' -t inputs " + targets);
  ASSERT_EQ(inputs.Code, 0) << inputs.Err;
  const std::string& in = inputs.Out;
  EXPECT_NE(in.find("driftmosaic-b.dir/"), std::string::npos) << "the show itself";
  EXPECT_NE(in.find("make_tune.dir/"), std::string::npos) << "the tune's generator";
  for (const char* unwanted : {"dm_tests", "dm_music_tests", "dm_x11_tests", "dm_alloc_tests", "dm_bench",
                               "gtest", "driftmosaic-capture", "make_pictures", "contact_sheet"})
    EXPECT_EQ(in.find(unwanted), std::string::npos) << unwanted << " is built by make run (targets: " << targets << ")";
}
