// The carriage return and Ctrl-Z scan (see stop_byte_scan.h).
//
// Tests: tests/reading/stop_byte_scan_test.cpp.
#include "reading/stop_byte_scan.h"

#include <bit>
#include <cstdint>

#include "base/find_byte.h"
#include "base/wide_lanes.h"

#if VARLOK_WIDE_BUILD
#include <immintrin.h>
#endif

namespace varlok {

const char* first_cr_or_ctrl_z_plain(const char* from, const char* to) {
  const char* const cr = find_byte(from, to, kCarriageReturn);
  return find_byte(from, cr, kCtrlZ);
}

#if VARLOK_WIDE_BUILD

namespace {

// Each byte looked up by its low four bits: the entry is the byte itself
// only for '\r' (0x0d) and Ctrl-Z (0x1a); every other entry is 0xff, which
// no byte it is looked up for equals, and a byte with its high bit set
// looks up 0, which it does not equal either.
[[gnu::target("avx2")]] inline __m256i stop_bytes(__m256i bytes) {
  const __m256i table = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, kCtrlZ, -1, -1,
                                         kCarriageReturn, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, kCtrlZ, -1, -1, kCarriageReturn, -1, -1);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

[[gnu::target("avx2")]] inline __m256i load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

[[gnu::target("avx2")]] const char* first_cr_or_ctrl_z_wide(const char* from, const char* to) {
  constexpr std::ptrdiff_t kVector = 32;
  constexpr std::ptrdiff_t kStep = 8 * kVector;
  const char* p = from;
  // 256 bytes a step while none of them is a stop byte; the step that holds
  // one is looked at again below, 32 bytes at a time.
  for (; to - p >= kStep; p += kStep) {
    __m256i any = stop_bytes(load32(p));
    for (std::ptrdiff_t i = kVector; i < kStep; i += kVector) {
      any = _mm256_or_si256(any, stop_bytes(load32(p + i)));
    }
    if (_mm256_testz_si256(any, any) == 0) break;
  }
  for (; to - p >= kVector; p += kVector) {
    const auto found = static_cast<std::uint32_t>(_mm256_movemask_epi8(stop_bytes(load32(p))));
    if (found != 0) return p + std::countr_zero(found);
  }
  for (; p != to; ++p) {
    if (*p == kCarriageReturn || *p == kCtrlZ) return p;
  }
  return to;
}

#else

const char* first_cr_or_ctrl_z_wide(const char* from, const char* to) {
  return first_cr_or_ctrl_z_plain(from, to);
}

#endif

const char* first_cr_or_ctrl_z(const char* from, const char* to) {
  return wide_lanes_available() ? first_cr_or_ctrl_z_wide(from, to)
                                : first_cr_or_ctrl_z_plain(from, to);
}

}  // namespace varlok
