// The plasma of scene 3, cell by cell through PlotPixel, and the same cells
// four columns at a time written straight into the locked surface.
#include "scenes/plasma.h"

#include <cmath>

#include "music/beat.h"
#include "render/plot.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The sines depend only on n and the frame's clock, the cosines only on i:
// the sines are computed once a frame and the cosines once before the show,
// and both looked up per cell. The same inputs give the same doubles, so the
// pixels are those of the cell-by-cell formula. The column terms of the
// formulas are kept too, computed as the formulas compute them.
struct TPlasmaColumns {
  double CosA[PlasmaLastI + 1];  // cos(i / 40) for mode A
  double CosB[PlasmaLastI + 1];  // cos(i / 30) for mode B
  double TermA[PlasmaLastI + 1];   // (cos(i / 40) + 14) * 5.58
  double TermB1[PlasmaLastI + 1];  // (cos(i / 30) + 4) * 2.58
  double TermB2[PlasmaLastI + 1];  // (cos(i / 30) + 4) * 3
};

TPlasmaColumns MakePlasmaColumns() {
  TPlasmaColumns t{};
  for (int32_t i = PlasmaFirstI; i <= PlasmaLastI; ++i) {
    t.CosA[i] = std::cos(i / 40.0);
    t.CosB[i] = std::cos(i / 30.0);
    t.TermA[i] = (t.CosA[i] + 14) * 5.58;
    t.TermB1[i] = (t.CosB[i] + 4) * 2.58;
    t.TermB2[i] = (t.CosB[i] + 4) * 3;
  }
  return t;
}

const TPlasmaColumns Columns = MakePlasmaColumns();

// The frame's sines, indexed by n.
struct TPlasmaSines {
  double A[PlasmaLastN + 1];  // sin(clock / 1800 * n), both modes
  double B[PlasmaLastN + 1];  // sin(clock / 10000 * n), mode B
};

void ComputeSines(TPlasmaSines& s, double clock, bool modeB) {
  for (int32_t n = PlasmaFirstN; n <= PlasmaLastN; ++n) {
    s.A[n] = std::sin(clock / 1800 * n);
    if (modeB) s.B[n] = std::sin(clock / 10000 * n);
  }
}

// ---- cell by cell ----

void PlotPlainA(const TPlasmaSines& s, int32_t R) {
  const double* c = Columns.CosA;
  for (int32_t i = PlasmaFirstI; i <= PlasmaLastI; ++i) {
    // (i * i * row) div R down the column without a division per cell: the
    // dividend grows by 2 * i * i per row, so quotient and remainder grow by
    // that step's own quotient and remainder, with at most one carry.
    const int32_t first = i * i * PlasmaRow(PlasmaFirstJ);
    const int32_t step = 2 * i * i;
    const int32_t stepQ = step / R, stepR = step % R;
    int32_t q = first / R, r = first % R;
    for (int32_t j = PlasmaFirstJ; j <= PlasmaLastJ; ++j) {
      const int32_t row = PlasmaRow(j);
      PlotPixel(2 * i, row, PlasmaEvenA(s.A[i + j + 13], c[i], LoadBeat(), row));
      PlotPixel(2 * i + 1, row, TColor(q));
      q += stepQ;
      r += stepR;
      if (r >= R) {
        r -= R;
        ++q;
      }
    }
  }
}

void PlotPlainB(const TPlasmaSines& s) {
  const double* c = Columns.CosB;
  for (int32_t i = PlasmaFirstI; i <= PlasmaLastI; ++i) {
    for (int32_t j = PlasmaFirstJ; j <= PlasmaLastJ; ++j) {
      const int32_t row = PlasmaRow(j);
      const int32_t n = i + j + 13;
      const TPlasmaPair p = PlasmaValueB(s.B[n], s.A[n], c[i], row);
      PlotPixel(2 * i, row, p.Even);
      PlotPixel(2 * i + 1, row, p.Odd);
    }
  }
}

// ---- four columns at a time ----
//
// A strip of four columns is drawn top to bottom, each vector holding one
// row's four cells, which are eight neighbouring pixels: one 16-byte store.
// The strips go left to right; the last one starts at column 252 and draws
// column 252 again. Mode A reads the beat once per column as its strip
// begins, in column order, so a sync that lands while the plasma is drawn
// shows from a column on, as with the cell-by-cell drawing when it lands
// between two columns.

#if defined(__SSE2__)

constexpr int32_t StripWidth = 4;

// Whether the vector path may draw this frame: the locked surface holds the
// whole plasma and the clock is a number. (Mode A's values stay within 32
// bits for beats below BeatLimit: they are at most about 85 times the beat.)
bool FastPlasmaFits(double clock, int32_t R) {
  const TDirectPlotState& d = DirectPlot;
  return d.Address != nullptr && d.MaxX >= 2 * PlasmaLastI + 1 && d.MaxY >= PlasmaRow(PlasmaLastJ) &&
         std::isfinite(clock) && R >= 1;
}

