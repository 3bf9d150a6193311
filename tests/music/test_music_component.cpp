// The music component: syncs by instrument and note in XM and IT, their
// frames against the sample clock, delivery when the output has played the
// row (by the component's thread, woken only when a sync is due, or by a
// platform's own loop), modules built while the output goes on pulling,
// module files of every kind, mutated modules, and the life cycle of init,
// load, play and free.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <libopenmpt/libopenmpt.hpp>

#include "music/audio_output.h"
#include "music/bass.h"
#include "music/bass_seams.h"
#include "music/player.h"
#include "tests/music/modules.h"
#include "tests/test_process.h"

namespace {

std::mutex SeenLock;
std::vector<std::pair<uintptr_t, uint64_t>> Seen;  // (user, frame)

void Record(uint32_t, uint32_t, uint32_t, void* user) {
  std::lock_guard<std::mutex> lock(SeenLock);
  Seen.emplace_back(uintptr_t(user), CurrentSyncFrame());
}

std::vector<uint64_t> SeenRows(uintptr_t user) {
  std::lock_guard<std::mutex> lock(SeenLock);
  std::vector<uint64_t> rows;
  for (auto [u, frame] : Seen)
    if (u == user) {
      EXPECT_EQ(frame % FramesPerRow, 0u) << "a sync off the row's first frame: " << frame;
      rows.push_back(frame / FramesPerRow);
    }
  return rows;
}

HMUSIC LoadMemory(const std::vector<char>& bytes, uint32_t flags) {
  return BASS_MusicLoad(true, bytes.data(), 0, uint32_t(bytes.size()), flags);
}

void DecodeFrames(uint64_t frames) {
  static int16_t buffer[2 * 1000];
  while (frames > 0) {
    const size_t n = size_t(std::min<uint64_t>(frames, 1000));
    ASSERT_EQ(MusicDecode(buffer, n), n);
    frames -= n;
  }
}

class MusicComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    BASS_Free();
    Seen.clear();
  }
  void TearDown() override { BASS_Free(); }
};

// Notes in the format's naming: G-4 = 55, G-5 = 67, C-4 = 48.
const std::vector<TTestCell> NoteCells = {
    {0, 0, 55, 9},   // instrument 9 at G-4
    {1, 0, 67, 9},   // instrument 9 an octave up
    {2, 1, 55, 3},   // another instrument at G-4
    {3, 0, 55, 0},   // a bare note: channel 0 last played instrument 9
    {4, 0, 55, 9},   // two channels match in one row
    {4, 1, 55, 9},
    {5, 1, 48, 2},   // instrument 2 at C-4
    {6, 1, 55, 0},   // a bare G-4 on a channel whose last instrument is 2
    {7, 0, -2, 0},   // key off
    {8, 0, -1, 2},   // an instrument number alone changes the channel's instrument
    {9, 0, 55, 0},   // so this bare G-4 plays instrument 2
    {10, 2, 55, 9},  // and a last beat on a third channel
};

struct TSyncCase {
  uint32_t Param;
  std::vector<uint64_t> Rows;
};
const TSyncCase SyncCases[] = {
    {0x00370009, {0, 3, 4, 10}},
    {0xFFFF0009, {0, 1, 3, 4, 10}},
    {0x00300002, {5}},
    {0xFFFF0002, {5, 6, 9}},
    {0x00370003, {2}},
    {0x00370001, {}},
};

void CheckSyncs(const std::vector<char>& module) {
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  const HMUSIC music = LoadMemory(module, 0);
  ASSERT_NE(music, 0u);
  for (uintptr_t i = 0; i < std::size(SyncCases); ++i)
    ASSERT_NE(BASS_ChannelSetSync(music, 1, SyncCases[i].Param, Record, reinterpret_cast<void*>(i)), 0u);
  ASSERT_TRUE(BASS_Start());
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  DecodeFrames(12 * FramesPerRow);
  for (uintptr_t i = 0; i < std::size(SyncCases); ++i)
    EXPECT_EQ(SeenRows(i), SyncCases[i].Rows) << std::hex << SyncCases[i].Param;
}

TEST_F(MusicComponent, XmSyncsMatchInstrumentAndFastTrackerNote) { CheckSyncs(MakeXm(NoteCells, 16)); }

TEST_F(MusicComponent, ItSyncsMatchInstrumentAndImpulseTrackerNote) { CheckSyncs(MakeIt(NoteCells, 16)); }

