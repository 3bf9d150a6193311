#include "platform/sdl/i_scale.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TScaleMap::Build(int32_t frameW, int32_t frameH, int32_t outW, int32_t outH) {
  FrameW = frameW;
  FrameH = frameH;
  OutW = std::clamp(outW, 0, MaxScaledSize);
  OutH = std::clamp(outH, 0, MaxScaledSize);
  if (frameW <= 0 || frameH <= 0) OutW = OutH = 0;
  for (int32_t x = 0; x < OutW; ++x) Column[size_t(x)] = uint16_t(NearestSource(x, frameW, OutW));
  for (int32_t y = 0; y < OutH; ++y) Row[size_t(y)] = uint16_t(NearestSource(y, frameH, OutH));
  // The output columns that show one source column lie side by side, in the
  // source's order, so a row can also be written source pixel by source
  // pixel, each repeated over its run.
  std::fill(Run.begin(), Run.end(), uint16_t(0));
  for (int32_t x = 0; x < OutW; ++x)
    if (Column[size_t(x)] < MaxScaledSize) ++Run[Column[size_t(x)]];
  LongestRun = OutW > 0 ? *std::max_element(Run.begin(), Run.end()) : 0;
}

namespace {

// Copies a row to the window's pixels with streaming stores, which write
// around the caches: a big picture is written once a frame and read by the
// display server, never by us, so caching it would only cost the reads
// that a cached write does first and push the frame out of the caches.
void StreamRow(uint8_t* dst, const uint8_t* src, size_t bytes) {
#if defined(__SSE2__)
  while (bytes > 0 && (reinterpret_cast<uintptr_t>(dst) & 15) != 0) {
    const size_t n = std::min<size_t>(bytes, 4 - (reinterpret_cast<uintptr_t>(dst) & 3));
    std::memcpy(dst, src, n);
    dst += n, src += n, bytes -= n;
  }
  for (; bytes >= 64; dst += 64, src += 64, bytes -= 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
#endif
  std::memcpy(dst, src, bytes);
}

// Rows narrower than this are written through the caches: small pictures
// stay cached and the server reads them from there.
constexpr size_t StreamingRowBytes = 2048;

// One output row from a source row: each source pixel converted once and
// written Copies times from where its run starts, which moves on by the
// run's length; the copies beyond the run are overwritten by the next one,
// or fall into the scratch row's spare room. Copies is at least the longest
// run. Fixed, the copies become one or two vector stores.
template <int Copies, class TPixel>
void SpreadRow(TPixel* dst, const uint16_t* src, const uint16_t* run, int32_t width, const TPixel* table) {
  for (int32_t x = 0; x < width; ++x) {
    const TPixel value = table[src[x]];
    for (int k = 0; k < Copies; ++k) dst[k] = value;
    dst += run[x];
  }
}

template <class TPixel>
void ComputeRow(TPixel* dst, bool spare, const uint16_t* src, const TSurface& frame, const TScaleMap& map,
                const TPixel* table) {
  if (spare && map.LongestRun <= 4)
    SpreadRow<4>(dst, src, map.Run.data(), frame.Width, table);
  else if (spare && map.LongestRun <= TScaleMap::ScratchSpare)
    SpreadRow<TScaleMap::ScratchSpare>(dst, src, map.Run.data(), frame.Width, table);
  else
    for (int32_t x = 0; x < map.OutW; ++x) dst[x] = table[src[map.Column[size_t(x)]]];
}

template <class TPixel>
void ScaleRows(const TSurface& frame, const TScaleMap& map, const TPixel* table, const TOutput& out, uint8_t* scratch) {
  const size_t rowBytes = size_t(map.OutW) * sizeof(TPixel);
  const bool stream = rowBytes >= StreamingRowBytes;
  int32_t computed = -1;
  for (int32_t y = 0; y < map.OutH; ++y) {
    uint8_t* line = out.Pixels + size_t(y) * size_t(out.Pitch);
    const int32_t source = map.Row[size_t(y)];
    // Each distinct row is computed once, into a scratch row that stays in
    // the cache, and copied from there to every output row that shows it.
    // Only the scratch row has room for runs written past the row's end.
    if (source != computed) {
      ComputeRow(reinterpret_cast<TPixel*>(stream ? scratch : line), stream, frame.Row(source), frame, map, table);
      computed = source;
      if (!stream) {
        scratch = line;  // the row just written is the one to copy
        continue;
      }
    }
    if (stream)
      StreamRow(line, scratch, rowBytes);
    else
      std::memcpy(line, scratch, rowBytes);
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streamed rows are out before the server is told
#endif
}

}  // namespace

void ScaleFrame(const TSurface& frame, TScaleMap& map, const TPixelTable& table, const TOutput& out) {
  if (out.Pixels == nullptr || !frame.Exists() || map.FrameW != frame.Width || map.FrameH != frame.Height ||
      frame.Width > MaxScaledSize)
    return;
  if (out.BytesPerPixel == 4 && table.Wide.size() == 65536)
    ScaleRows(frame, map, table.Wide.data(), out, map.Scratch.data());
  else if (out.BytesPerPixel == 2 && table.Narrow.size() == 65536)
    ScaleRows(frame, map, table.Narrow.data(), out, map.Scratch.data());
}

void FillOutput(const TOutput& out, int32_t w, int32_t h, uint32_t value) {
  if (out.Pixels == nullptr) return;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* line = out.Pixels + size_t(y) * size_t(out.Pitch);
    if (out.BytesPerPixel == 4)
      std::fill_n(reinterpret_cast<uint32_t*>(line), w, value);
    else if (out.BytesPerPixel == 2)
      std::fill_n(reinterpret_cast<uint16_t*>(line), w, uint16_t(value));
  }
}
