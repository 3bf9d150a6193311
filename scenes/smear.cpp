// The smear in one pass. After the four copies of SmearFromSeam, row y holds
// the pixels of row y + 2 (y up to 191), of itself (192 to 194) or of row
// y - down (195 on); within that row, column x holds column x + 2 (x up to
// 255), itself (256, 257) or column x - right (258 on). So each output row is
// one source row moved in three runs: they are gathered into a line, which
// is then toned into place run by run. Rows are written in an order that
// reads every source row before it is overwritten: the upper part top down,
// the lower part bottom up, then the seam rows (each from its own line).
// A tone that came before the smear goes by a pixel's old column, one that
// came after by its new one.
#include "scenes/smear.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t Width = 512, Height = 384;

// The tones of an output row: runs of columns [X0, X1), each toned by First
// and then by Second.
struct TRowTones {
  struct TRun {
    int32_t X0, X1;
    TTone First, Second;
  };
  static constexpr int32_t MaxRuns = 16;
  TRun Runs[MaxRuns];
  int32_t Count = 0;

  void Add(int32_t x0, int32_t x1, const TTone& first, const TTone& second) {
    if (x0 >= x1) return;
    TRun run{x0, x1, first, second};
    // Two tones that can be one are applied as one.
    TTone both;
    if (CombineTones(first, second, both)) run = TRun{x0, x1, both, TTone{}};
    if (Count > 0) {
      TRun& last = Runs[Count - 1];
      if (last.X1 == x0 && SameTone(last.First, run.First) && SameTone(last.Second, run.Second)) {
        last.X1 = x1;
        return;
      }
    }
    Runs[Count++] = run;
  }
};

// Where the columns of an output row come from: x + Shift for x in [To, To + Count).
struct TColumnRun {
  int32_t To, Count, Shift;
};

void ColumnRuns(int32_t right, TColumnRun (&runs)[3]) {
  runs[0] = {0, 256, 2};
  runs[1] = {256, 2, 0};
  runs[2] = {258, Width - 258, -right};
}

// The tones of a row whose pixels get `before` by their old column (a tone
// for source columns [edges[k], edges[k + 1])) and then `after`.
TRowTones TonesBySourceColumn(int32_t right, const int32_t* edges, const TTone* before, int32_t count,
                              const TTone& after) {
  TRowTones tones;
  TColumnRun runs[3];
  ColumnRuns(right, runs);
  for (const TColumnRun& run : runs) {
    int32_t x = run.To;
    const int32_t end = run.To + run.Count;
    for (int32_t k = 0; k < count && x < end; ++k) {
      const int32_t from = std::max(x, edges[k] - run.Shift), to = std::min(end, edges[k + 1] - run.Shift);
      if (from >= to) continue;
      tones.Add(from, to, before[k], after);
      x = to;
    }
  }
  return tones;
}

void SmearRow(uint16_t* to, const uint16_t* from, int32_t right, const TRowTones& tones) {
  alignas(64) uint16_t line[Width];
  TColumnRun runs[3];
  ColumnRuns(right, runs);
  for (const TColumnRun& run : runs) std::memcpy(line + run.To, from + run.To + run.Shift, size_t(run.Count) * 2);
  for (int32_t k = 0; k < tones.Count; ++k) {
    const TRowTones::TRun& r = tones.Runs[k];
    ToneRow(to + r.X0, line + r.X0, r.X1 - r.X0, r.First);
    if (r.Second.Kind != TTone::TKind::Keep) ToneRow(to + r.X0, to + r.X0, r.X1 - r.X0, r.Second);
  }
}

// rowTones(y, sy) gives the tones of output row y, which takes source row sy.
template <typename RowTones>
void SmearPass(TSurface& frame, int32_t down, int32_t right, RowTones rowTones) {
  auto row = [&](int32_t y, int32_t sy) { SmearRow(frame.Row(y), frame.Row(sy), right, rowTones(y, sy)); };
  for (int32_t y = 0; y < 192; ++y) row(y, y + 2);
  for (int32_t y = Height - 1; y >= 195; --y) row(y, y - down);
  for (int32_t y = 192; y < 195; ++y) row(y, y);
}

// The pass works on the show's 512 x 384 frame; other sizes take the
// separate operations, which clip as they always do.
bool FitsPass(const TSurface& frame) { return frame.Exists() && frame.Width == Width && frame.Height == Height; }

TRowTones WholeRow(const TTone& tone) {
  TRowTones tones;
  tones.Add(0, Width, tone, TTone{});
  return tones;
}

}  // namespace

void SmearOutwardToned(TSurface& frame, const TTone& after) {
  if (!FitsPass(frame)) {
    SmearOutward(frame);
    ToneRect(frame, SizedRect(0, 0, Width, Height), after);
    return;
  }
  const TRowTones tones = WholeRow(after);
  SmearPass(frame, 2, 1, [&](int32_t, int32_t) -> const TRowTones& { return tones; });
}

void DarkenSmearAndFade(TSurface& frame, const TTone (&squares)[5][5], const TTone& fade) {
  if (!FitsPass(frame)) {
    for (int32_t j = 0; j < 5; ++j)
      for (int32_t k = 0; k < 5; ++k) ToneRect(frame, SizedRect(100 * k, 100 * j, 100, 100), squares[j][k]);
    SmearOutward(frame);
    ToneRect(frame, SizedRect(0, 0, Width, Height), fade);
    return;
  }
  // One set of tones for each row of squares the source rows lie in (the
  // fifth row of squares is below the frame); columns 500 to 511 lie in none.
  constexpr int32_t edges[] = {0, 100, 200, 300, 400, 500, Width};
  TRowTones tones[4];
  for (int32_t j = 0; j < 4; ++j) {
    const TTone before[6] = {squares[j][0], squares[j][1], squares[j][2], squares[j][3], squares[j][4], TTone{}};
    tones[j] = TonesBySourceColumn(1, edges, before, 6, fade);
  }
  SmearPass(frame, 2, 1, [&](int32_t, int32_t sy) -> const TRowTones& { return tones[sy / 100]; });
}

void SmearHiddenWithBand(TSurface& frame, TRect band, const TTone& tone) {
  if (!FitsPass(frame)) {
    SmearFromSeam(frame, 3, 2);
    ToneRect(frame, band, tone);
    return;
  }
  // The band as ToneRect clips it.
  const int32_t left = std::max(band.Left, 0), right = std::min(band.Right, Width);
  const int32_t top = std::max(band.Top, 0), bottom = std::min(band.Bottom, Height);
  const bool empty = left >= right || top >= bottom;
  const TRowTones outside = WholeRow(TTone{});
  TRowTones inBand;
  if (!empty) {
    inBand.Add(0, left, TTone{}, TTone{});
    inBand.Add(left, right, tone, TTone{});
    inBand.Add(right, Width, TTone{}, TTone{});
  }
  SmearPass(frame, 3, 2, [&](int32_t y, int32_t) -> const TRowTones& {
    return !empty && y >= top && y < bottom ? inBand : outside;
  });
}