// The sound the component hands on is the module's own stereo, left and
// right interleaved, as libopenmpt renders it (within a step of rounding:
// the component reads in blocks that end on rows, and the mixer's volume
// ramps round a little differently by block).
TEST_F(MusicComponent, DecodedSoundIsTheModulesInterleavedStereo) {
  const std::vector<char> module = MakeXm(NoteCells, 16);
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  const HMUSIC music = LoadMemory(module, 0);
  ASSERT_NE(music, 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  constexpr size_t Frames = 6 * FramesPerRow;
  std::vector<int16_t> got(2 * Frames);
  for (size_t done = 0; done < Frames;) {
    const size_t n = std::min<size_t>(Frames - done, 1000);
    ASSERT_EQ(MusicDecode(got.data() + 2 * done, n), n);
    done += n;
  }
  openmpt::module reference(module.data(), module.size());
  reference.ctl_set_integer("dither", 0);
  std::vector<int16_t> want(2 * Frames);
  for (size_t done = 0; done < Frames;) {
    const size_t n = reference.read_interleaved_stereo(44100, Frames - done, want.data() + 2 * done);
    ASSERT_GT(n, 0u);
    done += n;
  }
  int peak = 0;
  for (int16_t v : want) peak = std::max(peak, std::abs(int(v)));
  ASSERT_GT(peak, 1000) << "the test module should sound";
  for (size_t i = 0; i < want.size(); ++i)
    ASSERT_LE(std::abs(int(got[i]) - int(want[i])), 2) << "sample " << i / 2 << (i % 2 ? " right" : " left");
}

TEST_F(MusicComponent, LoopedSongSyncsAgainOnEveryPass) {
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  const HMUSIC music = LoadMemory(MakeXm({{0, 0, 55, 9}, {5, 0, 55, 9}}, 8), BASS_MUSIC_LOOP | 1);
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, Record, nullptr), 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  DecodeFrames(3 * 8 * FramesPerRow);
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0, 5, 8, 13, 16, 21}));
}

TEST_F(MusicComponent, SongPlayedOnceEndsInSilenceWithoutFalseRows) {
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  const HMUSIC music = LoadMemory(MakeXm({{0, 0, 55, 9}, {5, 0, 55, 9}}, 8), 0);
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, Record, nullptr), 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  DecodeFrames(3 * 8 * FramesPerRow);
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0, 5}));
  int16_t tail[2 * 256];
  ASSERT_EQ(MusicDecode(tail, 256), 256u);
  for (int16_t s : tail) ASSERT_EQ(s, 0);
}

// An output that the test drives: it pulls when told and reports the played
// position it is given, or (ClockDriven) the position a sound card's clock
// would give from Start on.
class TFakeOutput final : public IAudioOutput {
 public:
  static inline TFakeOutput* Last = nullptr;
  static inline bool FailOpen = false;
  TAudioPull PullFn = nullptr;
  void* Context = nullptr;
  std::atomic<uint64_t> Played{0};
  bool ClockDriven = false;
  std::atomic<bool> Started{false};
  std::chrono::steady_clock::time_point Began;
  bool Closed = false;

  // A test may still ask whether this output is the last one made after the
  // component has destroyed it.
  ~TFakeOutput() override {
    if (Last == this) Last = nullptr;
  }

  bool Open(uint32_t, TAudioPull pull, void* context) override {
    PullFn = pull;
    Context = context;
    return !FailOpen;
  }
  void Start() override {
    Began = std::chrono::steady_clock::now();
    Started = true;
  }
  void Close() override { Closed = true; }
  uint64_t PlayedFrames() override {
    if (!ClockDriven) return Played.load();
    if (!Started) return 0;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Began);
    return uint64_t(us.count()) * 44100u / 1000000u;
  }
  void Pull(size_t frames) {
    std::vector<int16_t> buffer(2 * frames);
    PullFn(buffer.data(), frames, Context);
  }
};

std::unique_ptr<IAudioOutput> MakeFake() {
  auto out = std::make_unique<TFakeOutput>();
  TFakeOutput::Last = out.get();
  return out;
}

std::unique_ptr<IAudioOutput> MakeClockOutput() {
  auto out = std::make_unique<TFakeOutput>();
  out->ClockDriven = true;
  TFakeOutput::Last = out.get();
  return out;
}

// Registers an output for one test and puts the platform's back after it.
class TOutputForTest {
 public:
  explicit TOutputForTest(TAudioOutputFactory factory) : Before(RegisterSystemAudioOutput(factory)) {}
  ~TOutputForTest() { RegisterSystemAudioOutput(Before); }

