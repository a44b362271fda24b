// gen_index: writes a synthetic archive index for the benchmarks.
//
// The index looks like the real thing: directories come in runs of a few to
// a few hundred lines, file names are 8.3 names in capitals (a few in small
// letters), descriptions are a few words, numbers are plausible lengths,
// type codes 7 (ASCII) or 8 (binary) and YYMMDD dates. Output depends only
// on the line count and the seed (a splitmix64 stream, no library random
// engine), so every machine generates the same bytes.
//
//   gen_index 3 1  ->
//   "PD1:","MSDOS/ARCHIVERS/","QX4.ZIP",2,51837,8,890412,"Fast archive tool"
//   ... (two more lines)
//
// Usage: gen_index LINES [SEED] > index.idx
// Not covered by tests: the benchmark script checks the listing varlok makes
// of its output against the awk listing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace varlok::bench {
namespace {

// Holds one 64-bit state that each draw moves on, so the values depend on the seed and on how many
// draws came before. An added, dropped or moved draw changes what the code after it receives, and
// with it the rest of the generated index.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves by a fixed odd step, wrapping at 2^64, and the mixing works on the copy z
  // without being fed back. The step comes before the mixing, so a seed of 0 gives usable values
  // too.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough in [0, n) for n far below 2^32.
  unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 32) % n); }
  // N is deduced from the array, so a table can grow or shrink without a count to update. Each
  // slot has the same weight: an entry listed twice is picked about twice as often.
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<unsigned>(N))];
  }

 private:
  std::uint64_t state_;
};

constexpr const char* kPrefixes[] = {"PD1:", "PD2:", "PD3:", "SIMTEL:", "ARC9:"};
// "MSDOS/" fills three of the six slots, so about half the directories start with it.
constexpr const char* kSystems[] = {"MSDOS/", "CPM/", "MSDOS/", "MAC/", "MSDOS/", "AMIGA/"};
constexpr const char* kTopics[] = {
    "ARCHIVERS/", "EDITORS/",  "GAMES/",    "GRAPHICS/", "UTIL/",     "COMM/",    "DISKUTIL/",
    "PRINTER/",   "LANGUAGE/", "BASIC/",    "TURBO-C/",  "SOUND/",    "SCREEN/",  "DATABASE/",
    "FILEUTIL/",  "TEXTUTIL/", "ASSEMBLY/", "MODEM/",    "HAMRADIO/", "EDUCATN/", "STARTER/"};
// The three empty entries leave about three directories in seven without a third level.
constexpr const char* kSubtopics[] = {"", "", "", "OLD/", "SOURCE/", "DOCS/", "V2/"};
// The last entry is empty and stands for a name with no extension, which write_file_name tests for
// before it adds the dot.
constexpr const char* kExtensions[] = {"EXE", "COM", "ZIP", "DOC", "TXT", "ARC", "LZH", "C",
                                       "H",   "ASM", "BAS", "PAS", "LBR", "EXE", "ZIP", "COM",
                                       "DOC", "BAT", "SQ",  "DAT", "OBJ", "LIB", "ZOO", ""};
constexpr const char* kStems[] = {"PK",  "ARC", "UN",  "LH", "TC",   "QB", "ED",   "MAZE",
                                  "CHK", "DSK", "FNT", "VU", "KERM", "XM", "TERM", "SORT"};
constexpr const char* kWords[] = {"Fast",
                                  "archive",
                                  "utility",
                                  "for",
                                  "the",
                                  "IBM",
                                  "PC",
                                  "with",
                                  "source",
                                  "code",
                                  "in",
                                  "C",
                                  "and",
                                  "Pascal",
                                  "game",
                                  "of",
                                  "adventure",
                                  "text",
                                  "editor",
                                  "small",
                                  "memory",
                                  "resident",
                                  "disk",
                                  "cache",
                                  "printer",
                                  "driver",
                                  "Epson",
                                  "modem",
                                  "terminal",
                                  "program",
                                  "XMODEM",
                                  "Kermit",
                                  "version",
                                  "2.0",
                                  "1.1",
                                  "update",
                                  "fix",
                                  "docs",
                                  "manual",
                                  "tutorial",
                                  "BASIC",
                                  "compiler",
                                  "library",
                                  "routines",
                                  "graphics",
                                  "EGA",
                                  "CGA",
                                  "VGA",
                                  "screen",
                                  "saver",
                                  "clock",
                                  "calendar",
                                  "database",
                                  "sorting",
                                  "files",
                                  "lines",
                                  "words",
                                  "count",
                                  "PKZIP",
                                  "Zip",
                                  "self-extracting",
                                  "LHarc",
                                  "shareware",
                                  "public",
                                  "domain",
                                  "demo",
                                  "music",
                                  "sound",
                                  "blaster",
                                  "chess",
                                  "maze",
                                  "patch",
                                  "viewer",
                                  "GIF",
                                  "PCX",
                                  "converter",
                                  "menu",
                                  "shell",
                                  "DOS",
                                  "batch",
                                  "tools",
                                  "hard",
                                  "floppy",
                                  "format",
                                  "backup",
                                  "restore",
                                  "virus",
                                  "scanner",
                                  "checker",
                                  "TSR",
                                  "hotkey",
                                  "keyboard",
                                  "mouse",
                                  "joystick",
                                  "clone"};
constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// Gathers output in one large block and hands it to stdout when the next piece would not fit. Each
// writing method calls room for its full length before it copies, which is what keeps used_ within
// the buffer.
class Writer {
 public:
  ~Writer() { flush(); }
  // The string has to fit an empty buffer, as room flushes at most once and doesn't split a piece.
  // The strings passed here are far shorter than that.
  void text(const char* s) {
    const std::size_t n = std::strlen(s);
    room(n);
    std::memcpy(buffer_ + used_, s, n);
    used_ += n;
  }
  void put(char c) {
    room(1);
    buffer_[used_++] = c;
  }
  void number(unsigned long value) {
    // The largest 64-bit value has 20 digits, so 24 bytes hold it with its terminator.
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%lu", value);
    room(static_cast<std::size_t>(n));
    std::memcpy(buffer_ + used_, digits, static_cast<std::size_t>(n));
    used_ += static_cast<std::size_t>(n);
  }
  // A short write ends the program with status 1, so a cut-off index is not reported as success.
  // The bytes may still sit in stdio's own buffer afterwards.
  void flush() {
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, stdout) != used_) std::exit(1);
    used_ = 0;
  }

 private:
  void room(std::size_t n) {
    // used_ never exceeds the buffer size, so this unsigned subtraction cannot wrap.
    if (sizeof buffer_ - used_ < n) flush();
  }
  std::size_t used_ = 0;
  char buffer_[1 << 20];
};

// At namespace scope the 1 MiB buffer lies in static storage, not on the stack.
Writer out;

// The longest result is 8 characters, a dot and 3 more, 13 bytes with the terminator, which fits
// name.
void write_file_name(Random& random) {
  char name[16];
  std::size_t n = 0;
  if (random.below(3) == 0) {
    for (const char* s = random.pick(kStems); *s != '\0'; ++s) name[n++] = *s;
  }
  // The length is a target for the filling loop and does not cut a stem: "KERM" with a length of 2
  // stays "KERM", and with 6 it gains two random characters.
  const std::size_t length = 1 + random.below(8);
  while (n < length) name[n++] = kNameChars[random.below(sizeof kNameChars - 1)];
  const char* extension = random.pick(kExtensions);
  if (*extension != '\0') {
    name[n++] = '.';
    for (const char* s = extension; *s != '\0'; ++s) name[n++] = *s;
  }
  name[n] = '\0';
  if (random.below(50) == 0) {  // the odd name in small letters
    for (char* s = name; *s != '\0'; ++s) {
      if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + 32);
    }
  }
  out.text(name);
}

// Writes two to seven words, fewer when the next one would take the text past 59 characters. The
// first word always fits, so a description is never empty.
void write_description(Random& random) {
  std::size_t used = 0;
  const unsigned words = 2 + random.below(6);
  for (unsigned i = 0; i < words; ++i) {
    const char* word = random.pick(kWords);
    const std::size_t n = std::strlen(word);
    // The separating space is counted before anything is written, so stopping here leaves no
    // trailing space. With 50 used, "utility" makes 58 and is written; "C" would then make 60 and
    // ends the text.
    if (used + n + (i > 0 ? 1 : 0) > 59) break;
    if (i > 0) {
      out.put(' ');
      ++used;
    }
    out.text(word);
    used += n;
  }
}

unsigned run_length(Random& random) {
  // Mostly short runs, now and then a long one.
  return random.below(4) == 0 ? 20 + random.below(280) : 2 + random.below(12);
}

int generate(unsigned long lines, std::uint64_t seed) {
  Random random(seed);
  char directory[64] = {};
  const char* prefix = kPrefixes[0];
  unsigned left_in_run = 0;
  for (unsigned long i = 0; i < lines; ++i) {
    // The count starts at 0, so the first line draws a prefix and directory before either is
    // printed.
    if (left_in_run == 0) {
      prefix = random.pick(kPrefixes);
      std::snprintf(directory, sizeof directory, "%s%s%s", random.pick(kSystems),
                    random.pick(kTopics), random.pick(kSubtopics));
      left_in_run = run_length(random);
    }
    --left_in_run;
    // The texts need no escaping, as none of the tables holds a quote or a comma.
    out.put('"');
    out.text(prefix);
    out.text("\",\"");
    out.text(directory);
    out.text("\",\"");
    write_file_name(random);
    out.text("\",");
    out.number(1 + random.below(9));
    out.put(',');
    // The inner draw picks the range: about one length in eight may reach 2,000,127, the rest stop
    // at 200,127.
    out.number(128 + random.below(random.below(8) == 0 ? 2000000 : 200000));
    out.put(',');
    out.number(random.below(3) == 0 ? 7 : 8);
    out.put(',');
    // Years run from 85 to 93, and days stop at 28 so that the date exists in every month. Draws
    // of 4, 3 and 11 give 850000 + 40000 + 400 + 12 = 890412.
    out.number(850000 + 10000 * random.below(9) + 100 * (1 + random.below(12)) +
               (1 + random.below(28)));
    out.text(",\"");
    write_description(random);
    out.text("\"\n");
  }
  // The writer must empty into stdio before fflush, whose result then covers the last bytes as
  // well and becomes the exit status.
  out.flush();
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace varlok::bench

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: gen_index LINES [SEED]\n", stderr);
    return 2;
  }
  // An argument that does not start with a number gives 0 lines, hence empty output and status 0.
  const unsigned long lines = std::strtoul(argv[1], nullptr, 10);
  const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
  return varlok::bench::generate(lines, seed);
}
