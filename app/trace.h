// One line of the show's trace: the state a tick leaves behind, in a fixed
// text form that every platform prints alike (the headless runner and the
// browser), so that two runs can be compared line by line.
#pragma once
#include <cstddef>
#include <cstdint>

class TForm1;

// Room for the longest trace line, its newline and the terminating NUL.
constexpr size_t TraceLineSize = 320;

// Writes "frame= scene= step= seed= beat= syncs= c1= c3= c5= c7= flash=
// hash=" and a newline into out: the tick's number, the scene and step it
// began with, the generator, beat and sync count after it, the scene clocks
// in shortest round-trip form and the frame's hash in 16 hex digits.
// Returns the length written (without the NUL). Allocates nothing.
size_t FormatTraceLine(char (&out)[TraceLineSize], uint64_t frame, unsigned scene, double step, const TForm1& form,
                       uint64_t hash);

// The shortest decimal text that reads back as exactly v, in fixed or
// scientific notation, whichever is shorter (fixed on a tie): the form of
// std::to_chars(first, last, v). Writes at most 32 characters and a NUL into
// out and returns the length.
size_t FormatShortest(char (&out)[32], double v);

// The same text, made without std::to_chars for libraries that lack its
// floating-point form (FormatShortest uses it where there is none).
size_t FormatShortestPortable(char (&out)[32], double v);
