// The sync delivery thread: the only thread and condition variable of the
// music component.
#include "music/audio_output.h"
#include "music/sync_delivery.h"

#ifdef DM_MUSIC_NO_THREADS

bool StartSyncDelivery(IAudioOutput&, uint32_t) { return true; }
void StopSyncDelivery() {}
void WakeSyncDelivery() {}
uint64_t SyncDeliveryWakes() { return 0; }

#else

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// While the output's clock stands still with a sync waiting (a paused or
// stalled output), the thread looks again after 5 ms, then ever more rarely,
// at most every 200 ms.
constexpr milliseconds FirstStallWait{5};
constexpr milliseconds LongestStallWait{200};

struct TDeliveryThread {
  std::mutex Lock;  // Stop and Generation
  std::condition_variable Woken;
  bool Stop = false;
  uint64_t Generation = 0;  // raised by every wake-up call
  std::thread Thread;
  IAudioOutput* Output = nullptr;
  uint32_t Rate = 44100;
  std::atomic<uint64_t> Wakes{0};
};

// Never destroyed: the thread may still be stopped from an exit handler.
TDeliveryThread& Delivery() {
  static TDeliveryThread* delivery = new TDeliveryThread();
  return *delivery;
}

// The time the output takes to play frames, rounded up to a microsecond
// (at most an hour: a sync is never queued further ahead than a buffer).
microseconds PlayTime(uint64_t frames, uint32_t rate) {
  const uint64_t r = rate == 0 ? 1 : rate;
  const uint64_t hour = 3600u * r;
  const uint64_t f = std::min(frames, hour);
  return microseconds(int64_t(f / r * 1000000u + ((f % r) * 1000000u + r - 1) / r));
}

void Run(TDeliveryThread& t) {
  uint64_t lastHeard = UINT64_MAX;
  microseconds stalled{0};
  std::unique_lock<std::mutex> lock(t.Lock);
  while (!t.Stop) {
    const uint64_t seen = t.Generation;
    ++t.Wakes;
    lock.unlock();
    // Callbacks run here, with no lock of ours held.
    const uint64_t heard = t.Output->PlayedFrames();
    const uint64_t due = DeliverHeardSyncs(heard);
    lock.lock();
    const auto wokenEarly = [&] { return t.Stop || t.Generation != seen; };
    if (due == NoSyncDue) {
      // Nothing queued: sleep until a sync is.
      t.Woken.wait(lock, wokenEarly);
      lastHeard = UINT64_MAX;
      stalled = microseconds(0);
      continue;
    }
    microseconds wait = PlayTime(due - heard, t.Rate);
    if (heard == lastHeard) {
      stalled = stalled.count() == 0 ? microseconds(FirstStallWait) : std::min(2 * stalled, microseconds(LongestStallWait));
      wait = std::max(wait, stalled);
    } else {
      stalled = microseconds(0);
    }
    lastHeard = heard;
    t.Woken.wait_until(lock, std::chrono::steady_clock::now() + wait, wokenEarly);
  }
}

}  // namespace

bool StartSyncDelivery(IAudioOutput& output, uint32_t rate) {
  TDeliveryThread& t = Delivery();
  StopSyncDelivery();
  {
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Stop = false;
  }
  t.Output = &output;
  t.Rate = rate;
  try {
    t.Thread = std::thread(Run, std::ref(t));
  } catch (...) {
    return false;
  }
  return true;
}

void StopSyncDelivery() {
  TDeliveryThread& t = Delivery();
  {
    std::lock_guard<std::mutex> lock(t.Lock);
    t.Stop = true;
  }
  t.Woken.notify_all();
  if (t.Thread.joinable()) t.Thread.join();
  t.Output = nullptr;
}

void WakeSyncDelivery() {
  TDeliveryThread& t = Delivery();
  {
    std::lock_guard<std::mutex> lock(t.Lock);
    ++t.Generation;
  }
  t.Woken.notify_all();
}

uint64_t SyncDeliveryWakes() { return Delivery().Wakes.load(); }

#endif
