// The trace line's number format: the portable shortest form must give the
// same text as std::to_chars, which the native runner prints, since the
// browser build (whose library lacks it) is compared with it line by line.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "app/trace.h"

namespace {

std::string ToChars(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string Portable(double v) {
  char out[32];
  const size_t n = FormatShortestPortable(out, v);
  EXPECT_EQ(n, std::strlen(out));
  return out;
}

TEST(TraceNumbers, PortableShortestMatchesToCharsOnTheShowsValues) {
  // Clocks and steps as the show makes them, and the awkward corners: ties
  // between fixed and scientific, powers of two (where the gap below is half
  // the gap above), 17-digit values, tiny, huge and denormal ones.
  const double cases[] = {0.0, -0.0, 1.0, 2.5, 0.1, 0.3, 1.0 / 3, 630.5, 1201.0, 33.000000000000007, 1e-4, 1e-5,
                          0.001, 12345.0, 1e15, 1e16, 1e21, 1e22, 1e23, 123456789012345680000.0, 9007199254740993.0,
                          0x1p-1074, 0x1p-1022, 0x1p+1023, 0x1p+53, 0x1p-20, 5e-324, 1.7976931348623157e308,
                          std::numeric_limits<double>::infinity(), -2.75, -1e-7, 4.35, 2967.0 / 40.0};
  for (double v : cases) EXPECT_EQ(Portable(v), ToChars(v)) << "value " << v;
}

TEST(TraceNumbers, PortableShortestMatchesToCharsOnRandomDoubles) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> clock(0.0, 5000.0);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns cover every exponent; clock-like values and their
    // sums of steps cover what the show prints.
    uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    if (!std::isnan(any)) {
      ASSERT_EQ(Portable(any), ToChars(any)) << "bits " << bits;
    }
    const double c = clock(random);
    ASSERT_EQ(Portable(c), ToChars(c));
    const double steps = 1.0 + 0.025 * double(i);
    ASSERT_EQ(Portable(steps), ToChars(steps));
  }
}

}  // namespace
