// The show's tune against the show: its sections against the scene changes
// the runner reports, its beats (worked out from the score) against the
// syncs the component finds, its mix measured on the decoded audio, and the
// score's notation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <sstream>
#include <string>

#include "music/bass.h"
#include "music/bass_seams.h"
#include "tests/music/modules.h"
#include "tests/test_process.h"
#include "tools/make_tune/tune/render.h"
#include "tools/make_tune/tune/tune.h"

namespace {

constexpr uint64_t FramesPerTick = 1764;  // 40 ms at 44,100 Hz

const tune::TSong& Song() {
  static const tune::TSong song = tune::ComposeTune();
  return song;
}

const tune::TTimeline& Line() {
  static const tune::TTimeline line = tune::Timeline(Song());
  return line;
}

std::vector<uint8_t> ModuleFile() {
  const std::string file = Slurp(DM_TUNE_FILE);
  return std::vector<uint8_t>(file.begin(), file.end());
}

// Frames at which the song's rows strike instrument 9 at G-4, by the tracker
// rule that a note without an instrument number plays the channel's last.
std::vector<uint64_t> BeatFrames() {
  std::vector<uint64_t> frames;
  std::vector<uint8_t> last(size_t(Song().Channels), 0);
  size_t row = 0;
  for (uint8_t order : Song().Orders) {
    const tune::TPattern& p = Song().Patterns[order];
    for (int r = 0; r < p.Rows; ++r, ++row) {
      bool beat = false;
      for (int ch = 0; ch < p.Channels; ++ch) {
        const tune::TCell& c = p.At(r, ch);
        if (c.Instrument != 0) last[size_t(ch)] = c.Instrument;
        beat |= c.Note == tune::BeatNote && last[size_t(ch)] == tune::BeatInstrument;
      }
      if (beat) frames.push_back(Line().RowStart[row]);
    }
  }
  return frames;
}

// The scene changes of a whole run of the show, in ticks: the first tick of
// each scene, the tick on which scene 5's clock reaches 600 (its second
// half) and the tick that ends the show.
struct TShowTimes {
  std::map<int, uint64_t> SceneStart;
  uint64_t SwarmHalf = 0;
  uint64_t End = 0;
};

const TShowTimes& Show() {
  static const TShowTimes times = [] {
    TShowTimes t;
    const auto dir = FreshDir("dm-tune-trace");
    const TRun run = RunShellIn(dir, std::string(DM_CAPTURE) + " --seed 1 --trace -- -nosound");
    EXPECT_EQ(run.Code, 0) << run.Err;
    std::istringstream in(run.Out);
    std::string line;
    while (std::getline(in, line)) {
      const uint64_t frame = std::stoull(line.substr(line.find("frame=") + 6));
      const int scene = std::stoi(line.substr(line.find("scene=") + 6));
      const double c5 = std::stod(line.substr(line.find(" c5=") + 4));
      t.SceneStart.emplace(scene, frame);
      if (t.SwarmHalf == 0 && scene == 5 && c5 >= 600.0) t.SwarmHalf = frame;
      t.End = frame;
    }
    return t;
  }();
  return times;
}

uint64_t SectionFrame(const std::string& name) {
  for (const tune::TSong::TSection& s : Song().Sections)
    if (s.Name == name) return Line().RowStart[size_t(Line().OrderFirstRow[size_t(s.Order)])];
  ADD_FAILURE() << "no section " << name;
  return 0;
}

// The length of the row that plays at frame.
uint64_t RowLengthAt(uint64_t frame) {
  const auto& starts = Line().RowStart;
  const size_t i = size_t(std::upper_bound(starts.begin(), starts.end(), frame) - starts.begin());
  return starts[std::min(i, starts.size() - 1)] - starts[i - 1];
}

TEST(ShowTune, SectionsBeginOnTheSceneChangesAndTheSongOutlastsTheShow) {
  const TShowTimes& show = Show();
  // Tick k is shown 40 k ms after the music starts.
  const struct {
    const char* Section;
    uint64_t Tick;
  } cases[] = {{"plasma", show.SceneStart.at(2)},
               {"main", show.SceneStart.at(4)},
               {"breakdown", show.SwarmHalf},
               {"ending", show.SceneStart.at(6)}};
  for (const auto& c : cases) {
    const uint64_t at = SectionFrame(c.Section), flash = c.Tick * FramesPerTick;
    const uint64_t off = at > flash ? at - flash : flash - at;
    EXPECT_LE(off, RowLengthAt(flash)) << c.Section << " at " << at / 44100.0 << " s, scene change at "
                                       << flash / 44100.0 << " s";
  }
  // The player agrees with the timeline worked out from the score, and the
  // song does not come round before the show ends.
  std::ostringstream log;
  openmpt::module module(ModuleFile(), log);
  const double seconds = module.get_duration_seconds();
  EXPECT_NEAR(seconds, double(Line().End()) / 44100.0, 0.001);
  EXPECT_GE(seconds, double(show.End * FramesPerTick) / 44100.0 + 0.02);
}

std::vector<uint64_t> SyncFrames;
void Record(uint32_t, uint32_t, uint32_t, void*) { SyncFrames.push_back(CurrentSyncFrame()); }

std::vector<uint64_t> Between(const std::vector<uint64_t>& frames, uint64_t from, uint64_t to) {
  std::vector<uint64_t> out;
  for (uint64_t f : frames)
    if (f >= from && f < to) out.push_back(f);
  return out;
}

TEST(ShowTune, SyncsFallOnTheSnapsOfTheScoreSteadyUnderScenesOneAndThreeAndSparseInTheBreakdown) {
  const std::vector<uint8_t> bytes = ModuleFile();
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  const HMUSIC music = BASS_MusicLoad(true, reinterpret_cast<const char*>(bytes.data()), 0, uint32_t(bytes.size()), 5);
  ASSERT_NE(music, 0u);
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, Record, nullptr), 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, -1));
  SyncFrames.clear();
  static int16_t buffer[2 * 4410];
  for (uint64_t done = 0; done < Line().End(); done += 4410) {
    const size_t n = size_t(std::min<uint64_t>(4410, Line().End() - done));
    ASSERT_EQ(MusicDecode(buffer, n), n);
  }
  BASS_Free();
  EXPECT_EQ(SyncFrames, BeatFrames());

  const TShowTimes& show = Show();
  const uint64_t scene1 = 0, scene3 = show.SceneStart.at(3) * FramesPerTick, flash2 = show.SceneStart.at(4) * FramesPerTick;
  for (const auto& [from, to] : {std::pair{scene1, show.SceneStart.at(2) * FramesPerTick}, std::pair{scene3, flash2}}) {
    const std::vector<uint64_t> beats = Between(SyncFrames, from, to);
    ASSERT_FALSE(beats.empty()) << "no beat from " << from / 44100.0 << " s";
    // Steady: the scene never waits more than two seconds for a beat.
    uint64_t previous = from;
    for (uint64_t f : beats) {
      EXPECT_LE(f - previous, 2 * 44100u) << "a gap before " << f / 44100.0 << " s";
      previous = f;
    }
  }
  // The breakdown's first 12 s against the main part before it: fewer than
  // half as many beats a second.
  const uint64_t half = show.SwarmHalf * FramesPerTick, span = 12 * 44100;
  const double before = double(Between(SyncFrames, flash2, half).size()) / double(half - flash2);
  const double after = double(Between(SyncFrames, half, half + span).size()) / double(span);
  EXPECT_GT(after, 0.0);
  EXPECT_LT(after, before / 2);
}

