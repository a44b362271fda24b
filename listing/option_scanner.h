// The option scanner: splits option letters off the front of an argument
// vector, one letter per call, in the manner of the POSIX getopt interface.
// It knows nothing of the program's options; faults are written to standard
// error ("P: illegal option -- x", "P: option requires an argument -- f")
// and reported as '?'.
//
//   argv = {"varlok", "-ip", "-f", "x.idx", "zip"}
//   getopt(5, argv, "Ff:ip")  -> 'i', 'p', 'f' (optarg "x.idx"), then -1
//   optind == 4, so the first operand is "zip".
//
// Lives in namespace varlok so that it never clashes with the C library's
// getopt and its variables.
//
// Tests: tests/listing/option_scanner_test.cpp.
#ifndef VARLOK_LISTING_OPTION_SCANNER_H
#define VARLOK_LISTING_OPTION_SCANNER_H

namespace varlok {

// Index of the next argument to examine; after the options, the first operand.
extern int optind;
// Argument of the last letter that takes one; null after a letter that takes
// none; unchanged by a call that reports a fault.
extern char* optarg;
// The last option character examined, faulty or not.
extern int optopt;
// Where the next letter of the current cluster is taken from. Pointing at an
// empty text means the scan stands between two arguments.
extern char* opt_scan;

// Returns the next option letter (0..255), '?' after a reported fault, or -1
// when the options are exhausted.
int getopt(int argc, char* const argv[], const char* optstring);

// Puts the four variables back to their start values, for a fresh scan.
// The program itself scans once and never calls this.
void reset_option_scanner();

}  // namespace varlok

#endif  // VARLOK_LISTING_OPTION_SCANNER_H
