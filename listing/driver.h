// The listing driver: the program's entry and its only control loop.
#ifndef VARLOK_LISTING_DRIVER_H
#define VARLOK_LISTING_DRIVER_H

namespace varlok {

// Runs one listing with the given argument vector; returns the exit status.
int run_listing(int argc, char** argv);

}  // namespace varlok

#endif  // VARLOK_LISTING_DRIVER_H
