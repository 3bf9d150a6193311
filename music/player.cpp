#include "music/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <string>

namespace {

constexpr size_t MaxBlock = 256;
constexpr uint8_t FirstNote = 1;   // libopenmpt: C-0 of its scale
constexpr uint8_t LastNote = 120;  // B-9; above are note-off, cut and fade

}  // namespace

int32_t NoteOffsetForFormat(const char* type, const char* originalType) {
  std::string t = type;
  // A module packed as MO3 keeps the naming of the format it was made from.
  if (t == "mo3" && originalType != nullptr && *originalType != '\0') t = originalType;
  if (t == "it" || t == "mptm") return 0;
  // ProTracker names the lowest octave C-1 at libopenmpt's 49.
  if (t == "mod") return 36;
  // FastTracker, Scream Tracker and the rest: libopenmpt reads one octave up.
  return 12;
}

std::unique_ptr<TModulePlayer> TModulePlayer::Load(std::vector<char> bytes, HMUSIC handle, uint32_t flags,
                                                   uint32_t rate) {
  std::unique_ptr<TModulePlayer> player(new TModulePlayer());
  try {
    player->Bytes = std::make_shared<const std::vector<char>>(std::move(bytes));
  } catch (...) {
    return nullptr;
  }
  player->MusicHandle = handle;
  player->PlayFlags = flags;
  player->Rate = rate;
  player->Decoder = player->BuildDecoder(flags);
  if (!player->Decoder) return nullptr;
  try {
    const std::string type = player->Module().get_metadata("type");
    const std::string original = player->Module().get_metadata("originaltype");
    player->NoteOffset = NoteOffsetForFormat(type.c_str(), original.c_str());
    player->LastInstrument.assign(size_t(std::max(0, player->Module().get_num_channels())), 0);
  } catch (...) {
    return nullptr;
  }
  return player;
}

TDecoder::TDecoder() : Log(&Discard) {}
TDecoder::~TDecoder() = default;

TModulePlayer::~TModulePlayer() = default;

