// The listing driver: options, the choice of input and output, the line
// loop, and the exit status.
//
//   varlok -f murvex.idx -i zip      lists the lines matching "zip" in any case
//   varlok -Fp < /dev/null           reads $IDX, writes the listing to $PAGER
//
// Exit status: 0 after a complete listing, 2 after the usage text, 3 when the
// index cannot be opened or cannot be read to its end, 255 when the listing
// could not be written out in full (a failed write, flush or close of the
// listing file or of standard output). A read error ends the listing where
// it happened, keeps what was listed, and is reported after it:
//
//   varlok -f /proc/self/mem   "Cannot read file: /proc/self/mem: Input/output error"
//   varlok < /                 "Cannot read standard input: Is a directory"
//
// The reason is the system's own text for the error. A run that meets both a
// read error and a failed write ends with 3: the message says what went
// wrong, and the listing is incomplete either way.
//
// Tests: the end-to-end suite in tests/e2e/.
#include "listing/driver.h"

#include <cstring>

#include "listing/line_loop.h"
#include "listing/option_scanner.h"
#include "output/text_output.h"
#include "platform/platform.h"
#include "reading/line_reader.h"
#include "record/listing_format.h"
#include "selection/line_selection.h"
#include "selection/selection_plan.h"

namespace varlok {
namespace {

constexpr int kStatusUsage = 2;
constexpr int kStatusCannotOpen = 3;
constexpr int kStatusCannotRead = kStatusCannotOpen;
constexpr int kStatusWriteFailed = 255;

constexpr char kUsage[] =
    "Usage: varlok [-f filename] [-Fip] [regex-pattern] [ < /path/murvex.idx]\n"
    "The murvex.idx file is taken from the standard input, \n"
    "or from the file specified by the -f option.\n"
    "The -F option selects the input file identied by the IDX variable.\n"
    "The -i option makes pattern matching case-insensitive.\n"
    "The -p option will gate the printout to your pager.\n"
    "For example: varlok -Fip \"pattern\"\n";

// Writable because -i folds the pattern in place.
char default_pattern[] = ".*";

struct Settings {
  const char* input_name = nullptr;
  const char* listing_name = nullptr;
  bool fold = false;
  char* pattern = default_pattern;
};

Settings scan_command_line(int argc, char** argv) {
  Settings settings;
  for (int c; (c = getopt(argc, argv, "Ff:ip")) != -1;) {
    switch (c) {
      case 'f':
        settings.input_name = optarg;
        break;
      case 'F':  // an unset IDX also cancels an earlier -f
        settings.input_name = platform::environment_value("IDX");
        break;
      case 'i':
        settings.fold = true;
        break;
      case 'p': {
        const char* pager = platform::environment_value("PAGER");
        settings.listing_name = pager != nullptr ? pager : "more";
        break;
      }
      default:  // '?': already reported by the scanner; the option is ignored
        break;
    }
  }
  if (optind < argc) settings.pattern = argv[optind];  // further operands are ignored
  return settings;
}

// "Cannot read file: NAME: REASON", or "Cannot read standard input: REASON"
// when no file was named: a name would be taken for a file of that name.
void report_read_error(const char* input_name, int error) {
  if (input_name != nullptr) {
    platform::write_error("Cannot read file: ");
    platform::write_error(input_name);
    platform::write_error(": ");
  } else {
    platform::write_error("Cannot read standard input: ");
  }
  platform::write_error(std::strerror(error));
  platform::write_error("\n");
}

}  // namespace

int run_listing(int argc, char** argv) {
  platform::guard_standard_streams();
  const Settings settings = scan_command_line(argc, argv);

  platform::InputHandle input = platform::standard_input();
  if (settings.input_name != nullptr) {
    if (!platform::open_input(settings.input_name, &input)) {
      platform::write_error("Cannot open file: ");
      platform::write_error(settings.input_name);
      platform::write_error("\n");
      return kStatusCannotOpen;
    }
  } else if (platform::stdin_is_terminal()) {
    platform::write_error(kUsage, sizeof kUsage - 1);
    return kStatusUsage;
  }

  const SelectionPlan plan = prepare_pattern(settings.pattern, settings.fold);

  platform::OutputHandle output = platform::standard_output();
  const bool to_file = settings.listing_name != nullptr &&
                       platform::open_listing_file(settings.listing_name, input, &output);
  // A listing file that cannot be opened, or that must not be emptied (the
  // index itself, a program), leaves the listing on standard output,
  // silently.

  bool written = true;
  int read_error = 0;
  {
    TextOutput out(output);
    print_title(out);
    LineReader reader(input);
    list_lines(reader, plan, out);
    // flush() waits until the helper thread has written every buffer, and
    // also reports any earlier failed write: a listing with a hole in it is
    // not a success.
    written = out.flush();
    read_error = reader.read_error();
  }  // the last TextOutput ends the helper thread: nothing writes after this
  platform::close_input(input);
  if (to_file && !platform::close_output(output)) written = false;
  if (read_error != 0) {
    // After the listing is out, so that the message follows what was listed.
    report_read_error(settings.input_name, read_error);
    return kStatusCannotRead;
  }
  return written ? 0 : kStatusWriteFailed;
}

}  // namespace varlok
