// The tune, in D minor, written for the show's timeline. Every section is
// one pattern and starts on a scene change: the intro under scene 1, a lift
// at the first flash (the plasma), the main part at the second (the glow
// swarm), its breakdown where the swarm starts over, and the ending at the
// third flash (title and credits).
//
// Time: the tempo stays at 125 (a tick lasts 20 ms, so every picture of the
// show, 40 ms, is two ticks) and the rows carry the rhythm by their lengths
// in ticks. The intro runs six ticks a row, 125 beats a minute; from the
// plasma on a beat is 23 ticks (rows of 6, 6, 6 and 5), 130.4 beats a
// minute, so that two beats last 23 pictures: exactly as long as the
// plasma's beat tint takes to fade (240 to 10, by 10 a picture). The few
// ticks by which the scene changes miss whole bars are taken up where the
// music holds its breath: a slowing last beat before the first flash, a tape
// stop before the breakdown, a gap before the third flash and the final
// ritardando.
//
// Scene changes in ticks of 20 ms from the start of the music: 1264 (first
// flash, 25.28 s), 2092 (second, 41.84 s), 3320 (the swarm's second half,
// 66.40 s), 4524 (third, 90.48 s); the show ends at 5934 (118.68 s).
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/make_tune/tune/tune.h"

namespace tune {
namespace {

constexpr int Channels = 19;
enum EChannel {
  ChKick,
  ChSnap,      // the beat
  ChHat,
  ChPerc,      // the snap's echoes and ghost notes (never G-4)
  ChBass,
  ChPad1,
  ChPad2,
  ChPad3,
  ChPad4,
  ChLead,
  ChEcho,      // the lead's (or the bell's) echo
  ChArp,
  ChStab,
  ChStabEcho,
  ChBell,
  ChNoise,     // static and risers, on the left
  ChNoise2,    // the same static on the right, from another point of its loop
  ChCrash,
  ChTime,      // row lengths (speed changes) only
};

// ---- Chords -------------------------------------------------------------

// A chord: its bass note and the pad's four voices.
struct TChord {
  const char* Bass;
  const char* Voices[4];
};

const std::map<std::string, TChord>& Chords() {
  static const std::map<std::string, TChord> chords = {
      {"Dm", {"D-2", {"A-3", "D-4", "F-4", "A-4"}}},
      {"Dm9", {"D-2", {"A-3", "C-4", "E-4", "F-4"}}},
      {"D", {"D-2", {"A-3", "D-4", "F#4", "A-4"}}},
      {"Bb", {"A#1", {"F-3", "A#3", "D-4", "F-4"}}},
      {"Bbmaj7", {"A#1", {"A-3", "A#3", "D-4", "F-4"}}},
      {"C", {"C-2", {"G-3", "C-4", "E-4", "G-4"}}},
      {"Cadd9", {"C-2", {"G-3", "C-4", "D-4", "E-4"}}},
      {"F", {"F-1", {"A-3", "C-4", "F-4", "A-4"}}},
      {"Fmaj7", {"F-1", {"A-3", "C-4", "E-4", "F-4"}}},
      {"Gm7", {"G-1", {"A#3", "D-4", "F-4", "G-4"}}},
      {"Gm/A", {"A-1", {"G-3", "A#3", "D-4", "G-4"}}},
      {"F/A", {"A-1", {"A-3", "C-4", "F-4", "A-4"}}},
      {"Am7", {"A-1", {"G-3", "C-4", "E-4", "A-4"}}},
      {"A7sus4", {"A-1", {"G-3", "A-3", "D-4", "E-4"}}},
      {"A7", {"A-1", {"G-3", "A-3", "C#4", "E-4"}}},
  };
  return chords;
}

const TChord& ChordNamed(const std::string& name) {
  const auto it = Chords().find(name);
  if (it == Chords().end()) throw TScoreError("no chord " + name);
  return it->second;
}

std::string NameOf(int note) {
  static const char* const names[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  const int n = note - 1;
  return std::string(names[n % 12]) + char('0' + n / 12);
}

// A bar written against a chord: "r" is the chord's bass note, "o" an
// octave above it, "f" its fifth above; suffixes as in any track.
std::string OnChord(const std::string& bar, const std::string& chord) {
  const int root = NoteNamed(ChordNamed(chord).Bass);
  std::istringstream in(bar);
  std::string token, out;
  while (in >> token) {
    const char c = token[0];
    if (c == 'r' || c == 'o' || c == 'f') token = NameOf(root + (c == 'o' ? 12 : c == 'f' ? 7 : 0)) + token.substr(1);
    out += token + " ";
  }
  return out;
}

// ---- Sections -----------------------------------------------------------

// Row lengths in ticks: bars of 16 rows, beatTicks to a beat of 4 rows
// (24: 6 6 6 6; 23: 6 6 6 5).
std::vector<int> Grid(int bars, int beatTicks) {
  std::vector<int> speeds;
  for (int i = 0; i < bars * 4; ++i)
    for (int r = 0; r < 4; ++r) speeds.push_back(beatTicks == 24 ? 6 : (r == 3 ? beatTicks - 18 : 6));
  return speeds;
}

// One section: a pattern whose rows last the given ticks.
class TSection {
 public:
  explicit TSection(const std::vector<int>& speeds) : P(int(speeds.size()), Channels) {
    for (size_t r = 0; r < speeds.size(); ++r)
      if (r == 0 || speeds[r] != speeds[r - 1]) {
        TCell& c = P.At(int(r), ChTime);
        c.Effect = 0x0F;
        c.Param = uint8_t(speeds[r]);
      }
  }
  // A track from the first row of bar on (bars of 16 rows); struck notes
  // without a volume of their own get vol, when given.
  void Put(int ch, int bar, const std::string& text, uint8_t ins, int vol = -1) { PutRow(ch, bar * 16, text, ins, vol); }
  void PutRow(int ch, int row, const std::string& text, uint8_t ins, int vol = -1) {
    const int rows = PutTrack(P, ch, row, text, ins);
    if (vol < 0) return;
    for (int r = row; r < row + rows; ++r) {
      TCell& c = P.At(r, ch);
      if (c.Instrument != 0 && c.Volume == 0) c.Volume = uint8_t(0x10 + vol);
    }
  }
  // The pad voices and (unless quiet) the bass note of a chord at a row,
  // spread across the stereo field.
  void Pad(int row, const std::string& chord, int vol) {
    static const char* const pans[4] = {"20", "60", "A0", "E0"};
    const TChord& c = ChordNamed(chord);
    for (int k = 0; k < 4; ++k)
      PutRow(ChPad1 + k, row, std::string(c.Voices[k]) + "v" + std::to_string(vol) + ":8" + pans[k], InsPad);
  }
  void PadOff(int row) {
    for (int k = 0; k < 4; ++k) PutRow(ChPad1 + k, row, "==", 0);
  }
  // The notes of channel from, delay rows later and quieter, on channel to,
  // at the given panning: an echo made with notes.
  void Echo(int from, int to, int delay, double scale, const char* pan, int firstRow, int lastRow) {
    for (int r = firstRow; r <= lastRow && r + delay < P.Rows; ++r) {
      const TCell& src = P.At(r, from);
      if (src.Note == 0) continue;
      TCell& dst = P.At(r + delay, to);
      if (src.Note == KeyOff) {
        dst.Note = KeyOff;
        continue;
      }
      dst.Note = src.Note;
      dst.Instrument = src.Instrument != 0 ? src.Instrument : LastInstrument(from, r);
      const int vol = src.Volume >= 0x10 && src.Volume <= 0x50 ? src.Volume - 0x10 : LastVolume(from, r);
      dst.Volume = uint8_t(0x10 + int(vol * scale + 0.5));
      dst.Effect = 0x08;
      dst.Param = uint8_t(std::stoi(pan, nullptr, 16));
    }
  }

  TPattern P;

 private:
  uint8_t LastInstrument(int ch, int row) const {
    for (int r = row; r >= 0; --r)
      if (P.At(r, ch).Instrument != 0) return P.At(r, ch).Instrument;
    return 0;
  }
  int LastVolume(int ch, int row) const {
    for (int r = row; r >= 0; --r) {
      const uint8_t v = P.At(r, ch).Volume;
      if (v >= 0x10 && v <= 0x50) return v - 0x10;
    }
    return 40;
  }
};

// Bars of drums, one token a row.
const char* const KickFour = "C-4v60 . . . C-4v60 . . . C-4v60 . . . C-4v60 . . .";
const char* const SnapBack = ". . . . G-4v50 . . . . . . . G-4v50 . . .";
const char* const Hats16 = "C-4v26 C-4v12 C-4v20 C-4v12 C-4v26 C-4v12 C-4v20 C-4v14 C-4v26 C-4v12 C-4v20 C-4v12 C-4v26 C-4v12 C-4v20 C-4v16";
const char* const GhostSnaps = ". . . . . . . F#4v10 . . . . . . . F#4v12";

// A bar of the full groove's drums: four on the floor, the back-beat snap
// with its ghost notes, sixteenth hats, and, given a volume note such as
// "C-4v22", open hats on the off-beats.
void GrooveDrums(TSection& s, int bar, const char* openHat) {
  s.Put(ChKick, bar, KickFour, InsKick);
  s.Put(ChSnap, bar, SnapBack, InsSnap);
  s.Put(ChPerc, bar, GhostSnaps, InsSnap);
  s.Put(ChHat, bar, Hats16, InsHat);
  if (openHat != nullptr)
    for (int r : {2, 6, 10, 14}) s.PutRow(ChHat, bar * 16 + r, openHat, InsOpenHat);
}

// The snap's dub echo: three repeats, quieter each time, from side to side.
const char* const SnapEcho = ". . . F#4v16:820 . . F#4v11:8E0 . . F#4v7:820 . . . . . .";
// The dub chord on the second eighth, and its echoes a dotted eighth apart.
std::string StabBar(const char* note) { return std::string(". . ") + note + "v36 . . . . . . . . . . . . ."; }
std::string StabEchoBar(const char* note) {
  const std::string n = note;
  return ". . . . . " + n + "v24:810 . . " + n + "v17:8F0 . . " + n + "v12:820 . . " + n + "v8:8E0 .";
}

// An arpeggio bar: the chord's notes in turn from root (effect 0xy: up x and
// y semitones), struck on the eighths.
std::string ArpBar(const char* root, const char* xy, int vol) {
  std::string bar;
  for (int r = 0; r < 16; ++r) {
    const std::string fx = std::string(":0") + xy;
    bar += (r % 2 == 0 ? std::string(root) + "v" + std::to_string(r % 4 == 0 ? vol : vol * 2 / 3) + fx : fx) + " ";
  }
  return bar;
}

// ---- The melody ----------------------------------------------------------

// The theme, four bars: a rising call (A F G A C to D) and its answer.
const char* const ThemeCall = "A-4 . . . . . F-4 . G-4 . . . A-4 . C-5 . | D-5 . . . :4A2 :400 :400 :400 C-5 . . . A-4 . . .";
const char* const ThemeAnswer = "G-4 . . . . . A-4 . A#4 . . . A-4 . G-4 . | F-4 . . . . . E-4 . D-4 . . . :482 :400 :400 :400";

// ---- Intro: scene 1, 13 bars at 125 -------------------------------------

TPattern Intro() {
  std::vector<int> speeds = Grid(13, 24);
  // The last beat slows (16 ticks more) as the static rises to the flash.
  const int slow[4] = {8, 9, 10, 13};
  for (int i = 0; i < 4; ++i) speeds[speeds.size() - 4 + size_t(i)] = slow[i];
  TSection s(speeds);
  // Static swells in, thins out under the music, and rises into the flash.
  s.Put(ChNoise, 0, "C-3v6 :810 :A10 :A10 :A10 :A10", InsStatic);
  s.Put(ChNoise2, 0, "C-3v6:920 :8F0 :A10 :A10 :A10 :A10", InsStatic);
  for (int ch : {ChNoise, ChNoise2}) {
    s.Put(ch, 5, "v20", 0);
    s.Put(ch, 9, "v14", 0);
  }
  s.Put(ChNoise2, 12, "==", 0);
  s.Put(ChNoise, 12, "C-3v10:104 :104 :104 :104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u2:104 u2:104 u2:104 u2:104", InsStatic);
  // The snap on every bar's first beat, with its dub echo.
  for (int b = 0; b < 13; ++b) {
    s.Put(ChSnap, b, b < 5 ? "G-4v30" : "G-4v38", InsSnap);
    s.Put(ChPerc, b, SnapEcho, InsSnap);
  }
  const char* chords[13] = {"Dm9", "Dm9", "Dm9", "Bbmaj7", "Bbmaj7", "Gm7", "Gm7", "Dm9", "Dm9", "Bbmaj7", "Cadd9", "Dm9", "A7sus4"};
  const char* stabs[13] = {nullptr, "D-4", "D-4", "A#3", "A#3", "G-3", "G-3", "D-4", "D-4", "A#3", "C-4", "D-4", nullptr};
  for (int b = 0; b < 13; ++b) {
    if (b == 0 || std::string(chords[b]) != chords[b - 1]) s.Pad(b * 16, chords[b], b < 5 ? 22 : 28);
    if (stabs[b] != nullptr) {
      s.Put(ChStab, b, StabBar(stabs[b]), InsStab);
      s.Put(ChStabEcho, b, StabEchoBar(stabs[b]), InsStab);
    }
  }
  s.Pad(12 * 16 + 8, "A7", 30);
  // The bass from bar 5: the chord's root held, a ghost octave at the end.
  for (int b = 5; b < 12; ++b) s.Put(ChBass, b, OnChord("rv40 . . . . . . . . . . . . . ov20 .", chords[b]), InsBass);
  s.Put(ChBass, 12, "A-1v40 . . . . . . . A-1v36 . . . . . . .", InsBass);
  // Hats from bar 5 on the offbeat eighths, sixteenths from bar 9.
  for (int b = 5; b < 9; ++b) s.Put(ChHat, b, ". . C-4v16 . . . C-4v16 . . . C-4v16 . . . C-4v18 .", InsHat);
  for (int b = 9; b < 12; ++b) s.Put(ChHat, b, ". C-4v8 C-4v18 C-4v8 . C-4v8 C-4v18 C-4v8 . C-4v8 C-4v18 C-4v8 . C-4v8 C-4v20 C-4v10", InsHat);
  // The kick from bar 9, four to the bar; it leaves the slowing last beat.
  for (int b = 9; b < 12; ++b) s.Put(ChKick, b, "C-4v44 . . . C-4v44 . . . C-4v44 . . . C-4v44 . . .", InsKick);
  s.Put(ChKick, 12, "C-4v46 . . . C-4v46 . . . C-4v48", InsKick);
  // The bell gives the first hint of the theme, with its echo.
  s.Put(ChBell, 7, "A-5v30 . . . . . F-5v26 . G-5v28 . . . A-5v28 . C-6v28 . | D-6v32 . . . . . . . C-6v26 . . . A-5v26 . . .", InsBell);
  s.Put(ChBell, 9, "G-5v28 . . . . . A-5v26 . A#5v28 . . . A-5v26 . G-5v26 . | E-5v30 . . . . . . . . . . . . . . . | A-5v28", InsBell);
  s.Echo(ChBell, ChEcho, 3, 0.5, "20", 0, s.P.Rows - 1);
  return s.P;
}

// ---- Plasma: scene 3, 9 bars at 130.4 -----------------------------------

TPattern Plasma() {
  TSection s(Grid(9, 23));
  s.Put(ChCrash, 0, "C-4v44", InsCrash);
  const char* chords[8] = {"Dm", "C", "Bb", "A7", "Dm", "C", "Bb", "A7"};
  const char* arpRoots[8] = {"D-5", "C-5", "A#4", "A-4", "D-5", "C-5", "A#4", "A-4"};
  const char* arpSteps[8] = {"37", "47", "47", "47", "37", "47", "47", "47"};
  for (int b = 0; b < 8; ++b) {
    s.Pad(b * 16, chords[b], 24);
    GrooveDrums(s, b, b >= 4 ? "C-4v20" : nullptr);
    s.Put(ChBass, b, OnChord("rv52 . . rv30 ov44 . rv40 . . rv30 . . ov44 . rv36 .", chords[b]), InsBass);
    s.Put(ChArp, b, ArpBar(arpRoots[b], arpSteps[b], b < 4 ? 30 : 24), InsPluck);
  }
  // The bell states the theme over the second half; its last bar leans on
  // the dominant.
  s.Put(ChBell, 4, std::string(ThemeCall) + " | " + "G-4 . . . . . A-4 . A#4 . . . A-4 . G-4 . | E-4 . . . . . C#4 . A-3 . . . . . . .", InsBell, 34);
  // Transpose the bell's notes up an octave: the theme sits in octave 5.
  for (int r = 64; r < 128; ++r) {
    TCell& c = s.P.At(r, ChBell);
    if (c.Note != 0 && c.Note != KeyOff) c.Note = uint8_t(c.Note + 12);
  }
  s.Echo(ChBell, ChEcho, 3, 0.45, "20", 64, 127);
  // Bar 9: the fill. Snap eighths, then sixteenths, rising; the static rises.
  s.Pad(8 * 16, "A7", 24);
  s.Put(ChKick, 8, "C-4v60 . . . C-4v60 . . . C-4v56 . . . . . . .", InsKick);
  s.Put(ChSnap, 8, "G-4v30 . G-4v32 . G-4v34 . G-4v36 . G-4v38 G-4v40 G-4v42 G-4v44 G-4v46 G-4v48 G-4v52 G-4v56", InsSnap);
  s.Put(ChHat, 8, "C-4v26 . C-4v20 . C-4v26 . C-4v20 .", InsHat);
  s.Put(ChBass, 8, "A-1v52 . . . A-2v44 . . . A-1v48 . . . == . . .", InsBass);
  s.Put(ChNoise, 8, "C-3v8:106 :106 :106 :106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u3:106 u3:106 u3:106 u3:106", InsStatic);
  return s.P;
}

// ---- Main part: scene 5's first half, 13 bars at 130.4 -------------------

TPattern MainPart() {
  std::vector<int> speeds = Grid(13, 23);
  // The tape stop: the last beat slows to more than twice its length.
  const int stop[4] = {7, 10, 14, 24};
  for (int i = 0; i < 4; ++i) speeds[speeds.size() - 4 + size_t(i)] = stop[i];
  TSection s(speeds);
  s.Put(ChCrash, 0, "C-4v48", InsCrash);
  s.Put(ChNoise, 0, "==", 0);
  s.Put(ChNoise2, 0, "==", 0);
  const char* chords[12] = {"Dm", "Bb", "F", "C", "Dm", "Bb", "F", "C", "Dm", "Bb", "F", "C"};
  const char* arpRoots[12] = {"D-5", "A#4", "F-4", "C-5", "D-5", "A#4", "F-4", "C-5", "D-5", "A#4", "F-4", "C-5"};
  const char* arpSteps[12] = {"37", "47", "47", "47", "37", "47", "47", "47", "37", "47", "47", "47"};
  for (int b = 0; b < 12; ++b) {
    s.Pad(b * 16, chords[b], 26);
    GrooveDrums(s, b, b >= 4 ? "C-4v22" : nullptr);
    s.Put(ChBass, b, OnChord("rv56 . ov36 rv44 . rv40 ov44 . rv52 . ov36 rv44 . rv40 ov44 rv30", chords[b]), InsBass);
    if (b >= 4) s.Put(ChArp, b, ArpBar(arpRoots[b], arpSteps[b], 18), InsPluck);
  }
  // The lead: the theme, then the theme a third higher and developed, then
  // the climax up to C-6 and down again.
  s.Put(ChLead, 0, std::string(ThemeCall) + " | " + ThemeAnswer, InsLead, 42);
  s.Put(ChLead, 4,
        "D-5 . . . . . A-4 . C-5 . . . D-5 . F-5 . | G-5 . . . :4A2 :400 F-5 . D-5 . . . F-5 . . . | "
        "F-5 . . . E-5 . C-5 . A-4 . . . C-5 . . . | E-5 . . . :4A2 :400 :400 :400 G-5 . . . E-5 . . .",
        InsLead, 42);
  s.Put(ChLead, 8,
        "A-5 . . . . . G-5 . F-5 . . . E-5 . F-5 . | D-5 . . . :482 :400 :400 :400 F-5 . . . A#5*:320 :300 :300 . | "
        "A-5 . . . :4A3 :400 :400 :400 C-6 . . . A-5 . . . | G-5 . . . . . E-5 . C-5 . . . E-5 . G-5 . | "
        "A-5 . . . :4A3 :400 :400 :400 :400 :400 :400 :400 :210 :218 :220 :230",
        InsLead, 44);
  s.Echo(ChLead, ChEcho, 3, 0.42, "E0", 0, s.P.Rows - 1);
  // The bell doubles the climax an octave down.
  for (int r = 128; r < 192; ++r) {
    const TCell& c = s.P.At(r, ChLead);
    if (c.Note != 0 && c.Note != KeyOff && c.Instrument != 0) s.PutRow(ChBell, r, NameOf(c.Note - 12) + "v22", InsBell);
  }
  // Bar 13: Gm7, then A7 on its third beat, and the tape stop: everything
  // slides down as the last beat slows.
  s.Pad(12 * 16, "Gm7", 26);
  s.Pad(12 * 16 + 8, "A7", 26);
  s.Put(ChKick, 12, "C-4v60 . . . C-4v60 . . . C-4v60 . . . . . . .", InsKick);
  s.Put(ChSnap, 12, ". . . . G-4v50 . . . . . . . . . . .", InsSnap);
  s.Put(ChHat, 12, "C-4v26 C-4v12 C-4v20 C-4v12 C-4v26 C-4v12 C-4v20 C-4v14 C-4v26 C-4v12 C-4v20 C-4v12", InsHat);
  s.Put(ChBass, 12, "G-1v56 . G-2v36 G-1v44 . G-1v40 G-2v44 . A-1v56 . A-2v36 A-1v44 A-1v50:210 :218 :220 :230", InsBass);
  for (int k = 0; k < 4; ++k) s.PutRow(ChPad1 + k, 12 * 16 + 12, ":208 :210 :218 :220", 0);
  return s.P;
}

// ---- Breakdown and build: scene 5's second half, 13 bars -----------------

TPattern Breakdown() {
  std::vector<int> speeds = Grid(12, 23);
  // The last bar rolls: three beats of sixteenths, then eight thirty-second
  // notes, the last followed by a gap of silence before the flash.
  for (int r : {6, 6, 6, 5, 6, 6, 6, 5, 6, 6, 6, 5}) speeds.push_back(r);
  for (int r : {3, 3, 3, 3, 3, 3, 3, 10}) speeds.push_back(r);
  TSection s(speeds);
  s.Put(ChCrash, 0, "C-4v28", InsCrash);
  // Breakdown: descending chords, the bass gliding from root to root, the
  // theme on the bell at half speed, the static wandering across the field.
  const char* chords[8] = {"Bbmaj7", "Am7", "Gm7", "Fmaj7", "Bbmaj7", "Am7", "Gm7", "A7sus4"};
  for (int b = 0; b < 8; ++b) s.Pad(b * 16, chords[b], 32);
  s.Put(ChBass, 0,
        "A#1v44 . . . . . . . . . . . . . . . | A-1*:304 :300 . . . . . . . . . . . . . . | "
        "G-1*:308 :300 . . . . . . . . . . . . . . | F-1*:308 :300 . . . . . . . . . . . . . . | "
        "A#1*:310 :300 :300 . . . . . . . . . . . . . | A-1*:304 :300 . . . . . . . . . . . . . . | "
        "G-1*:308 :300 . . . . . . . . . . . . . . | A-1*:308 :300 . . . . . . . . . . . . . .",
        InsBass);
  s.Put(ChBell, 0,
        "A-5 . . . . . . . . . . . F-5 . . . | G-5 . . . . . . . A-5 . . . C-6 . . . | "
        "D-6 . . . . . . . . . . . . . . . | C-6 . . . . . . . A-5 . . . . . . . | "
        "F-5 . . . . . . . . . . . A-5 . . . | G-5 . . . . . . . E-5 . . . C-5 . . . | "
        "D-5 . . . . . . . A#4 . . . D-5 . . . | E-5 . . . . . . . . . . . . . . .",
        InsBell, 36);
  s.Echo(ChBell, ChEcho, 3, 0.5, "20", 0, 127);
  // The beat thins to one snap every other bar, with its echo.
  for (int b = 0; b < 8; b += 2) {
    s.Put(ChSnap, b, "G-4v32", InsSnap);
    s.Put(ChPerc, b, SnapEcho, InsSnap);
  }
  for (int b = 0; b < 8; ++b) s.Put(ChHat, b, ". . C-4v10 . . . . . . . C-4v12 . . . . .", InsOpenHat);
  s.Put(ChNoise, 0, "C-3v12:P04 :P04 :P04 :P04", InsStatic);
  s.Put(ChNoise2, 0, "C-3v12:920 :8F0", InsStatic);
  s.Put(ChNoise2, 8, "==", 0);
  s.Put(ChNoise, 2, ":P40 :P40 :P40 :P40 :P40 :P40 :P40 :P40", 0);
  s.Put(ChNoise, 4, ":P04 :P04 :P04 :P04 :P04 :P04 :P04 :P04", 0);
  s.Put(ChNoise, 6, ":P40 :P40 :P40 :P40 :P40 :P40 :P40 :P40", 0);
  const char* arpRoots[4] = {"A#4", "A-4", "G-4", "F-4"};
  const char* arpSteps[4] = {"47", "37", "37", "47"};
  for (int b = 4; b < 8; ++b) s.Put(ChArp, b, ArpBar(arpRoots[b - 4], arpSteps[b - 4], 10 + 4 * (b - 4)), InsPluck);
  // Build: over a pedal A the beat comes back, doubling every bar.
  const char* build[5] = {"Gm/A", "F/A", "Gm/A", "A7", "A7"};
  for (int b = 8; b < 13; ++b) {
    if (b < 12) s.Pad(b * 16, build[b - 8], 28);
    s.Put(ChBass, b, "A-1v40 . A-2v28 . A-1v42 . A-2v30 . A-1v44 . A-2v32 . A-1v46 . A-2v34 .", InsBass);
  }
  for (int b = 8; b < 12; ++b) s.Put(ChKick, b, KickFour, InsKick);
  s.Put(ChKick, 12, "C-4v60 . . . C-4v60 . . . C-4v60 . . .", InsKick);
  s.Put(ChSnap, 8, SnapBack, InsSnap);
  s.Put(ChSnap, 9, ". . . . G-4v44 . . . . . . . G-4v46 . G-4v30 .", InsSnap);
  s.Put(ChSnap, 10, "G-4v26 . G-4v28 . G-4v40 . G-4v30 . G-4v30 . G-4v32 . G-4v46 . G-4v34 .", InsSnap);
  s.Put(ChSnap, 11, "G-4v30 G-4v22 G-4v32 G-4v24 G-4v40 G-4v26 G-4v34 G-4v28 G-4v36 G-4v30 G-4v38 G-4v32 G-4v48 G-4v36 G-4v42 G-4v40", InsSnap);
  s.Put(ChSnap, 12, "G-4v40 G-4v34 G-4v42 G-4v36 G-4v44 G-4v38 G-4v46 G-4v40 G-4v48 G-4v42 G-4v50 G-4v44 "
                    "G-4v44 G-4v46 G-4v48 G-4v50 G-4v52 G-4v54 G-4v58 .", InsSnap);
  for (int b = 8; b < 12; ++b) s.Put(ChHat, b, Hats16, InsHat);
  s.Put(ChLead, 8,
        "A-4v36 . . . . . F-4 . G-4 . . . A-4 . C-5 . | C-5v38 . . . . . A-4 . A#4 . . . C-5 . E-5 . | "
        "D-5v40 . . . . . A#4 . C-5 . . . D-5 . F-5 . | E-5v42 . . . . . C#5 . D-5 . . . E-5 . G-5 . | "
        "A-5v44 . . . :4A3 :400 :400 :400 :400 :400 :400 :400 :4C4 :400 :400 :400 :400 :400 :400 ==",
        InsLead, 38);
  s.Echo(ChLead, ChEcho, 3, 0.42, "E0", 128, s.P.Rows - 1);
  s.PadOff(12 * 16 + 19);
  s.Put(ChNoise, 10,
        "C-3v10:103 :103 :103 :103 :103 :103 :103 :103 u1:103 u1:103 u1:103 u1:103 u1:103 u1:103 u1:103 u1:103 | "
        "u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u1:104 u2:104 u2:104 u2:104 u2:104 u2:104 u2:104 | "
        "u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u2:106 u3:106 u3:106 u3:106 u3:106 u3:106 u3:106 u3:106 ==",
        InsStatic);
  return s.P;
}

// ---- Ending: scene 7, 12 bars and the last chord -------------------------

TPattern Ending() {
  std::vector<int> speeds = Grid(12, 23);
  // The last bar slows beat by beat; the final chord then rings for 6.2 s
  // (50 rows of 6 ticks and one of 10), past the end of the show.
  const int ritard[16] = {6, 6, 6, 5, 7, 7, 7, 7, 8, 8, 9, 9, 10, 11, 12, 14};
  for (int i = 0; i < 16; ++i) speeds[speeds.size() - 16 + size_t(i)] = ritard[i];
  for (int i = 0; i < 50; ++i) speeds.push_back(6);
  speeds.push_back(10);
  TSection s(speeds);
  const int final = 12 * 16;
  for (int b : {0, 4, 8}) s.Put(ChCrash, b, b == 0 ? "C-4v50" : "C-4v34", InsCrash);
  const char* chords[12] = {"Bb", "C", "Am7", "Dm", "Bb", "C", "F", "A7", "Gm7", "A7sus4", "Bb", "A7"};
  const char* arpRoots[8] = {"A#4", "C-5", "A-4", "D-5", "A#4", "C-5", "F-4", "A-4"};
  const char* arpSteps[8] = {"47", "47", "37", "37", "47", "47", "47", "47"};
  for (int b = 0; b < 12; ++b) {
    s.Pad(b * 16, chords[b], 28);
    if (b < 11) {
      GrooveDrums(s, b, b >= 4 && b < 10 ? "C-4v22" : nullptr);
      s.Put(ChBass, b, OnChord("rv56 . ov40 . rv50 . ov40 . rv54 . ov40 . rv50 . ov44 .", chords[b]), InsBass);
    }
    if (b < 8) s.Put(ChArp, b, ArpBar(arpRoots[b], arpSteps[b], 20), InsPluck);
  }
  s.Pad(9 * 16 + 8, "A7", 28);
  s.Pad(10 * 16 + 8, "C", 28);
  s.Put(ChBass, 9, "A-1v56 . A-2v40 . A-1v50 . A-2v40 . A-1v54 . A-2v40 . C#2v50 . A-2v44 .", InsBass);
  s.Put(ChBass, 10, "A#1v56 . A#2v40 . A#1v50 . A#2v40 . C-2v54 . C-3v40 . C-2v50 . C-3v44 .", InsBass);
  // The ritardando bar: A7, the kick on each slowing beat.
  s.Put(ChKick, 11, "C-4v56 . . . C-4v50 . . . C-4v46 . . . C-4v44 . . .", InsKick);
  s.Put(ChSnap, 11, ". . . . G-4v40 . . . . . . . G-4v36 . . .", InsSnap);
  s.Put(ChBass, 11, "A-1v56 . . . A-1v50 . . . A-1v46 . . . A-1v44 . . .", InsBass);
  // The lead: the theme an octave up over new chords, its climax, and the
  // cadence home.
  s.Put(ChLead, 0,
        "D-6v44 . . . . . A#5 . C-6 . . . D-6 . F-6 . | E-6 . . . :4A2 :400 :400 :400 D-6 . . . C-6 . . . | "
        "C-6 . . . . . A-5 . . . . . E-5 . G-5 . | A-5 . . . :4A3 :400 :400 :400 :400 :400 :400 :400 . . . . | "
        "D-6 . . . . . A#5 . C-6 . . . D-6 . F-6 . | G-6 . . . :4A2 :400 :400 :400 E-6 . . . C-6 . . . | "
        "F-6 . . . . . E-6 . C-6 . . . A-5 . C-6 . | C#6 . . . :4A2 :400 :400 :400 E-6 . . . A-5 . . . | "
        "A#5 . . . . . A-5 . G-5 . . . F-5 . G-5 . | A-5 . . . :4A2 :400 :400 :400 D-6 . . . C#6 . . . | "
        "D-6 . . . :4A2 :400 :400 :400 E-6 . . . :4A2 :400 :400 :400 | C#6 . . . . . . . E-6 . . . C#6 . . .",
        InsLead, 44);
  s.Echo(ChLead, ChEcho, 3, 0.42, "E0", 0, final - 1);
  // The bell joins an octave down for the second half.
  for (int r = 64; r < final; ++r) {
    const TCell& c = s.P.At(r, ChLead);
    if (c.Note != 0 && c.Note != KeyOff && c.Instrument != 0) s.PutRow(ChBell, r, NameOf(c.Note - 12) + "v24", InsBell);
  }
  // The last chord, D major: everything strikes it once; from the sixth
  // row its voices fade evenly (2, 2, 1 a row) to near silence as the
  // picture fades to black, and are released on the last row.
  std::string fade = ". . . . . .";
  for (int r = 6; r < 44; ++r) fade += r % 3 == 2 ? " :EB1" : " :EB2";
  fade += " . . . . . . ==";
  s.Pad(final, "D", 34);
  s.PutRow(ChCrash, final, "C-4v44", InsCrash);
  s.PutRow(ChKick, final, "C-4v60", InsKick);
  s.PutRow(ChBass, final, "D-2v52", InsBass);
  s.PutRow(ChLead, final, "D-6v40:4A2 :400 :400 :400", InsLead);
  s.PutRow(ChBell, final, "D-5v40", InsBell);
  s.PutRow(ChEcho, final, ". . . . . . . . ==", 0);
  s.PutRow(ChArp, final, "D-5v30:047 :047 :047", InsPluck);
  for (int ch : {ChBass, ChLead, ChPad1, ChPad2, ChPad3, ChPad4}) s.PutRow(ch, final, fade, 0);
  return s.P;
}

// The mixing desk: every volume an instrument is given is multiplied by its
// level here (then held to the format's 64). Notes written without a volume
// count as 64.
struct TLevel {
  uint8_t Instrument;
  double Gain;
};
const TLevel MixingDesk[] = {
    {InsKick, 0.5}, {InsHat, 1.4}, {InsOpenHat, 1.2}, {InsBass, 0.65}, {InsPad, 1.2},    {InsLead, 1.0},
    {InsPluck, 1.2}, {InsBell, 1.2}, {InsSnap, 0.6},  {InsStatic, 1.0}, {InsCrash, 1.0}, {InsStab, 1.0},
};
constexpr double MasterGain = 1.8;

void Mix(TSong& song) {
  double gain[256] = {};
  for (const TLevel& l : MixingDesk) gain[l.Instrument] = l.Gain * MasterGain;
  for (TPattern& p : song.Patterns) {
    std::vector<uint8_t> last(size_t(p.Channels), 0);
    for (int r = 0; r < p.Rows; ++r)
      for (int ch = 0; ch < p.Channels; ++ch) {
        TCell& c = p.At(r, ch);
        if (c.Instrument != 0) last[size_t(ch)] = c.Instrument;
        int v = -1;
        if (c.Volume >= 0x10 && c.Volume <= 0x50) v = c.Volume - 0x10;
        else if (c.Volume == 0 && c.Instrument != 0 && c.Note != 0) v = 64;
        if (v < 0 || last[size_t(ch)] == 0) continue;
        c.Volume = uint8_t(0x10 + std::min(64, int(std::lround(v * gain[last[size_t(ch)]]))));
      }
  }
}

}  // namespace

TSong ComposeTune() {
  TSong song;
  song.Title = "driftmosaic-b";
  song.Channels = Channels;
  song.Speed = 6;
  song.Tempo = 125;
  song.Restart = 0;
  song.Patterns = {Intro(), Plasma(), MainPart(), Breakdown(), Ending()};
  song.Orders = {0, 1, 2, 3, 4};
  song.Sections = {{"intro", 0}, {"plasma", 1}, {"main", 2}, {"breakdown", 3}, {"ending", 4}};
  song.Instruments = MakeInstruments();
  Mix(song);
  return song;
}

}  // namespace tune