// The integrated loudness (LUFS) and true peak (dBTP) ffmpeg's ebur128
// filter reports for a WAV file.
std::pair<double, double> Loudness(const std::filesystem::path& wav) {
  const TRun run = RunShellIn(wav.parent_path(),
                              "ffmpeg -hide_banner -nostats -i " + wav.filename().string() +
                                  " -af ebur128=peak=true -f null - 2>&1 | grep -E '^ +(I|Peak):'");
  std::istringstream in(run.Out);
  std::string label;
  double lufs = NAN, peak = NAN;
  in >> label >> lufs >> label >> label >> peak;
  return {lufs, peak};
}

TEST(ShowTune, MixIsLoudEnoughWideAndNeverClips) {
  const std::vector<int16_t> audio = tune::RenderModule(ModuleFile());
  ASSERT_GE(audio.size(), 2 * Line().End());
  double ll = 0, rr = 0, lr = 0;
  size_t clipped = 0;
  for (size_t i = 0; i + 1 < audio.size(); i += 2) {
    const double l = audio[i], r = audio[i + 1];
    ll += l * l, rr += r * r, lr += l * r;
    clipped += (audio[i] <= -32767 || audio[i] >= 32767) + (audio[i + 1] <= -32767 || audio[i + 1] >= 32767);
  }
  EXPECT_EQ(clipped, 0u);
  const double correlation = lr / std::sqrt(ll * rr);
  EXPECT_GT(correlation, 0.3);
  EXPECT_LT(correlation, 0.9);
  const auto dir = FreshDir("dm-tune-loudness");
  ASSERT_TRUE(tune::WriteWav((dir / "tune.wav").string(), audio));
  const auto [lufs, peak] = Loudness(dir / "tune.wav");
  EXPECT_GE(lufs, -16.0);
  EXPECT_LE(lufs, -14.0);
  EXPECT_LE(peak, -1.0);
}

TEST(ShowTune, BuildWritesTheModuleTheGeneratorMakes) {
  const std::vector<uint8_t> made = tune::WriteXm(Song());
  EXPECT_TRUE(ModuleFile() == made);
}

