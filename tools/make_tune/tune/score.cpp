/*
 * Parses the track notation into cells, places tracks in patterns and works out when each row
 * sounds. ParseTrack splits text on whitespace, skips bar marks and hands other tokens to
 * ParseToken, which reads an optional note and then any run of volume, slide and effect suffixes,
 * throwing TScoreError on anything else. PutTrack writes the parsed cells into one channel, and
 * Timeline walks the orders row by row, applying speed and tempo changes before timing each row.
 */
#include "tools/make_tune/tune/score.h"

#include <cctype>
#include <sstream>

namespace tune {
namespace {

// Only uppercase hex digits are accepted; 'a' to 'f' throw.
int HexDigit(char c, const std::string& token) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw TScoreError("bad hex digit in \"" + token + "\"");
}

// Effect letters as FastTracker shows them: 0-9, then A = 10 ... Z = 35.
uint8_t EffectNumber(char c, const std::string& token) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A' + 10);
  throw TScoreError("bad effect in \"" + token + "\"");
}

TCell ParseToken(const std::string& token, uint8_t instrument) {
  TCell cell;
  size_t at = 0;
  if (token == "==") {
    cell.Note = KeyOff;
    return cell;
  }
  // A token starts with a note only when it reads letter A to G, then '-' or '#', then a digit;
  // NoteNamed still throws on names such as E#4 or on octave 8 or 9.
  if (token.size() >= 3 && std::isupper(static_cast<unsigned char>(token[0])) && token[0] <= 'G' &&
      (token[1] == '-' || token[1] == '#') && std::isdigit(static_cast<unsigned char>(token[2]))) {
    cell.Note = NoteNamed(token.substr(0, 3));
    at = 3;
    // A '*' leaves Instrument at 0, so the channel keeps its instrument.
    if (at < token.size() && token[at] == '*') ++at;
    else cell.Instrument = instrument;
  }
  while (at < token.size()) {
    if (token[at] == 'v') {
      size_t end = at + 1;
      while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) ++end;
      if (end == at + 1) throw TScoreError("volume without a value in \"" + token + "\"");
      const int v = std::stoi(token.substr(at + 1, end - at - 1));
      if (v > 64) throw TScoreError("volume above 64 in \"" + token + "\"");
      // Volume column bytes 0x10 to 0x50 set volume 0 to 64; v40 stores 0x38.
      cell.Volume = uint8_t(0x10 + v);
      at = end;
    } else if (token[at] == 'u' || token[at] == 'd') {
      // Volume column slide up or down by 0..15 a tick.
      size_t end = at + 1;
      while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) ++end;
      if (end == at + 1) throw TScoreError("slide without a value in \"" + token + "\"");
      const int v = std::stoi(token.substr(at + 1, end - at - 1));
      if (v > 15) throw TScoreError("slide above 15 in \"" + token + "\"");
      // Slide up is 0x90 plus the value and slide down 0x80 plus it; u2 stores 0x92.
      cell.Volume = uint8_t((token[at] == 'u' ? 0x90 : 0x80) + v);
      at = end;
    } else if (token[at] == ':') {
      if (at + 4 > token.size()) throw TScoreError("short effect in \"" + token + "\"");
      cell.Effect = EffectNumber(token[at + 1], token);
      // For example ":4A3" gives effect 4 and parameter 0xA3.
      cell.Param = uint8_t(HexDigit(token[at + 2], token) * 16 + HexDigit(token[at + 3], token));
      at += 4;
    } else {
      throw TScoreError("cannot read \"" + token + "\"");
    }
  }
  return cell;
}

}  // namespace

uint8_t NoteNamed(const std::string& name) {
  static const char* const names[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  for (int semitone = 0; semitone < 12; ++semitone)
    if (name.size() == 3 && name.compare(0, 2, names[semitone]) == 0 && name[2] >= '0' && name[2] <= '7')
      return Note(name[2] - '0', semitone);
  throw TScoreError("no such note \"" + name + "\"");
}

std::vector<TCell> ParseTrack(const std::string& text, uint8_t instrument) {
  std::istringstream in(text);
  std::string token;
  std::vector<TCell> cells;
  while (in >> token) {
    if (token == "|") continue;
    cells.push_back(token == "." ? TCell{} : ParseToken(token, instrument));
  }
  return cells;
}

int PutTrack(TPattern& p, int channel, int row, const std::string& text, uint8_t instrument) {
  const std::vector<TCell> cells = ParseTrack(text, instrument);
  if (row + int(cells.size()) > p.Rows) throw TScoreError("track runs past the pattern's end: " + text);
  for (size_t i = 0; i < cells.size(); ++i) {
    const TCell& c = cells[i];
    // Empty cells leave what is already in the pattern, so tracks written over the same rows of
    // one channel only overwrite where they have a token.
    if (c.Note == 0 && c.Volume == 0 && c.Effect == 0 && c.Param == 0) continue;
    p.At(row + int(i), channel) = c;
  }
  return int(cells.size());
}

TTimeline Timeline(const TSong& song, uint32_t rate) {
  TTimeline t;
  int speed = song.Speed, tempo = song.Tempo;
  uint64_t frame = 0;
  for (uint8_t order : song.Orders) {
    t.OrderFirstRow.push_back(int(t.RowStart.size()));
    const TPattern& p = song.Patterns[order];
    for (int r = 0; r < p.Rows; ++r) {
      for (int ch = 0; ch < p.Channels; ++ch) {
        const TCell& c = p.At(r, ch);
        // Fxx below 0x20 sets speed and from 0x20 up sets tempo; F00 changes neither.
        if (c.Effect == 0x0F && c.Param != 0) (c.Param < 0x20 ? speed : tempo) = c.Param;
      }
      t.RowStart.push_back(frame);
      // A tick lasts 2.5 / tempo seconds, in whole frames.
      frame += uint64_t(speed) * (uint64_t(rate) * 5 / (2 * uint64_t(tempo)));
    }
  }
  // This closing entry is the end of the last row, which End returns.
  t.RowStart.push_back(frame);
  return t;
}

}  // namespace tune
