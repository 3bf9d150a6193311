// The show's own tune: an original XM composed as a score in text (see
// score.h for the notation) with synthesised instruments. The song data is
// public so that tests can work out where the beat and the sections fall
// without playing the module.
#pragma once
#include "tools/make_tune/tune/score.h"
#include "tools/make_tune/tune/xm.h"

namespace tune {

enum EInstrument : uint8_t {
  InsKick = 1,
  InsHat,
  InsOpenHat,
  InsBass,
  InsPad,
  InsLead,
  InsPluck,
  InsBell,
  InsSnap,
  InsStatic,
  InsCrash,
  InsStab,
};

// The beat: instrument 9, the snap, struck at G-4 (FastTracker naming).
constexpr uint8_t BeatInstrument = InsSnap;
constexpr uint8_t BeatNote = Note(4, 7);

// The song with its patterns, sections and synthesised instruments.
TSong ComposeTune();
// Only the instruments (the slow part of ComposeTune).
std::vector<TInstrument> MakeInstruments();

}  // namespace tune
