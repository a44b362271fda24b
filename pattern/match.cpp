// PLACEHOLDER until the matcher lands: selects every line.
#include "pattern/match.h"
#include <cstdlib>
namespace varlok {
int re_exec(const char*) { return 1; }
const char* match_at(const char* s, const unsigned char*) { return s; }
void re_fatal(const char*, unsigned char) { std::exit(1); }
}  // namespace varlok