constexpr int32_t BeatLimit = 1 << 24;

__m128i Set32(int32_t v) { return _mm_set1_epi32(v); }

// Four RGB values (bits 24 and up ignored) as device colours in 32-bit lanes.
template <TPixelLayout L>
__m128i DeviceColors(__m128i rgb) {
  const __m128i blue = _mm_and_si128(_mm_srli_epi32(rgb, 19), Set32(0x1F));
  if constexpr (L == TPixelLayout::Layout565) {
    const __m128i red = _mm_slli_epi32(_mm_and_si128(rgb, Set32(0xF8)), 8);
    const __m128i green = _mm_and_si128(_mm_srli_epi32(rgb, 5), Set32(0x7E0));
    return _mm_or_si128(_mm_or_si128(red, green), blue);
  } else {
    const __m128i red = _mm_slli_epi32(_mm_and_si128(rgb, Set32(0xF8)), 7);
    const __m128i green = _mm_and_si128(_mm_srli_epi32(rgb, 6), Set32(0x3E0));
    return _mm_or_si128(_mm_or_si128(red, green), blue);
  }
}

// RoundEvenFast of four doubles (two pairs) within the 32-bit range.
__m128i RoundFour(__m128d low, __m128d high) {
  const __m128d shift = _mm_set1_pd(6755399441055744.0);
  const __m128i a = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(low, shift), shift));
  const __m128i b = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(high, shift), shift));
  return _mm_unpacklo_epi64(a, b);
}

__m128i Abs32(__m128i v) {
  const __m128i sign = _mm_srai_epi32(v, 31);
  return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}

// One row of a strip: even pixels low, odd pixels high in each 32-bit lane.
template <TPixelLayout L>
void StoreCells(uint8_t* rowStart, int32_t i0, __m128i even, __m128i odd) {
  const __m128i pixels = _mm_or_si128(DeviceColors<L>(even), _mm_slli_epi32(DeviceColors<L>(odd), 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rowStart + 4 * i0), pixels);
}

// A strip of mode A cell by cell with the beats its columns read, for beats
// too large for the vector path (the show's are 10 to 240).
void PlotStripAOneByOne(const TPlasmaSines& s, int32_t i0, const int32_t (&beat)[StripWidth], int32_t R) {
  for (int32_t l = 0; l < StripWidth; ++l) {
    const int32_t i = i0 + l;
    for (int32_t j = PlasmaFirstJ; j <= PlasmaLastJ; ++j) {
      const int32_t row = PlasmaRow(j);
      PlotPixel(2 * i, row, PlasmaEvenA(s.A[i + j + 13], Columns.CosA[i], beat[l], row));
      PlotPixel(2 * i + 1, row, PlasmaOddA(i, row, R));
    }
  }
}

template <TPixelLayout L>
void PlotStripA(const TPlasmaSines& s, int32_t i0, int32_t R) {
  int32_t beat[StripWidth];
  bool small = true;
  for (int32_t l = 0; l < StripWidth; ++l) {
    beat[l] = LoadBeat();
    small = small && beat[l] > -BeatLimit && beat[l] < BeatLimit;
  }
  if (!small) return PlotStripAOneByOne(s, i0, beat, R);
  // The odd pixels, (i * i * row) div R, grow down the strip by a quotient
  // and a remainder per row, with at most one carry (see PlotPlainA).
  alignas(16) int32_t q[StripWidth], r[StripWidth], stepQ[StripWidth], stepR[StripWidth];
  alignas(16) double beats[StripWidth];
  for (int32_t l = 0; l < StripWidth; ++l) {
    const int32_t i = i0 + l;
    const int32_t first = i * i * PlasmaRow(PlasmaFirstJ), step = 2 * i * i;
    q[l] = first / R;
    r[l] = first % R;
    stepQ[l] = step / R;
    stepR[l] = step % R;
    beats[l] = beat[l];
  }
  const TDirectPlotState& d = DirectPlot;
  const __m128d termLow = _mm_loadu_pd(Columns.TermA + i0), termHigh = _mm_loadu_pd(Columns.TermA + i0 + 2);
  const __m128d beatLow = _mm_load_pd(beats), beatHigh = _mm_load_pd(beats + 2);
  __m128i Q = _mm_load_si128(reinterpret_cast<const __m128i*>(q));
  __m128i Rem = _mm_load_si128(reinterpret_cast<const __m128i*>(r));
  const __m128i SQ = _mm_load_si128(reinterpret_cast<const __m128i*>(stepQ));
  const __m128i SR = _mm_load_si128(reinterpret_cast<const __m128i*>(stepR));
  const __m128i divisor = Set32(R), lastRemainder = Set32(R - 1);
  for (int32_t j = PlasmaFirstJ; j <= PlasmaLastJ; ++j) {
    const int32_t row = PlasmaRow(j);
    const double* sine = s.A + i0 + j + 13;
    const __m128d low = _mm_mul_pd(_mm_add_pd(termLow, _mm_loadu_pd(sine)), beatLow);
    const __m128d high = _mm_mul_pd(_mm_add_pd(termHigh, _mm_loadu_pd(sine + 2)), beatHigh);
    const __m128i even = _mm_add_epi32(Abs32(RoundFour(low, high)), Set32(2 * row));
    StoreCells<L>(d.Address + intptr_t(row) * d.Pitch, i0, even, Q);
    // Remainders stay below 2^25 (below both R and i * i * row), so the
    // signed compare is safe.
    Q = _mm_add_epi32(Q, SQ);
    Rem = _mm_add_epi32(Rem, SR);
    const __m128i carry = _mm_cmpgt_epi32(Rem, lastRemainder);  // all ones where Rem >= R
    Rem = _mm_sub_epi32(Rem, _mm_and_si128(carry, divisor));
    Q = _mm_sub_epi32(Q, carry);
  }
}