 private:
  TAudioOutputFactory Before;
};

size_t SeenCount() {
  std::lock_guard<std::mutex> lock(SeenLock);
  return Seen.size();
}

bool WaitForSeen(size_t n) {
  for (int i = 0; i < 500 && SeenCount() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return SeenCount() >= n;
}

TEST_F(MusicComponent, SyncArrivesWhenThePlayedPositionReachesTheRow) {
  TOutputForTest fake(&MakeFake);
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
  TFakeOutput& out = *TFakeOutput::Last;
  const HMUSIC music = LoadMemory(MakeXm({{0, 0, 55, 9}, {2, 0, 55, 9}}, 8), 0);
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, Record, nullptr), 0u);
  ASSERT_TRUE(BASS_Start());
  EXPECT_TRUE(out.Started);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  // Decoded ahead, but nothing heard yet: no callback.
  out.Pull(4 * FramesPerRow);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(SeenCount(), 0u);
  out.Played = 1;  // row 0's first frame has been heard
  ASSERT_TRUE(WaitForSeen(1));
  out.Played = 2 * FramesPerRow;  // up to, not including, row 2's first frame
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(SeenCount(), 1u);
  out.Played = 2 * FramesPerRow + 1;
  ASSERT_TRUE(WaitForSeen(2));
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0, 2}));
  EXPECT_TRUE(BASS_Free());
  EXPECT_TRUE(TFakeOutput::Last != &out || out.Closed);  // destroyed, or at least closed
}

std::atomic<int> EarlySyncs{0};

// Records the sync and checks that its row had been heard when it came.
void RecordHeard(uint32_t handle, uint32_t channel, uint32_t data, void* user) {
  if (TFakeOutput::Last != nullptr && TFakeOutput::Last->PlayedFrames() <= CurrentSyncFrame()) ++EarlySyncs;
  Record(handle, channel, data, user);
}

// The delivery thread sleeps while nothing is queued, and wakes for a sync
// when the output's clock says its row is heard: a handful of wakes, not
// one every few milliseconds.
TEST_F(MusicComponent, DeliveryWakesOnlyWhenASyncIsDue) {
  TOutputForTest clock(&MakeClockOutput);
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
  TFakeOutput& out = *TFakeOutput::Last;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const uint64_t idleFrom = SyncThreadWakes();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(SyncThreadWakes() - idleFrom, 1u) << "woke with nothing queued";

  // Beats at rows 0, 2 and 3: 0, 240 and 360 ms into the music.
  const HMUSIC music = LoadMemory(MakeXm({{0, 0, 55, 9}, {2, 0, 55, 9}, {3, 0, 55, 9}}, 8), 0);
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, RecordHeard, nullptr), 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  EarlySyncs = 0;
  const uint64_t playFrom = SyncThreadWakes();
  ASSERT_TRUE(BASS_Start());
  out.Pull(4 * FramesPerRow);
  ASSERT_TRUE(WaitForSeen(3));
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0, 2, 3}));
  EXPECT_EQ(EarlySyncs.load(), 0) << "a sync came before its row was heard";
  // One wake for the queue, and about one for each row that falls due.
  EXPECT_LE(SyncThreadWakes() - playFrom, 8u);
  EXPECT_TRUE(BASS_Free());
}

std::atomic<std::thread::id> DeliveredOn;

void RecordThread(uint32_t handle, uint32_t channel, uint32_t data, void* user) {
  DeliveredOn = std::this_thread::get_id();
  Record(handle, channel, data, user);
}

// A platform without threads delivers the syncs from its own loop with the
// frames it has heard, and learns when the next falls due.
TEST_F(MusicComponent, APlatformLoopDeliversTheSyncsItHasHeard) {
  TOutputForTest fake(&MakeFake);
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
  TFakeOutput& out = *TFakeOutput::Last;  // its played position stays 0: the thread finds nothing due
  const HMUSIC music = LoadMemory(MakeXm({{0, 0, 55, 9}, {2, 0, 55, 9}}, 8), 0);
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, RecordThread, nullptr), 0u);
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
  EXPECT_EQ(DeliverHeardSyncs(0), NoSyncDue);  // nothing rendered yet
  out.Pull(4 * FramesPerRow);
  EXPECT_EQ(DeliverHeardSyncs(0), 1u);  // row 0 is due once its first frame is heard
  EXPECT_EQ(SeenCount(), 0u);
  EXPECT_EQ(DeliverHeardSyncs(1), 2 * FramesPerRow + 1);
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0}));
  EXPECT_EQ(DeliveredOn.load(), std::this_thread::get_id());
  EXPECT_EQ(DeliverHeardSyncs(2 * FramesPerRow), 2 * FramesPerRow + 1);
  EXPECT_EQ(DeliverHeardSyncs(2 * FramesPerRow + 1), NoSyncDue);
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0, 2}));
  EXPECT_TRUE(BASS_Free());
}

