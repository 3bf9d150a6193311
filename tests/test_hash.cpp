// The trace's and the tests' picture hash is standard FNV-1a 64, so another
// tool gives the same number for the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "render/hash.h"

TEST(Fnv1a64, PublishedVectors) {
  struct TCase {
    const char* Text;
    uint64_t Hash;
  };
  const TCase cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Fnv1a64(reinterpret_cast<const uint8_t*>(c.Text), std::strlen(c.Text)), c.Hash) << '"' << c.Text << '"';
}

TEST(Fnv1a64, SurfaceIsHashedAsLittleEndianWordsWithoutRowPadding) {
  // Two rows of two pixels, each row padded to three: the padding is skipped.
  TSurface s;
  s.Allocate(2, 2, TPixelLayout::Layout565, 6);
  ASSERT_TRUE(s.Exists());
  std::memset(s.Storage.data(), 0xEE, s.Storage.size());
  const uint16_t px[4] = {0x6F66, 0x626F, 0x7261, 0x0000};  // "foobar" then 0, 0
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) s.Row(y)[x] = px[y * 2 + x];
  const uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r', 0, 0};
  EXPECT_EQ(HashSurface(s), Fnv1a64(bytes, sizeof bytes));
  EXPECT_EQ(Fnv1a64(bytes, 6), 0x85944171f73967e8ull);
}
