// The smear in one pass. After the four copies of SmearFromSeam, row y holds
// the pixels of row y + 2 (y up to 191), of itself (192 to 194) or of row
// y - down (195 on); within that row, column x holds column x + 2 (x up to
// 255), itself (256, 257) or column x - right (258 on). So each output row is
// one source row moved in three runs. Rows are written in an order that
// reads every source row before it is overwritten: the upper part top down,
// the lower part bottom up, the seam rows last from a copy of themselves.
// A tone that came before the smear is applied by a pixel's old place, one
// that came after by its new place.
#include "scenes/smear.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t Width = 512, Height = 384;

// A tone and the column (exclusive) up to which it holds.
struct TToneRun {
  TTone Tone;
  int32_t End;
};

TToneRun KeepToEnd() { return TToneRun{TTone{}, Width}; }

// One run of pixels toned by first, then by second.
void ToneTwice(uint16_t* dst, const uint16_t* src, int32_t n, const TTone& first, const TTone& second) {
  if (first.Kind == TTone::TKind::Keep) {
    ToneRow(dst, src, n, second);
    return;
  }
  ToneRow(dst, src, n, first);
  ToneRow(dst, dst, n, second);
}

// Output row `to` from source row `from`: before(sx) gives the tone at source
// column sx, after(x) the one at output column x.
template <typename Before, typename After>
void SmearRow(uint16_t* to, const uint16_t* from, int32_t right, Before before, After after) {
  struct TColumnRun {
    int32_t To, From, Count;
  };
  const TColumnRun runs[3] = {{0, 2, 256}, {256, 256, 2}, {258, 258 - right, Width - 258}};
  for (const TColumnRun& run : runs) {
    const int32_t shift = run.From - run.To, end = run.To + run.Count;
    for (int32_t x = run.To; x < end;) {
      const TToneRun b = before(x + shift), a = after(x);
      const int32_t stop = std::min({end, b.End - shift, a.End});
      ToneTwice(to + x, from + x + shift, stop - x, b.Tone, a.Tone);
      x = stop;
    }
  }
}

// before(sx, sy) and after(x, y) give the tone runs of a row.
template <typename Before, typename After>
void SmearPass(TSurface& frame, int32_t down, int32_t right, Before before, After after) {
  auto row = [&](int32_t y, const uint16_t* from, int32_t sy) {
    SmearRow(
        frame.Row(y), from, right, [&](int32_t sx) { return before(sx, sy); },
        [&](int32_t x) { return after(x, y); });
  };
  for (int32_t y = 0; y < 192; ++y) row(y, frame.Row(y + 2), y + 2);
  for (int32_t y = Height - 1; y >= 195; --y) row(y, frame.Row(y - down), y - down);
  uint16_t line[Width];
  for (int32_t y = 192; y < 195; ++y) {
    std::memcpy(line, frame.Row(y), sizeof line);
    row(y, line, y);
  }
}

// The pass works on the show's 512 x 384 frame; other sizes take the
// separate operations, which clip as they always do.
bool FitsPass(const TSurface& frame) { return frame.Exists() && frame.Width == Width && frame.Height == Height; }

}  // namespace

void SmearOutwardToned(TSurface& frame, const TTone& after) {
  if (!FitsPass(frame)) {
    SmearOutward(frame);
    ToneRect(frame, SizedRect(0, 0, Width, Height), after);
    return;
  }
  SmearPass(
      frame, 2, 1, [](int32_t, int32_t) { return KeepToEnd(); },
      [&](int32_t, int32_t) { return TToneRun{after, Width}; });
}

void DarkenSmearAndFade(TSurface& frame, const TTone (&squares)[5][5], const TTone& fade) {
  if (!FitsPass(frame)) {
    for (int32_t j = 0; j < 5; ++j)
      for (int32_t k = 0; k < 5; ++k) ToneRect(frame, SizedRect(100 * k, 100 * j, 100, 100), squares[j][k]);
    SmearOutward(frame);
    ToneRect(frame, SizedRect(0, 0, Width, Height), fade);
    return;
  }
  // Columns 500 to 511 lie in no square.
  auto square = [&](int32_t sx, int32_t sy) {
    if (sx >= 500) return KeepToEnd();
    return TToneRun{squares[sy / 100][sx / 100], (sx / 100 + 1) * 100};
  };
  SmearPass(frame, 2, 1, square, [&](int32_t, int32_t) { return TToneRun{fade, Width}; });
}

void SmearHiddenWithBand(TSurface& frame, TRect band, const TTone& tone) {
  if (!FitsPass(frame)) {
    SmearFromSeam(frame, 3, 2);
    ToneRect(frame, band, tone);
    return;
  }
  // The band as ToneRect clips it; an empty one tones nothing.
  const int32_t left = std::max(band.Left, 0), right = std::min(band.Right, Width);
  const int32_t top = std::max(band.Top, 0), bottom = std::min(band.Bottom, Height);
  const bool empty = left >= right || top >= bottom;
  auto inBand = [&](int32_t x, int32_t y) {
    if (empty || y < top || y >= bottom || x >= right) return KeepToEnd();
    if (x < left) return TToneRun{TTone{}, left};
    return TToneRun{tone, right};
  };
  SmearPass(
      frame, 3, 2, [](int32_t, int32_t) { return KeepToEnd(); }, inBand);
}
