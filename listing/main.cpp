#include "listing/driver.h"

int main(int argc, char** argv) { return varlok::run_listing(argc, argv); }