std::thread BuildPuller;
std::atomic<bool> BuildPulled{false};
std::atomic<int> BuildsWithoutPull{0};

// While a module is being built, a pull on another thread (the output's)
// must finish: it must not wait for the build.
void PullWhileBuilding() {
  BuildPulled = false;
  BuildPuller = std::thread([] {
    TFakeOutput::Last->Pull(256);
    BuildPulled = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!BuildPulled && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!BuildPulled) ++BuildsWithoutPull;
}

// Loading and restarting from a fresh module build it (18-23 ms for the
// first in a process) without the lock that the output's pulls take: the
// output's thread never waits for a build.
TEST_F(MusicComponent, TheOutputPullsWhileAModuleIsBuilt) {
  TOutputForTest fake(&MakeFake);
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
  BuildsWithoutPull = 0;
  ObserveModuleBuilds(&PullWhileBuilding);
  const HMUSIC music = LoadMemory(MakeXm({{0, 0, 55, 9}}, 8), BASS_MUSIC_LOOP);
  BuildPuller.join();
  ASSERT_NE(music, 0u);
  EXPECT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));  // a restart from a fresh module
  BuildPuller.join();
  ObserveModuleBuilds(nullptr);
  EXPECT_EQ(BuildsWithoutPull.load(), 0);
  // The restarted module plays.
  TFakeOutput::Last->Pull(FramesPerRow);
  EXPECT_TRUE(BASS_Free());
}

TEST_F(MusicComponent, InitFailsWhenTheOutputCannotOpen) {
  TOutputForTest fake(&MakeFake);
  TFakeOutput::FailOpen = true;
  EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr));
  TFakeOutput::FailOpen = false;
  RegisterSystemAudioOutput(nullptr);
  EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr));
  EXPECT_FALSE(BASS_Init(5, 44100, 0, nullptr));  // no such device
  // Nothing was left initialised by the failures.
  EXPECT_EQ(BASS_MusicLoad(true, "x", 0, 1, 0), 0u);
  EXPECT_FALSE(BASS_Free());
}

TEST_F(MusicComponent, FreeIsHarmlessBeforeInitAndTwice) {
  EXPECT_FALSE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
  int16_t buffer[8];
  EXPECT_EQ(MusicDecode(buffer, 4), 0u);
  EXPECT_FALSE(BASS_Start());
  EXPECT_FALSE(BASS_MusicPlayEx(1, 0, -1, 1));
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
}

TEST_F(MusicComponent, SecondInitStartsCleanSoOneCopyPlays) {
  std::ifstream in(DM_TUNE_FILE, std::ios::binary);
  const std::vector<char> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto playFromStart = [&](std::vector<int16_t>& audio) {
    EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr));
    const HMUSIC music = LoadMemory(module, 5);
    EXPECT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, Record, nullptr), 0u);
    EXPECT_TRUE(BASS_MusicPlayEx(music, 0, -1, 1));
    audio.assign(2 * 4 * FramesPerRow, 0);
    EXPECT_EQ(MusicDecode(audio.data(), 4 * FramesPerRow), 4 * FramesPerRow);
    return music;
  };
  // The first module a process renders starts differently inside
  // libopenmpt; the restarts after it are compared.
  std::vector<int16_t> warm, first, second;
  playFromStart(warm);
  const HMUSIC old = playFromStart(first);
  const HMUSIC again = playFromStart(second);  // no free between
  EXPECT_NE(old, again);
  EXPECT_FALSE(BASS_MusicPlayEx(old, 0, -1, 1));  // the first copy is gone
  EXPECT_EQ(first, second);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int16_t s) { return s != 0; }));
  EXPECT_EQ(SeenRows(0), (std::vector<uint64_t>{0, 0, 0}));  // the intro's first beat, once per copy
}

namespace fs = std::filesystem;

