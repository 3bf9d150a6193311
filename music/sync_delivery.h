// The thread that hands the queued syncs to their callbacks when their rows
// are heard. It sleeps until the next sync is due by the output's clock, and
// is woken early only when a sync is queued where none waited.
//
// A build without threads defines DM_MUSIC_NO_THREADS: these calls then do
// nothing, and the platform delivers the syncs itself by calling
// DeliverHeardSyncs (music/audio_output.h) from its own loop.
#pragma once
#include <cstdint>

class IAudioOutput;

// Starts the thread for the output, which plays at rate frames a second.
// False when no thread could be started.
bool StartSyncDelivery(IAudioOutput& output, uint32_t rate);
// Stops the thread and waits for it; harmless when none runs.
void StopSyncDelivery();
// A sync was queued where none waited: the thread reckons its next wake.
// Cheap; called from the output's thread.
void WakeSyncDelivery();
// How many times the thread has looked for due syncs since the program
// started (for tests).
uint64_t SyncDeliveryWakes();
