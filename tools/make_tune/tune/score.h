// The score's text notation, and the time at which every row of a song
// plays.
//
// A track is one channel of a pattern written as text, one token a row:
//   .          nothing
//   ==         key off
//   D-5 C#4    a note (sharps only, as trackers name them), struck with the
//              track's instrument
//   D-5*       the note without an instrument number: it keeps the channel's
//              instrument and volume (the target of a portamento, say)
//   v40        suffix: volume 0..64 in the volume column
//   u2 d2      suffix: volume column slide up or down by 0..15 a tick
//   :4A3       suffix: effect and parameter, as a tracker shows them
//              (effect 0-9 or A-Z, two hex digits): 4A3 vibrato, 305 tone
//              portamento, A04 volume slide down, P80 pan, ED3 note delay
// A token may be only suffixes ("v20", ":A02", "v30:P0F"). "|" between
// tokens marks a bar and is skipped. Example, one bar of a bass line:
//   "D-2v50 . . D-3v30 . . D-2 . A-1 . . . C-2:303 . . ."
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/make_tune/tune/xm.h"

namespace tune {

// What a token or a track cannot mean.
class TScoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cells of a track, one per row.
std::vector<TCell> ParseTrack(const std::string& text, uint8_t instrument);

// Writes a track into a pattern's channel from row on; returns the rows it
// took. Throws when it runs past the pattern's end.
int PutTrack(TPattern& p, int channel, int row, const std::string& text, uint8_t instrument);

// The note called name ("D-5", "C#4").
uint8_t NoteNamed(const std::string& name);

// Output frames (at 44,100 Hz) at which each row of the song begins, in
// playing order, through the orders once; one more entry gives the end.
// Follows speed and tempo effects (Fxx) as the player does; the tune uses
// no jumps, breaks or pattern delays.
struct TTimeline {
  std::vector<uint64_t> RowStart;  // song row -> frame
  std::vector<int> OrderFirstRow;  // order -> its first song row
  uint64_t End() const { return RowStart.back(); }
};
TTimeline Timeline(const TSong& song, uint32_t rate = 44100);

}  // namespace tune