// Makes name in dir a file of the given kind.
void MakeModuleFile(const fs::path& dir, const std::string& kind, const std::vector<char>& good) {
  const fs::path p = dir / kind;
  auto write = [&](const std::vector<char>& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  };
  auto sparse = [&](uint64_t size) {
    std::ofstream(p, std::ios::binary).close();
    fs::resize_file(p, size);
  };
  if (kind == "good") write(good);
  if (kind == "empty") write({});
  if (kind == "garbage") write(std::vector<char>(4000, 'x'));
  if (kind == "truncated") write(std::vector<char>(good.begin(), good.begin() + 60));
  if (kind == "at-the-limit") sparse(64ull << 20);
  if (kind == "over-the-limit") sparse((64ull << 20) + 1);
  if (kind == "folder") fs::create_directory(p);
  if (kind == "fifo") ::mkfifo(p.c_str(), 0644);
  if (kind == "device") fs::create_symlink("/dev/zero", p);
  if (kind == "dangling-link") fs::create_symlink(dir / "nothing", p);
  if (kind == "link-loop") {
    fs::create_symlink(dir / "link-loop-2", p);
    fs::create_symlink(p, dir / "link-loop-2");
  }
  if (kind == "socket") {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::close(fd);  // the socket file stays
  }
  if (kind == "unreadable") {
    write(good);
    fs::permissions(p, fs::perms::none);
  }
}

// The error code a load of the file gives, loaded in this process, or (for
// a test run as root, whom no file mode stops) by the probe as nobody.
int32_t LoadError(const fs::path& file, bool asNobody) {
  if (asNobody) {
    const std::string out =
        CommandOutput("setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(DM_MUSIC_PROBE) +
                      " --load '" + file.string() + "' 2>/dev/null");
    int error = -1;
    return std::sscanf(out.c_str(), "error %d", &error) == 1 ? error : -1;
  }
  const HMUSIC music = BASS_MusicLoad(false, file.c_str(), 0, 0, 5);
  return music != 0 ? BASS_OK : BASS_ErrorGetCode();
}

// Every kind of file under the module's name gives its answer at once: a
// FIFO, a device or a socket is not opened for reading (which would wait for
// ever on a FIFO), and nothing over 64 MiB is read.
TEST_F(MusicComponent, EveryKindOfModuleFileIsAnsweredAtOnce) {
  const fs::path dir = FreshDir("dm-music-kinds");
  ::chmod(dir.c_str(), 0755);
  const std::vector<char> good = MakeXm({{0, 0, 55, 9}}, 8);
  const struct {
    const char* Kind;
    int32_t Error;
  } cases[] = {
      {"good", BASS_OK},
      {"missing", BASS_ERROR_FILEOPEN},
      {"dangling-link", BASS_ERROR_FILEOPEN},
      {"empty", BASS_ERROR_FILEFORM},
      {"garbage", BASS_ERROR_FILEFORM},
      {"truncated", BASS_ERROR_FILEFORM},
      {"at-the-limit", BASS_ERROR_FILEFORM},  // read whole, but zeros are no module
      {"over-the-limit", BASS_ERROR_NOTFILE},
      {"folder", BASS_ERROR_NOTFILE},
      {"fifo", BASS_ERROR_NOTFILE},
      {"device", BASS_ERROR_NOTFILE},
      {"socket", BASS_ERROR_NOTFILE},
      {"link-loop", BASS_ERROR_NOTFILE},
      {"unreadable", BASS_ERROR_NOTFILE},
  };
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
  for (const auto& c : cases) {
    const std::string kind = c.Kind;
    if (kind != "missing") MakeModuleFile(dir, kind, good);
    const bool asNobody = kind == "unreadable" && ::geteuid() == 0;
    auto load = std::async(std::launch::async, [&] { return LoadError(dir / kind, asNobody); });
    if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // A load that waits on the file cannot be called off: the whole test
      // program stops here.
      std::fprintf(stderr, "MusicComponent: loading a %s waited for ever\n", c.Kind);
      std::abort();
    }
    EXPECT_EQ(load.get(), c.Error) << kind;
  }
}

TEST(NoteOffsets, FollowEachFormatsNaming) {
  const struct {
    const char* Type;
    const char* Original;
    int32_t Offset;
  } cases[] = {{"xm", "", 12}, {"s3m", "", 12}, {"it", "", 0}, {"mptm", "", 0},
               {"mo3", "xm", 12}, {"mo3", "it", 0}, {"mo3", "", 12}, {"mod", "", 36}};
  for (const auto& c : cases) EXPECT_EQ(NoteOffsetForFormat(c.Type, c.Original), c.Offset) << c.Type << c.Original;
}

}  // namespace
