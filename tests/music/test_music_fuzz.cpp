// Mutated copies of the show's tune (bytes flipped, cut short, chunks
// repeated), each loaded and, when it loads, played for a quarter second
// with the show's sync, restarted and played for half a second more: no crash, no hang, and in the
// sanitizer build no report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "music/bass.h"
#include "tests/test_process.h"

namespace {

constexpr int Cases = 300;
constexpr uint32_t Seed = 20240917;
constexpr size_t PlayFrames = 22050;

// One mutation of the bytes, chosen by kind (0 flips, 1 cuts, 2 repeats).
std::vector<char> Mutate(const std::vector<char>& tune, int kind, std::mt19937& gen) {
  std::vector<char> m = tune;
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
  if (kind == 0) {
    // A few bytes flipped, more often near the header, where the layout is.
    const size_t flips = 1 + below(16);
    for (size_t i = 0; i < flips; ++i) {
      const size_t at = below(2) == 0 ? below(std::min<size_t>(m.size(), 512)) : below(m.size());
      m[at] = char(uint8_t(m[at]) ^ uint8_t(1 + below(255)));
    }
  } else if (kind == 1) {
    m.resize(below(m.size()));
  } else {
    // A chunk repeated in place one or more times.
    const size_t from = below(m.size()), length = 1 + below(std::min<size_t>(m.size() - from, 4096));
    const std::vector<char> chunk(m.begin() + long(from), m.begin() + long(from + length));
    const size_t times = 1 + below(8);
    for (size_t i = 0; i < times; ++i) m.insert(m.begin() + long(from), chunk.begin(), chunk.end());
  }
  return m;
}

std::atomic<int> Beats{0};
void CountBeat(uint32_t, uint32_t, uint32_t, void*) { ++Beats; }

// Stops the whole program when one case runs longer than a minute: a
// renderer caught in a loop cannot be called off.
class TWatchdog {
 public:
  TWatchdog() : Thread([this] { Watch(); }) {}
  ~TWatchdog() {
    Done = true;
    Thread.join();
  }
  void Begin(int c) {
    Case = c;
    Started = Now();
  }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Watch() {
    while (!Done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (Case >= 0 && Now() - Started > 60000) {
        std::fprintf(stderr, "MusicFuzz: case %d (seed %u) ran for over a minute\n", Case.load(), Seed);
        std::abort();
      }
    }
  }
  std::atomic<bool> Done{false};
  std::atomic<int> Case{-1};
  std::atomic<int64_t> Started{0};
  std::thread Thread;
};

TEST(MusicFuzz, MutatedTunesLoadAndPlayWithoutHarm) {
  const std::string file = Slurp(DM_TUNE_FILE);
  ASSERT_GT(file.size(), 1000u);
  const std::vector<char> tune(file.begin(), file.end());
  std::mt19937 gen(Seed);
  std::vector<int16_t> audio(2 * PlayFrames);
  int loaded = 0;
  TWatchdog watchdog;
  for (int c = 0; c < Cases; ++c) {
    const std::vector<char> m = Mutate(tune, c % 3, gen);
    watchdog.Begin(c);
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
    const HMUSIC music = m.empty() ? 0 : BASS_MusicLoad(true, m.data(), 0, uint32_t(m.size()), 5);
    if (music != 0) {
      ++loaded;
      BASS_ChannelSetSync(music, 1, 0x00370009, CountBeat, nullptr);
      BASS_Start();
      BASS_MusicPlayEx(music, 0, -1, -1);
      EXPECT_EQ(MusicDecode(audio.data(), PlayFrames / 2), PlayFrames / 2) << "case " << c;
      BASS_MusicPlayEx(music, 0, -1, 0);
      EXPECT_EQ(MusicDecode(audio.data(), PlayFrames), PlayFrames) << "case " << c;
    } else {
      EXPECT_NE(BASS_ErrorGetCode(), BASS_OK) << "case " << c;
    }
    BASS_Free();
  }
  // The mutations reach the player, not only the loader's refusals.
  EXPECT_GT(loaded, Cases / 3);
  std::printf("%d of %d mutations loaded and played, %d beats\n", loaded, Cases, Beats.load());
}

}  // namespace