TEST(ScoreNotation, ReadsNotesVolumesSlidesAndEffects) {
  const struct {
    const char* Token;
    tune::TCell Cell;
  } cases[] = {
      {".", {}},
      {"==", {tune::KeyOff, 0, 0, 0, 0}},
      {"C-0", {1, 5, 0, 0, 0}},
      {"G-4", {tune::Note(4, 7), 5, 0, 0, 0}},
      {"C#5v40", {tune::Note(5, 1), 5, 0x10 + 40, 0, 0}},
      {"A#1*:305", {tune::Note(1, 10), 0, 0, 3, 0x05}},
      {"B-7v64:4A3", {tune::Note(7, 11), 5, 0x50, 4, 0xA3}},
      {"v0", {0, 0, 0x10, 0, 0}},
      {"u3", {0, 0, 0x93, 0, 0}},
      {"d15:P0F", {0, 0, 0x8F, 25, 0x0F}},
      {":EB2", {0, 0, 0, 14, 0xB2}},
      {":F1F", {0, 0, 0, 15, 0x1F}},
  };
  for (const auto& c : cases) {
    const std::vector<tune::TCell> cells = tune::ParseTrack(c.Token, 5);
    ASSERT_EQ(cells.size(), 1u) << c.Token;
    const tune::TCell& got = cells[0];
    EXPECT_TRUE(got.Note == c.Cell.Note && got.Instrument == c.Cell.Instrument && got.Volume == c.Cell.Volume &&
                got.Effect == c.Cell.Effect && got.Param == c.Cell.Param)
        << c.Token;
  }
  EXPECT_EQ(tune::ParseTrack("C-4 . | . == |", 1).size(), 4u);
  for (const char* bad : {"H-4", "C-8", "Cb4", "v65", "u16", ":G", ":4G0", "C-4x", "c-4", "v"})
    EXPECT_THROW(tune::ParseTrack(bad, 1), tune::TScoreError) << bad;
  tune::TPattern p(4, 1);
  EXPECT_THROW(tune::PutTrack(p, 0, 2, "C-4 . .", 1), tune::TScoreError);
}

// The syncs column of every trace line.
std::vector<uint32_t> SyncsColumn(const std::string& trace) {
  std::vector<uint32_t> syncs;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(" syncs=");
    if (at != std::string::npos) syncs.push_back(uint32_t(std::stoul(line.substr(at + 7))));
  }
  return syncs;
}

TEST(RunnerAudio, BeatsArriveOnTheTicksTheirFramesPrecedeAndTheWavHoldsTheRun) {
  const auto dir = FreshDir("dm-music-runner");
  std::filesystem::copy_file(DM_TUNE_FILE, dir / "driftb.mo3");
  const int ticks = 700;  // into the plasma, past the tempo change
  const std::string cmd = std::string(DM_CAPTURE) + " --seed 7 --trace --frames " + std::to_string(ticks);
  const TRun a = RunShellIn(dir, cmd + " --wav run.wav");
  ASSERT_EQ(a.Code, 0) << a.Err;
  EXPECT_EQ(a.Err, "");
  const std::string wav = Slurp(dir / "run.wav");
  const TRun b = RunShellIn(dir, cmd);
  EXPECT_EQ(a.Out, b.Out);  // the same on every run
  // Tick k starts 40 k ms after the music (no work per tick): before it the
  // runner has decoded 1,764 k frames, so a beat at frame F shows from the
  // first tick with 1,764 k > F on. BeatSyncCount counts from 0.
  const std::vector<uint64_t> beats = BeatFrames();
  const std::vector<uint32_t> syncs = SyncsColumn(a.Out);
  ASSERT_EQ(syncs.size(), size_t(ticks));
  for (int k = 1; k <= ticks; ++k) {
    uint32_t want = 0;
    for (uint64_t f : beats) want += f < FramesPerTick * uint64_t(k) ? 1 : 0;
    ASSERT_EQ(syncs[size_t(k - 1)], want) << "tick " << k;
  }
  // 44-byte header, then 16-bit stereo up to the last tick's start.
  ASSERT_EQ(wav.size(), 44u + 4u * FramesPerTick * uint64_t(ticks));
  EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
  int peak = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2)
    peak = std::max(peak, std::abs(int(int16_t(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8)))));
  EXPECT_GT(peak, 3000);
  EXPECT_LT(peak, 32767);
  std::filesystem::remove_all(dir);
}

TEST(RunnerAudio, NoSoundWritesSilenceAndCountsNoBeats) {
  const auto dir = FreshDir("dm-music-nosound");
  std::filesystem::copy_file(DM_TUNE_FILE, dir / "driftb.mo3");
  const TRun run = RunShellIn(dir, std::string(DM_CAPTURE) + " --seed 7 --trace --frames 100 --wav run.wav -- -nosound");
  ASSERT_EQ(run.Code, 0) << run.Err;
  for (uint32_t s : SyncsColumn(run.Out)) ASSERT_EQ(s, 0u);
  const std::string wav = Slurp(dir / "run.wav");
  ASSERT_EQ(wav.size(), 44u + 4u * 1764u * 100u);
  EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
