// PLACEHOLDER until the compiler lands: compiles nothing, accepts nothing.
#include "pattern/compile.h"
#include "pattern/program.h"
namespace varlok {
const char* re_compile(const char*) { pattern_program[0] = OP_END; return "not built yet"; }
void set_class_bit(unsigned char c) { class_bits[class_byte(c)] |= class_mask(c); }
}  // namespace varlok
