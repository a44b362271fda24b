// Whether a stretch of raw input holds a lone carriage return: one with a
// byte after it, inside the stretch, that is not a newline. Where there is
// none, every carriage return ends a line (or the stretch), so a text that
// holds no newline stands in the stretch either whole or not at all, with
// or without its carriage returns dropped: the prefilter can then search
// the raw bytes exactly.
//
//   "A\r\nB\r\n"  no      "A\rB\n"  yes      "A\r\r\n"  yes      "A\r"  no
//
// Sixteen positions at a time (64 per branch), each byte compared with a
// carriage return and the byte after it with a newline; the last few
// positions one at a time.
//
// Tests: tests/base/lone_carriage_return_test.cpp.
#ifndef VARLOK_BASE_LONE_CARRIAGE_RETURN_H
#define VARLOK_BASE_LONE_CARRIAGE_RETURN_H

namespace varlok {

bool has_lone_carriage_return(const char* from, const char* to);

}  // namespace varlok

#endif  // VARLOK_BASE_LONE_CARRIAGE_RETURN_H
