/*
 * Turns the capture tool's command line into TRunnerOptions in a single pass, checking each value
 * as it is met, and the first error ends parsing with a message in error and a false result.
 * --help or -h stops at once with help set and a true result, skipping every later check. -- hands
 * all the arguments after it, unread, to the show. After the loop, CheckVideoOptions rejects
 * combinations that need --video or conflict with it.
 */
#include <charconv>
#include <set>

#include "tools/capture/runner.h"
#include "tools/capture/video.h"

const char* const RunnerUsage =
    "usage: driftmosaic-capture [options] [-- show options]\n"
    "  --frames N        stop after N ticks (default: run to the end of the show)\n"
    "  --seed N          seed every reset with N instead of the time of day\n"
    "  --frame-ms LIST   comma-separated virtual work per tick in ms; the last repeats (default 0);\n"
    "                    at most a minute of music plays between two ticks\n"
    "  --clock-start MS  virtual millisecond count when the timer starts (default 0)\n"
    "  --layout 565|555  pixel layout of the headless display (default 565)\n"
    "  --png DIR         write presented frames as DIR/frame-NNNNN.png\n"
    "  --png-every K     only every K-th tick (default 1)\n"
    "  --trace           one line of state per tick on stdout\n"
    "  --wav FILE        write the run's audio (16-bit stereo, 44100 Hz)\n"
    "  --video FILE      make a video with ffmpeg: 25 pictures a second, one a tick,\n"
    "                    and the music; Matroska with FFV1 pictures and FLAC sound\n"
    "                    (lossless; no sound stream under -nosound)\n"
    "  --scale K         video pictures K times as wide and high, 1 to 8 (default 1)\n"
    "  --help            this text\n";

namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  // from_chars must consume the whole text, so empty text, a sign on an unsigned type, a leading
  // space, trailing characters ("12x") or a value too large for T ("4294967296" for uint32_t) all
  // give false.
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// A video has one picture per 40 ms tick, so the ticks keep the default work.
bool CheckVideoOptions(const TRunnerOptions& o, std::string& error) {
  // The comma expression sets the message and returns false in one statement; --scale without
  // --video is an error rather than being ignored.
  if (o.VideoPath.empty() && o.ScaleGiven) return error = "--scale applies to --video only", false;
  // Refused even when the list matches the default, because FrameMsGiven records that the option
  // appeared, not what its value was.
  if (!o.VideoPath.empty() && o.FrameMsGiven)
    return error = "--video takes one tick per 40 ms; --frame-ms cannot be combined with it", false;
  return true;
}

}  // namespace

bool ParseRunnerArgs(const std::vector<std::string>& args, TRunnerOptions& options, std::string& error,
                     bool& help) {
  // Cleared first, so a true result with help false means the options were filled in and checked.
  help = false;
  // Options with a value, once each: a second --video would otherwise drop
  // the first file unasked, a second --seed the first seed.
  std::set<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // Everything after -- goes to the show, even words that look like options here; the loop
      // ends, but the video check below still runs.
      options.ShowArgs.assign(args.begin() + long(i) + 1, args.end());
      break;
    }
    // Returns before CheckVideoOptions, so help wins over a bad combination given earlier on the
    // line.
    if (a == "--help" || a == "-h") {
      help = true;
      return true;
    }
    // --trace takes no value and is never added to given, so repeating it is allowed.
    if (a == "--trace") {
      options.Trace = true;
      continue;
    }
    auto value = [&](std::string& out) {
      // A missing value is reported before a repeat, and the next argument is taken as it is, even
      // one that starts with dashes: in --png --trace, --trace becomes the folder.
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      if (!given.insert(a).second) {
        error = a + " is given twice";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // The value as a whole number within least .. most; otherwise message.
    auto number = [&](auto& n, const std::string& message, uint64_t least = 0, uint64_t most = UINT64_MAX) {
      // The type of n sets the range that from_chars accepts, and least and most narrow it
      // further, as for --png-every and --scale.
      if (!value(v)) return false;
      if (ParseNumber(v, n) && n >= least && n <= most) return true;
      error = message;
      return false;
    };
    if (a == "--frames") {
      uint64_t n;
      if (!number(n, "--frames needs a whole number")) return false;
      options.Frames = n;
    } else if (a == "--seed") {
      uint32_t n;
      if (!number(n, "--seed needs a number from 0 to 4294967295")) return false;
      options.Seed = n;
    } else if (a == "--frame-ms") {
      if (!value(v)) return false;
      // Drops whatever the list held, so only the given numbers remain; given already stops a
      // second --frame-ms.
      options.FrameMs.clear();
      options.FrameMsGiven = true;
      size_t start = 0;
      while (true) {
        const size_t comma = v.find(',', start);
        uint32_t n;
        // With no comma left, comma - start wraps to a huge count that substr clamps to the rest
        // of the text. An empty piece, as in "10,,20" or a trailing comma, fails ParseNumber;
        // "0,40,15" gives 0, 40 and 15.
        if (!ParseNumber(v.substr(start, comma - start), n)) {
          error = "--frame-ms needs comma-separated whole numbers of milliseconds";
          return false;
        }
        options.FrameMs.push_back(n);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--clock-start") {
      uint32_t n;
      if (!number(n, "--clock-start needs a number from 0 to 4294967295")) return false;
      options.ClockStart = n;
    } else if (a == "--layout") {
      if (!value(v)) return false;
      if (v == "565") options.Layout555 = false;
      else if (v == "555") options.Layout555 = true;
      else return error = "--layout takes 565 or 555", false;
    } else if (a == "--png") {
      if (!value(v)) return false;
      // An empty argument passes the value check, so it is refused here.
      if (v.empty()) return error = "--png needs a folder name", false;
      options.PngDir = v;
    } else if (a == "--png-every") {
      uint32_t n;
      if (!number(n, "--png-every needs a whole number of at least 1", 1)) return false;
      options.PngEvery = n;
    } else if (a == "--wav") {
      if (!value(v)) return false;
      if (v.empty()) return error = "--wav needs a file name", false;
      options.WavPath = v;
    } else if (a == "--video") {
      if (!value(v)) return false;
      if (v.empty()) return error = "--video needs a file name", false;
      options.VideoPath = v;
    } else if (a == "--scale") {
      uint32_t n;
      // Both ends are inclusive: 1 and MaxVideoScale pass, while 0 and MaxVideoScale + 1 fail.
      if (!number(n, "--scale needs a whole number from 1 to " + std::to_string(MaxVideoScale), 1, MaxVideoScale))
        return false;
      options.Scale = n;
      // Records that the option appeared, which CheckVideoOptions tests even when the value equals
      // the default.
      options.ScaleGiven = true;
    } else {
      // Anything else is refused, including a plain word that does not come after --.
      error = "unknown option " + a + " (see --help)";
      return false;
    }
  }
  return CheckVideoOptions(options, error);
}
