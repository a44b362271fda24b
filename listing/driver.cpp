// PLACEHOLDER until the driver lands.
#include "listing/driver.h"
namespace varlok {
int run_listing(int, char**) { return 0; }
}  // namespace varlok
