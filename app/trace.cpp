#include "app/trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <version>

#if defined(__cpp_lib_to_chars)
#include <charconv>
#endif

#include "app/form.h"
#include "app/random.h"
#include "music/beat.h"

namespace {

// The decimal digits of v > 0 (no leading or trailing zeros) and the power
// of ten of the first: v = d1.d2d3... x 10^exponent.
struct TDecimal {
  char Digits[24] = {};
  int32_t Count = 0;
  int32_t Exponent = 0;
};

bool ReadsBackAs(const char* text, double v) { return std::strtod(text, nullptr) == v; }

// The digits of m, whose first digit stands at 10^exponent.
void SetDecimal(TDecimal& d, uint64_t m, int32_t exponent) {
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(m));
  int32_t count = n;
  while (count > 1 && buf[count - 1] == '0') --count;  // the same value with fewer digits
  std::memcpy(d.Digits, buf, size_t(count));
  d.Digits[count] = 0;
  d.Count = count;
  d.Exponent = exponent;
}

// The candidate with mantissa m of `digits` digits at exponent e, if it reads
// back as v. m may have gained a digit by a carry (999 + 1).
bool TryMantissa(TDecimal& d, uint64_t m, int32_t digits, int32_t e, double v) {
  if (m == 0) return false;
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), e - digits + 1);
  if (!ReadsBackAs(text, v)) return false;
  uint64_t limit = 1;
  for (int32_t i = 0; i < digits; ++i) limit *= 10;
  if (m >= limit) SetDecimal(d, m, e + 1);  // 999 + 1 = 1000: one place up
  else if (m < limit / 10) SetDecimal(d, m, e - 1);
  else SetDecimal(d, m, e);
  return true;
}

// The fewest significant digits that read back as v. At each length the
// correctly rounded candidate is the nearest; where it misses (the gap below
// a power of two is half the gap above), its neighbours are tried.
TDecimal ShortestDigits(double v) {
  TDecimal d;
  for (int32_t p = 0; p <= 16; ++p) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", p, v);
    const char* e = std::strchr(text, 'e');
    const int32_t exponent = int32_t(std::strtol(e + 1, nullptr, 10));
    uint64_t m = 0;
    for (const char* c = text; c < e; ++c)
      if (*c >= '0' && *c <= '9') m = m * 10 + uint64_t(*c - '0');
    const int32_t digits = p + 1;
    if (TryMantissa(d, m, digits, exponent, v)) return d;
    if (TryMantissa(d, m + 1, digits, exponent, v)) return d;
    if (TryMantissa(d, m - 1, digits, exponent, v)) return d;
  }
  return d;  // not reached: 17 digits always read back
}

size_t Append(char (&out)[32], size_t at, const char* text, size_t n) {
  if (at + n >= sizeof out) n = sizeof out - 1 - at;
  std::memcpy(out + at, text, n);
  out[at + n] = 0;
  return at + n;
}

size_t AppendZeros(char (&out)[32], size_t at, int32_t n) {
  for (int32_t i = 0; i < n; ++i) at = Append(out, at, "0", 1);
  return at;
}

// d1.d2...e+XX
size_t Scientific(char (&out)[32], size_t at, const TDecimal& d) {
  at = Append(out, at, d.Digits, 1);
  if (d.Count > 1) {
    at = Append(out, at, ".", 1);
    at = Append(out, at, d.Digits + 1, size_t(d.Count - 1));
  }
  char exponent[8];
  const int n = std::snprintf(exponent, sizeof exponent, "e%c%02d", d.Exponent < 0 ? '-' : '+', std::abs(d.Exponent));
  return Append(out, at, exponent, size_t(n));
}

// The digits at their places, with as many zeros as that takes.
size_t Fixed(char (&out)[32], size_t at, const TDecimal& d, double exact) {
  if (d.Exponent < 0) {
    at = Append(out, at, "0.", 2);
    at = AppendZeros(out, at, -d.Exponent - 1);
    return Append(out, at, d.Digits, size_t(d.Count));
  }
  if (d.Count - 1 <= d.Exponent) {
    // A whole number: every digit shows, so all of them are the exact
    // value's (above 2^53 these differ from the shortest digits padded with
    // zeros), as std::to_chars prints them.
    char whole[32];
    const int n = std::snprintf(whole, sizeof whole, "%.0f", exact);
    return Append(out, at, whole, n > 0 ? size_t(n) : 0);
  }
  at = Append(out, at, d.Digits, size_t(d.Exponent + 1));
  at = Append(out, at, ".", 1);
  return Append(out, at, d.Digits + d.Exponent + 1, size_t(d.Count - d.Exponent - 1));
}

int32_t FixedLength(const TDecimal& d) {
  if (d.Exponent < 0) return 2 + (-d.Exponent - 1) + d.Count;
  if (d.Count - 1 <= d.Exponent) return d.Exponent + 1;
  return d.Count + 1;
}

int32_t ScientificLength(const TDecimal& d) {
  const int32_t e = std::abs(d.Exponent);
  return 1 + (d.Count > 1 ? d.Count : 0) + 2 + (e >= 100 ? 3 : 2);
}

}  // namespace

size_t FormatShortestPortable(char (&out)[32], double v) {
  out[0] = 0;
  size_t at = 0;
  if (std::signbit(v)) at = Append(out, at, "-", 1);
  if (std::isnan(v)) return Append(out, at, "nan", 3);
  if (std::isinf(v)) return Append(out, at, "inf", 3);
  if (v == 0) return Append(out, at, "0", 1);
  const TDecimal d = ShortestDigits(std::fabs(v));
  return FixedLength(d) <= ScientificLength(d) ? Fixed(out, at, d, std::fabs(v)) : Scientific(out, at, d);
}

size_t FormatShortest(char (&out)[32], double v) {
#if defined(__cpp_lib_to_chars)
  const auto result = std::to_chars(out, out + sizeof out - 1, v);
  *result.ptr = 0;
  return size_t(result.ptr - out);
#else
  return FormatShortestPortable(out, v);
#endif
}

size_t FormatTraceLine(char (&out)[TraceLineSize], uint64_t frame, unsigned scene, double step, const TForm1& form,
                       uint64_t hash) {
  char s[32], c1[32], c3[32], c5[32], c7[32], flash[32];
  FormatShortest(s, step);
  FormatShortest(c1, form.Scene1Clock);
  FormatShortest(c3, form.Scene3Clock);
  FormatShortest(c5, form.Scene5Position);
  FormatShortest(c7, form.Scene7Clock);
  FormatShortest(flash, form.FlashClock);
  const int n = std::snprintf(
      out, sizeof out, "frame=%llu scene=%u step=%s seed=%u beat=%d syncs=%u c1=%s c3=%s c5=%s c7=%s flash=%s hash=%016llx\n",
      static_cast<unsigned long long>(frame), scene, s, RandSeed, LoadBeat(), BeatSyncCount.load(), c1, c3, c5, c7,
      flash, static_cast<unsigned long long>(hash));
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  return size_t(n) < sizeof out ? size_t(n) : sizeof out - 1;
}
