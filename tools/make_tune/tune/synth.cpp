// The show tune's instruments, synthesised here: drums from noise and swept
// sines, a filtered-saw bass, a detuned-saw pad, a pulse lead, a pluck, an
// FM bell, the snap that marks the beat, a dub chord stab, static noise and
// a crash. Each is made at a sample rate that suits its highest partials and
// kept as 8-bit samples where the ear does not miss the lower bits; long
// sounds are a short loop shaped by the instrument's envelope.
#include <algorithm>
#include <cmath>

#include "tools/make_tune/tune/tune.h"

namespace tune {
namespace {

constexpr double Pi = 3.14159265358979323846;

double Frequency(int note) { return 440.0 * std::pow(2.0, (note - Note(4, 9)) / 12.0); }

// Noise from a fixed generator: the tune is the same on every build.
class TNoise {
 public:
  explicit TNoise(uint32_t seed) : State(seed) {}
  double Next() {
    State = State * 1664525u + 1013904223u;
    return double(int32_t(State)) / 2147483648.0;
  }

 private:
  uint32_t State;
};

// An instrument under construction: its sample rate and the note at which
// the sample plays at its own pitch. The rate is rounded so that relative
// note and finetune (in the steps the player honours) give it exactly.
struct TVoice {
  double Rate = 0;
  TInstrument Ins;
  TVoice(const char* name, int baseNote, double wantedRate) {
    // Semitones above what C-4 plays at 8,363 Hz, in 1/64 steps.
    const double semis = 12.0 * std::log2(wantedRate / 8363.0) - (baseNote - Note(4, 0));
    const int k = int(std::lround(semis * 64.0));
    const int rel = (k + 32 >= 0) ? (k + 32) / 64 : -((-(k + 32) + 63) / 64);
    Ins.Name = name;
    Ins.RelativeNote = int8_t(rel);
    Ins.Finetune = int8_t(2 * (k - 64 * rel));
    Ins.EightBit = true;
    Rate = 8363.0 * std::pow(2.0, (k / 64.0 + (baseNote - Note(4, 0))) / 12.0);
  }
  size_t Frames(double seconds) const { return size_t(seconds * Rate); }
};

struct TOnePole {
  double A = 0, Y = 0;
  TOnePole(double cutoff, double rate) : A(1.0 - std::exp(-2.0 * Pi * cutoff / rate)) {}
  double Low(double x) { return Y += A * (x - Y); }
  double High(double x) { return x - Low(x); }
};

// A resonant filter (Chamberlin state variable).
struct TStateVariable {
  double Lowpass = 0, Band = 0;
  double Run(double x, double cutoff, double q, double rate) {
    const double f = 2.0 * std::sin(Pi * std::min(cutoff, rate / 6.0) / rate);
    Lowpass += f * Band;
    const double high = x - Lowpass - q * Band;
    Band += f * high;
    return Lowpass;
  }
};

double Saw(double phase) { return 2.0 * (phase - std::floor(phase)) - 1.0; }
double Square(double phase, double width = 0.5) { return (phase - std::floor(phase)) < width ? 1.0 : -1.0; }

void Store(TVoice& v, const std::vector<double>& x, double peak) {
  double m = 1e-9;
  for (double s : x) m = std::max(m, std::fabs(s));
  v.Ins.Sample.resize(x.size());
  for (size_t i = 0; i < x.size(); ++i) v.Ins.Sample[i] = int16_t(std::lround(x[i] / m * peak * 32767.0));
}

// Makes frames start to end loop without a seam: the sound just past end is
// crossfaded into the loop's first fade frames, then cut at end.
void SeamlessLoop(std::vector<double>& x, size_t start, size_t end, size_t fade) {
  for (size_t i = 0; i < fade; ++i) {
    const double w = double(i) / double(fade);
    x[start + i] = x[start + i] * w + x[end + i] * (1.0 - w);
  }
  x.resize(end);
}

// A short fade at the end of a one-shot sample, so it never stops on a click.
void FadeTail(std::vector<double>& x, size_t n) {
  n = std::min(n, x.size());
  for (size_t i = 0; i < n; ++i) x[x.size() - 1 - i] *= double(i) / double(n);
}

// seconds of samples; sample(t) gives the one at time t, in order.
template <typename F>
std::vector<double> Render(const TVoice& v, double seconds, F sample) {
  std::vector<double> x(v.Frames(seconds));
  for (size_t i = 0; i < x.size(); ++i) x[i] = sample(double(i) / v.Rate);
  return x;
}

TInstrument OneShot(TVoice v, std::vector<double> x, double peak) {
  FadeTail(x, v.Frames(0.01));
  Store(v, x, peak);
  return v.Ins;
}

// A looped sound whose loop holds whole cycles: loopCycles cycles of the
// base frequency fit the loop exactly, which moves the pitch by less than a
// cent. render(t, f) makes the sound at time t for that frequency; the loop
// is taken after lead seconds, when the sound has settled.
template <typename F>
TInstrument Looped(TVoice v, int baseNote, double lead, int loopCycles, double peak, F render) {
  const double f0 = Frequency(baseNote);
  const size_t loop = size_t(std::lround(loopCycles * v.Rate / f0));
  const double f = loopCycles * v.Rate / double(loop);
  const size_t start = v.Frames(lead);
  std::vector<double> x(start + 2 * loop);
  for (size_t i = 0; i < x.size(); ++i) x[i] = render(double(i) / v.Rate, f);
  // Take the second pass over the loop, where filters have settled, as the
  // loop itself, and join the lead-in to it.
  for (size_t i = 0; i < loop; ++i) x[start + i] = x[start + loop + i];
  x.resize(start + loop);
  Store(v, x, peak);
  v.Ins.LoopStart = uint32_t(start);
  v.Ins.LoopLength = uint32_t(loop);
  return v.Ins;
}

TInstrument Kick() {
  TVoice v("kick", Note(4, 0), 22050);
  double phase = 0;
  std::vector<double> x = Render(v, 0.36, [&](double t) {
    const double f = 47.0 + 115.0 * std::exp(-t * 30.0);
    phase += f / v.Rate;
    const double click = t < 0.003 ? (1.0 - t / 0.003) : 0.0;
    return std::tanh(1.8 * (std::sin(2 * Pi * phase) * std::exp(-t * 8.0) + 0.5 * click * std::sin(2 * Pi * 2500 * t)));
  });
  return OneShot(v, std::move(x), 1.0);
}

// Hats and crash: six square waves at inharmonic frequencies and noise,
// high-passed (the metallic ring of a drum machine's cymbals).
double Metal(double t, TNoise& noise) {
  static const double freqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double m = 0;
  for (double f : freqs) m += Square(f * 2.0 * t);
  return m / 6.0 + 0.6 * noise.Next();
}

TInstrument Hat(const char* name, double seconds, double decay, uint32_t seed, uint8_t pan) {
  TVoice v(name, Note(4, 0), 30000);
  TNoise noise(seed);
  TOnePole hp1(7000, v.Rate), hp2(7000, v.Rate);
  std::vector<double> x = Render(v, seconds, [&](double t) {
    return hp2.High(hp1.High(Metal(t, noise))) * std::exp(-t * decay) * std::min(1.0, t / 0.0005);
  });
  TInstrument ins = OneShot(v, std::move(x), 0.9);
  ins.Panning = pan;
  return ins;
}

TInstrument Crash() {
  TVoice v("crash", Note(4, 0), 28000);
  TNoise noise(21);
  TOnePole hp1(4500, v.Rate), hp2(4500, v.Rate), lp(12000, v.Rate);
  std::vector<double> x = Render(v, 0.47, [&](double t) {
    return lp.Low(hp2.High(hp1.High(Metal(t * 1.3, noise) + 0.5 * noise.Next()))) * (1.0 + 2.0 * std::exp(-t * 40.0));
  });
  // The steady last part loops; the envelope lets it ring and die away.
  const size_t end = v.Frames(0.45), loop = v.Frames(0.15);
  SeamlessLoop(x, end - loop, end, v.Frames(0.02));
  Store(v, x, 0.9);
  v.Ins.LoopStart = uint32_t(end - loop);
  v.Ins.LoopLength = uint32_t(loop);
  v.Ins.Envelope = {{0, 64}, {8, 40}, {40, 18}, {110, 5}, {160, 0}};
  v.Ins.Panning = 0x98;
  return v.Ins;
}

// The snap that marks the beat: a snare's tuned body, a clap's three quick
// bursts and noise, tuned so that G-4 plays it at its own pitch.
TInstrument Snap() {
  TVoice v("snap", Note(4, 7), 22050);
  TNoise noise(7);
  TOnePole hp(1200, v.Rate), lp(7000, v.Rate);
  double phase = 0;
  std::vector<double> x = Render(v, 0.3, [&](double t) {
    double env = std::exp(-t * 14.0);
    for (double start : {0.0, 0.009, 0.018})
      if (t >= start && t < start + 0.009) env = std::max(env, std::exp(-(t - start) * 120.0));
    phase += (185.0 + 60.0 * std::exp(-t * 50.0)) / v.Rate;
    const double body = 0.7 * std::sin(2 * Pi * phase) * std::exp(-t * 28.0);
    return lp.Low(hp.High(noise.Next())) * env + body;
  });
  TInstrument ins = OneShot(v, std::move(x), 0.95);
  ins.Panning = 124;
  return ins;
}

// The bass: a saw and a square an octave down through a resonant low-pass
// that closes after the attack; the closed sound loops while the note holds.
TInstrument Bass() {
  const int base = Note(2, 0);
  TVoice v("bass", base, 11025);
  TStateVariable filter;
  double phase = 0;
  TInstrument ins = Looped(v, base, 0.22, 8, 0.95, [&](double t, double f) {
    phase += f / v.Rate;
    const double osc = 0.65 * Saw(phase) + 0.35 * Square(phase * 0.5);
    const double k = std::max(0.0, 1.0 - t / 0.2);
    return std::tanh(1.5 * filter.Run(osc, 420.0 + 2400.0 * k * k * k, 0.5, v.Rate)) * std::min(1.0, t / 0.002);
  });
  ins.Envelope = {{0, 64}, {6, 52}, {20, 44}};
  ins.SustainPoint = 2;
  ins.Fadeout = 3000;
  return ins;
}

// The pad: seven detuned saws whose beating repeats with the one-second
// loop, softened by two low-passes.
TInstrument Pad() {
  const int base = Note(4, 0);
  TVoice v("pad", base, 16000);
  v.Ins.EightBit = false;
  const double detune[] = {-3, -2, -1, 0, 1, 2, 3};
  TOnePole lp1(1500, v.Rate), lp2(2800, v.Rate);
  const int cycles = int(std::lround(Frequency(base)));  // one second
  TInstrument ins = Looped(v, base, 0.0, cycles, 0.9, [&](double t, double f) {
    double s = 0;
    for (double d : detune) s += Saw((f + d * f / cycles) * t + 0.13 * d);
    return lp2.Low(lp1.Low(s / 7.0));
  });
  ins.Envelope = {{0, 0}, {18, 64}, {60, 50}};
  ins.SustainPoint = 2;
  ins.Fadeout = 300;
  return ins;
}

// The lead: two pulses a cent apart and a saw an octave up, looped.
TInstrument Lead() {
  const int base = Note(5, 0);
  TVoice v("lead", base, 22050);
  TOnePole lp(4200, v.Rate);
  const int cycles = int(std::lround(Frequency(base) / 4.0));  // a quarter second
  TInstrument ins = Looped(v, base, 0.0, cycles, 0.85, [&](double t, double f) {
    const double p = f * t;
    return lp.Low(0.5 * Square(p, 0.35) + 0.35 * Square(p * (cycles + 1.0) / cycles + 0.3) + 0.2 * Saw(2.0 * p));
  });
  ins.Envelope = {{0, 0}, {1, 64}, {16, 46}};
  ins.SustainPoint = 2;
  ins.Fadeout = 1600;
  ins.VibratoDepth = 2, ins.VibratoRate = 9, ins.VibratoSweep = 60;
  ins.Panning = 0x58;
  return ins;
}

TInstrument Pluck() {
  const int base = Note(5, 0);
  TVoice v("pluck", base, 22050);
  TStateVariable filter;
  double phase = 0;
  std::vector<double> x = Render(v, 0.32, [&](double t) {
    phase += Frequency(base) / v.Rate;
    const double osc = Square(phase) * 0.6 + Saw(phase * 1.004) * 0.4;
    return filter.Run(osc, 800.0 + 5200.0 * std::exp(-t * 20.0), 0.6, v.Rate) * std::exp(-t * 8.0);
  });
  TInstrument ins = OneShot(v, std::move(x), 0.85);
  ins.Panning = 0x28;
  return ins;
}

// A bell: frequency modulation at 3.5 times the carrier, its brightness
// falling over the attack; the settled tone loops and the envelope lets it
// ring for seconds.
TInstrument Bell() {
  const int base = Note(5, 0);
  TVoice v("bell", base, 22050);
  v.Ins.EightBit = false;
  TInstrument ins = Looped(v, base, 0.12, 40, 0.9, [&](double t, double f) {
    const double index = 0.35 + 2.4 * std::exp(-std::min(t, 0.12) * 28.0);
    return std::sin(2 * Pi * f * t + index * std::sin(2 * Pi * 3.5 * f * t)) * std::min(1.0, t / 0.001);
  });
  ins.Envelope = {{0, 64}, {10, 40}, {50, 20}, {140, 6}, {220, 0}};
  ins.Panning = 0xA8;
  return ins;
}

// The dub chord: root, fifth, octave and ninth of filtered saws, whose
// filter closes quickly; D-4 plays it on D.
TInstrument Stab() {
  const int base = Note(4, 2);
  TVoice v("stab", base, 16000);
  TStateVariable filter;
  const double f = Frequency(base);
  const double ratios[4] = {1.0, 1.4983, 2.0, 2.2449};
  std::vector<double> x = Render(v, 0.42, [&](double t) {
    double s = 0;
    for (double r : ratios) s += Saw(f * r * t * 1.0005) + Saw(f * r * t * 0.9995 + 0.4);
    return filter.Run(s / 8.0, 300.0 + 3200.0 * std::exp(-t * 16.0), 0.9, v.Rate) * std::exp(-t * 6.0);
  });
  TInstrument ins = OneShot(v, std::move(x), 0.9);
  return ins;
}

// Static: soft rushing noise with sparse crackles, looped; played low it is
// dull, slid upwards it rises.
TInstrument Static() {
  TVoice v("static", Note(4, 0), 22050);
  TNoise noise(1234), crackle(77);
  TOnePole lp(5000, v.Rate), hp(150, v.Rate);
  std::vector<double> x = Render(v, 0.7, [&](double) {
    double c = 0;
    if (crackle.Next() > 0.9975) c = 3.0 * crackle.Next();
    return hp.High(lp.Low(noise.Next()) + c);
  });
  SeamlessLoop(x, 0, v.Frames(0.65), v.Frames(0.05));
  Store(v, x, 0.8);
  v.Ins.LoopLength = uint32_t(x.size());
  v.Ins.Envelope = {{0, 64}, {2, 64}};
  v.Ins.SustainPoint = 1;
  v.Ins.Fadeout = 800;
  return v.Ins;
}

}  // namespace

std::vector<TInstrument> MakeInstruments() {
  std::vector<TInstrument> list(12);
  list[InsKick - 1] = Kick();
  list[InsHat - 1] = Hat("hat", 0.06, 60.0, 3, 0xD0);
  list[InsOpenHat - 1] = Hat("open hat", 0.32, 9.0, 5, 0xC0);
  list[InsBass - 1] = Bass();
  list[InsPad - 1] = Pad();
  list[InsLead - 1] = Lead();
  list[InsPluck - 1] = Pluck();
  list[InsBell - 1] = Bell();
  list[InsSnap - 1] = Snap();
  list[InsStatic - 1] = Static();
  list[InsCrash - 1] = Crash();
  list[InsStab - 1] = Stab();
  return list;
}

}  // namespace tune