std::unique_ptr<TDecoder> TModulePlayer::BuildDecoder(uint32_t flags) const {
  if (BuildObserver != nullptr) BuildObserver();
  try {
    auto decoder = std::make_unique<TDecoder>();
    decoder->Module = std::make_unique<openmpt::module>(*Bytes, decoder->Log);
    // No dither: the same module renders the same samples on every run.
    decoder->Module->ctl_set_integer("dither", 0);
    decoder->DurationSeconds = decoder->Module->get_duration_seconds();
    ApplyFlags(*decoder->Module, flags);
    return decoder;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<TDecoder> TModulePlayer::FreshDecoder(int32_t order, int32_t row, uint32_t flags) const {
  std::unique_ptr<TDecoder> decoder = BuildDecoder(flags);
  if (!decoder) return nullptr;
  try {
    decoder->StartSeconds = decoder->Module->set_position_order_row(order, row);
  } catch (...) {
    return nullptr;
  }
  return decoder;
}

void TModulePlayer::SetFlags(uint32_t flags) {
  PlayFlags = flags;
  ApplyFlags(Module(), flags);
}

void TModulePlayer::ApplyFlags(openmpt::module& module, uint32_t flags) {
  try {
    module.set_repeat_count((flags & BASS_MUSIC_LOOP) ? -1 : 0);
  } catch (...) {
  }
}

bool TModulePlayer::Play(int32_t order, int32_t row, std::unique_ptr<TDecoder>& fresh) {
  double start = 0.0;
  if (fresh) {
    std::swap(Decoder, fresh);
    start = Decoder->StartSeconds;
    std::fill(LastInstrument.begin(), LastInstrument.end(), 0);
  } else {
    try {
      start = Module().set_position_order_row(order, row);
    } catch (...) {
      return IsPlaying = false;
    }
  }
  EndFrame = UINT64_MAX;
  if (!(PlayFlags & BASS_MUSIC_LOOP)) {
    const double left = Decoder->DurationSeconds - start;
    EndFrame = left > 0 ? uint64_t(std::llround(left * double(Rate))) : 0;
  }
  LastOrder = -1;
  LastRow = -1;
  Rendered = 0;
  NextRowStart = 0;
  return IsPlaying = true;
}

void TModulePlayer::Render(int16_t* out, size_t frames, uint64_t outFrame, ISyncSink& sink) {
  size_t done = 0;
  while (done < frames && IsPlaying) {
    size_t want = std::min(MaxBlock, frames - done);
    if (NextRowStart > Rendered && NextRowStart - Rendered < want) want = size_t(NextRowStart - Rendered);
    size_t got = 0;
    try {
      got = Module().read_interleaved_stereo(int32_t(Rate), want, out + 2 * done);
    } catch (...) {
      got = 0;
    }
    // A song played once renders a short tail past its end, reporting a
    // false row 0 there: rows are followed only up to the song's end.
    // A read may come back short; only an empty one ends the song.
    if (got == 0) {
      IsPlaying = false;
      break;
    }
    if (Rendered < EndFrame) OnRowSeen(outFrame + done, sink);
    Rendered += got;
    done += got;
  }
  if (done < frames) std::memset(out + 2 * done, 0, (frames - done) * 2 * sizeof(int16_t));
}

void TModulePlayer::OnRowSeen(uint64_t blockFrame, ISyncSink& sink) {
  int32_t order = 0, row = 0, pattern = 0;
  try {
    order = Module().get_current_order();
    row = Module().get_current_row();
    pattern = Module().get_current_pattern();
  } catch (...) {
    return;
  }
  if (order == LastOrder && row == LastRow) return;
  LastOrder = order;
  LastRow = row;
  // The row began in the block just rendered; the block was cut where the
  // row was due, so at steady tempo its first frame is the block's first.
  NextRowStart = Rendered + FramesPerRow();
  FollowInstruments(pattern, row);
  for (const TSyncSpec& sync : Syncs)
    if (RowMatches(sync, pattern, row)) sink.Post(TSyncEvent{blockFrame, MusicHandle, sync});
}

uint64_t TModulePlayer::FramesPerRow() const {
  int32_t speed = 0, tempo = 0;
  try {
    speed = Module().get_current_speed();
    tempo = Module().get_current_tempo();
  } catch (...) {
    return 0;
  }
  if (speed <= 0 || tempo <= 0) return 0;
  // A tick lasts 2.5 / tempo seconds.
  const uint64_t tick = (uint64_t(Rate) * 5 + uint64_t(tempo)) / (2 * uint64_t(tempo));
  return tick * uint64_t(speed);
}

void TModulePlayer::FollowInstruments(int32_t pattern, int32_t row) {
  for (size_t ch = 0; ch < LastInstrument.size(); ++ch) {
    uint8_t instrument = 0;
    try {
      instrument = Module().get_pattern_row_channel_command(pattern, row, int32_t(ch), openmpt::module::command_instrument);
    } catch (...) {
    }
    if (instrument != 0) LastInstrument[ch] = instrument;
  }
}

bool TModulePlayer::RowMatches(const TSyncSpec& sync, int32_t pattern, int32_t row) const {
  for (size_t ch = 0; ch < LastInstrument.size(); ++ch) {
    uint8_t note = 0;
    try {
      note = Module().get_pattern_row_channel_command(pattern, row, int32_t(ch), openmpt::module::command_note);
    } catch (...) {
    }
    if (note < FirstNote || note > LastNote) continue;
    // A note without an instrument number plays the channel's last one.
    if (LastInstrument[ch] != sync.Instrument) continue;
    const int32_t named = int32_t(note) - FirstNote - NoteOffset;
    if (sync.Note == 0xFFFF || named == int32_t(sync.Note)) return true;
  }
  return false;
}
