// The option scanner (see option_scanner.h): one option letter per call.
//
//   "-xi"  -> '?' (with "P: illegal option -- x"), then 'i', then -1
//   "-f" as the last argument -> '?' ("P: option requires an argument -- f")
//
// Tests: tests/listing/option_scanner_test.cpp.
#include "listing/option_scanner.h"

#include "platform/platform.h"

namespace varlok {
namespace {

// The text opt_scan points at between two arguments.
char no_cluster[1] = {'\0'};

// Writes the message in four pieces: program path, text, the character, newline.
void report(const char* program, const char* text, char c) {
  if (program != nullptr) platform::write_error(program);
  platform::write_error(text);
  platform::write_error(&c, 1);
  platform::write_error("\n", 1);
}

// The first occurrence of c in the option string, or null. ':' is never an
// option letter although it stands in the string.
const char* find_letter(const char* optstring, char c) {
  if (c == ':') return nullptr;
  for (const char* p = optstring; *p != '\0'; ++p) {
    if (*p == c) return p;
  }
  return nullptr;
}

}  // namespace

int optind = 1;
char* optarg = nullptr;
int optopt = 0;
char* opt_scan = no_cluster;

void reset_option_scanner() {
  optind = 1;
  optarg = nullptr;
  optopt = 0;
  opt_scan = no_cluster;
}

int getopt(int argc, char* const argv[], const char* optstring) {
  if (*opt_scan == '\0') {
    if (optind >= argc) return -1;
    opt_scan = argv[optind];
    if (*opt_scan != '-') {
      // An operand (or an empty argument) ends the options; leave the scan
      // between arguments so that a further call gives -1 again.
      opt_scan = no_cluster;
      return -1;
    }
    ++opt_scan;
    if (*opt_scan == '\0') return -1;  // "-" alone is the first operand
    if (*opt_scan == '-') {            // "--..." is consumed and ends the options
      opt_scan = no_cluster;
      ++optind;
      return -1;
    }
  }

  const char c = *opt_scan++;
  const int code = static_cast<unsigned char>(c);
  optopt = code;
  const char* program = argc > 0 ? argv[0] : nullptr;

  const char* letter = find_letter(optstring, c);
  if (letter == nullptr) {
    if (*opt_scan == '\0') ++optind;
    report(program, ": illegal option -- ", c);
    return '?';
  }

  if (letter[1] != ':') {
    optarg = nullptr;
    if (*opt_scan == '\0') ++optind;
    return code;
  }

  if (*opt_scan != '\0') {  // "-ffile": the rest of the cluster is the argument
    optarg = opt_scan;
    opt_scan = no_cluster;
    ++optind;
    return code;
  }
  ++optind;
  opt_scan = no_cluster;
  if (optind >= argc) {
    report(program, ": option requires an argument -- ", c);
    return '?';
  }
  optarg = argv[optind++];
  return code;
}

}  // namespace varlok
