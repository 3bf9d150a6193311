// The music component: the calls the show makes to play its module, on
// libopenmpt for decoding and an audio output supplied by the platform.
//
// The component's own choices:
// - BASS_GetVersion reports 0x00080000.
// - BASS_Init: device -1 (or 1) opens the system output registered by the
//   platform (see music/audio_output.h); device 0 opens no output and the
//   music is pulled with MusicDecode. A second BASS_Init without BASS_Free
//   succeeds and starts clean: whatever was loaded and playing is stopped and
//   released first, so one copy of the music plays after a restart.
// - BASS_MusicLoad opens the file by the name given, adding no directory;
//   flag 4 loops the music at its end. It returns 0 for a file that is
//   missing, not a regular file (a FIFO, device, socket or folder), a link
//   loop, unreadable, larger than 64 MiB or not a module libopenmpt accepts;
//   BASS_ErrorGetCode then tells which. It never waits on the file.
// - BASS_ChannelSetSync type 1, "instrument played": the low word of param is
//   the instrument (1 = the first), the high word the note (0 = C-0, 12 per
//   octave, as the module's own format names its notes; 0xFFFF = any note).
//   The callback runs once per row that starts such a note, when the row's
//   first sample is heard: on the component's own thread (with an output;
//   a build without threads delivers from the platform's loop instead, see
//   DeliverHeardSyncs in music/audio_output.h) or inside MusicDecode
//   (without an output).
// - Failures are results: nothing is thrown and nothing is written to stderr.
//   BASS_ErrorGetCode gives the cause of the last call's failure on the
//   calling thread.
#pragma once
#include <cstddef>
#include <cstdint>

using HMUSIC = uint32_t;
using HSYNC = uint32_t;
using SYNCPROC = void (*)(uint32_t handle, uint32_t channel, uint32_t data, void* user);

constexpr uint32_t BASS_SYNC_MUSICINST = 1;
constexpr uint32_t BASS_MUSIC_LOOP = 4;

// BASS_ErrorGetCode's codes.
constexpr int32_t BASS_OK = 0;
constexpr int32_t BASS_ERROR_MEM = 1;        // no memory for the module
constexpr int32_t BASS_ERROR_FILEOPEN = 2;   // no file of that name
constexpr int32_t BASS_ERROR_HANDLE = 5;     // no such music
constexpr int32_t BASS_ERROR_INIT = 8;       // not initialised
constexpr int32_t BASS_ERROR_ILLPARAM = 20;  // an argument out of range
constexpr int32_t BASS_ERROR_DEVICE = 23;    // no such device, or it cannot be opened
constexpr int32_t BASS_ERROR_NOTFILE = 27;   // there, but not a regular file that can be read whole
constexpr int32_t BASS_ERROR_FILEFORM = 41;  // not a module libopenmpt accepts

uint32_t BASS_GetVersion();
bool BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window);
HMUSIC BASS_MusicLoad(bool mem, const char* file, uint32_t offset, uint32_t length, uint32_t flags);
HSYNC BASS_ChannelSetSync(uint32_t handle, uint32_t type, uint32_t param, SYNCPROC proc, void* user);
bool BASS_Start();
// pos: low word the order, high word the row. flags -1 keeps the load flags.
bool BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int32_t flags, int32_t reset);
// False when nothing was initialised; harmless in every state.
bool BASS_Free();
// Why the last call on this thread failed (BASS_OK after a success).
int32_t BASS_ErrorGetCode();

// Without an output (device 0): renders the next frames of everything that
// plays (interleaved stereo, 16-bit) and runs the callbacks of the syncs whose
// rows begin in them, before it returns. Returns the frames written: frames,
// or 0 when the component is not initialised without an output.
size_t MusicDecode(int16_t* stereo, size_t frames);