template <TPixelLayout L>
void PlotStripB(const TPlasmaSines& s, int32_t i0) {
  const TDirectPlotState& d = DirectPlot;
  const __m128d t1Low = _mm_loadu_pd(Columns.TermB1 + i0), t1High = _mm_loadu_pd(Columns.TermB1 + i0 + 2);
  const __m128d t2Low = _mm_loadu_pd(Columns.TermB2 + i0), t2High = _mm_loadu_pd(Columns.TermB2 + i0 + 2);
  const __m128d k143 = _mm_set1_pd(143), k243 = _mm_set1_pd(243);
  for (int32_t j = PlasmaFirstJ; j <= PlasmaLastJ; ++j) {
    const int32_t row = PlasmaRow(j), n = i0 + j + 13;
    const __m128i v1 = RoundFour(_mm_mul_pd(_mm_add_pd(t1Low, _mm_loadu_pd(s.B + n)), k143),
                                 _mm_mul_pd(_mm_add_pd(t1High, _mm_loadu_pd(s.B + n + 2)), k143));
    const __m128i v2 = RoundFour(_mm_mul_pd(_mm_add_pd(t2Low, _mm_loadu_pd(s.A + n)), k243),
                                 _mm_mul_pd(_mm_add_pd(t2High, _mm_loadu_pd(s.A + n + 2)), k243));
    const __m128i even = _mm_add_epi32(Abs32(v1), Set32(3 * row));
    const __m128i odd = _mm_add_epi32(v2, Set32(17 * row + 0x8000));
    StoreCells<L>(d.Address + intptr_t(row) * d.Pitch, i0, even, odd);
  }
}

// Strips from column 1; the last starts so that it ends at column 255.
template <typename Strip>
void EachStrip(Strip strip) {
  for (int32_t i0 = PlasmaFirstI; i0 <= PlasmaLastI; i0 += StripWidth)
    strip(i0 + StripWidth - 1 <= PlasmaLastI ? i0 : PlasmaLastI - StripWidth + 1);
}

#endif  // __SSE2__

}  // namespace

void PlotPlasmaPlain(double clock, int32_t R) {
  TPlasmaSines s;
  const bool modeB = PlasmaMode(R) != 0;
  ComputeSines(s, clock, modeB);
  if (modeB)
    PlotPlainB(s);
  else
    PlotPlainA(s, R);
}

void PlotPlasma(double clock, int32_t R) {
#if defined(__SSE2__)
  if (!FastPlasmaFits(clock, R)) return PlotPlasmaPlain(clock, R);
  TPlasmaSines s;
  const bool modeB = PlasmaMode(R) != 0;
  ComputeSines(s, clock, modeB);
  const bool is565 = DirectPlot.Layout == TPixelLayout::Layout565;
  if (modeB && is565) EachStrip([&](int32_t i0) { PlotStripB<TPixelLayout::Layout565>(s, i0); });
  if (modeB && !is565) EachStrip([&](int32_t i0) { PlotStripB<TPixelLayout::Layout555>(s, i0); });
  if (!modeB && is565) EachStrip([&](int32_t i0) { PlotStripA<TPixelLayout::Layout565>(s, i0, R); });
  if (!modeB && !is565) EachStrip([&](int32_t i0) { PlotStripA<TPixelLayout::Layout555>(s, i0, R); });
#else
  PlotPlasmaPlain(clock, R);
#endif
}
