// The committed pictures are exactly what the generator draws: it runs into
// a fresh folder and every file must match assets/pictures byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/test_process.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> BmpNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".bmp") names.insert(e.path().filename().string());
  return names;
}

TEST(PictureGenerator, ReproducesTheCommittedPictures) {
  const fs::path out = FreshDir("dm_pictures");
  const std::string cmd = std::string("\"") + DM_MAKE_PICTURES + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const fs::path committed = fs::path(DM_SOURCE_DIR) / "assets" / "pictures";
  const std::set<std::string> made = BmpNames(out);
  EXPECT_EQ(made.size(), 14u);
  EXPECT_EQ(made, BmpNames(committed));
  for (const std::string& name : made) EXPECT_TRUE(Slurp(out / name) == Slurp(committed / name)) << name;
  fs::remove_all(out);
}

}  // namespace
