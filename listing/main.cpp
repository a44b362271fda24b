// The program's entry: hands the command line to the listing driver and
// returns its exit status.
//
//   varlok -f murvex.idx ZIP   ->  run_listing(3, {"varlok", "-f", ...})
//
// Tests: the end-to-end suite in tests/e2e/.
#include "listing/driver.h"

int main(int argc, char** argv) {
  return varlok::run_listing(argc, argv);
}
