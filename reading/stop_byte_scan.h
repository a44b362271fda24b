// The first carriage return or Ctrl-Z in a range: the one pass the line
// reader makes over each block it reads, in place of one pass for each
// byte. A carriage return found first tells the reader the block needs its
// carriage-return-aware read; a Ctrl-Z found first ends what it delivers,
// and no carriage return stands before it.
//
//   first_cr_or_ctrl_z(p, p + 6) on "ab\ncd\x1a"   p + 5
//   first_cr_or_ctrl_z(p, p + 4) on "ab\n\r"       p + 3
//   first_cr_or_ctrl_z(p, p + 3) on "ab\n"         p + 3 (none)
//
// Two forms: on x86-64 processors with AVX2 (outside Windows), 256 bytes a
// step, each byte matched by one table lookup and one compare, chosen at
// run time by the probe the finders' wide scans share (base/wide_lanes.h);
// elsewhere, and as the reference the tests compare it with, the
// nearer of two memchr passes.
// The choice between them is made in first_cr_or_ctrl_z alone.
//
// Tests: tests/reading/stop_byte_scan_test.cpp.
#ifndef VARLOK_READING_STOP_BYTE_SCAN_H
#define VARLOK_READING_STOP_BYTE_SCAN_H

namespace varlok {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kCtrlZ = '\x1a';

// The first '\r' or Ctrl-Z in [from, to), or to.
const char* first_cr_or_ctrl_z(const char* from, const char* to);

// The same from two memchr passes, the second only up to the first's hit.
const char* first_cr_or_ctrl_z_plain(const char* from, const char* to);

// The AVX2 form, to be called only where wide_lanes_available()
// (base/wide_lanes.h) says so.
const char* first_cr_or_ctrl_z_wide(const char* from, const char* to);

}  // namespace varlok

#endif  // VARLOK_READING_STOP_BYTE_SCAN_H
