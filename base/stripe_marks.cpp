// The block classification (see stripe_marks.h).
//
// Each stripe takes one load per vector, six compares, four bit masks and
// the stores of its four words; the carriage returns and Ctrl-Z bytes are
// gathered in two vectors, tested once at the end.
//
// Tests: tests/base/stripe_marks_test.cpp.
#include "base/stripe_marks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/wide_lanes.h"

#if VARLOK_WIDE_BUILD
#include <immintrin.h>
#endif

namespace varlok {
namespace {

// Turns each 64-byte stripe of input into four 64-bit masks, and reports whether the stripes held
// a carriage return or a Ctrl-Z. A stripe's marks go to the same index as the stripe itself, so
// calls over separate ranges can fill one array piece by piece. Callers enter through
// classify_stripes, which picks a form on each call from the processor test and the one shared
// switch. BufferLineMarks takes the same route for a single line buffer.
constexpr signed char kCarriageReturn = '\r';
constexpr signed char kCtrlZ = '\x1a';

// A plain bool read without synchronisation: change it only while no other thread is classifying.
bool kept_narrow = false;

}  // namespace

void keep_classification_narrow(bool narrow) {
  kept_narrow = narrow;
}

StripeStops classify_stripes_narrow(const char* bytes, std::size_t first, std::size_t last,
                                    StripeMarks* marks) {
  using block::Bytes;
  constexpr std::size_t kSteps = kStripeBytes / block::kBlockSize;
  Bytes carriage_returns{};
  Bytes ctrl_zs{};
  for (std::size_t s = first; s < last; ++s) {
    const char* const stripe = bytes + s * kStripeBytes;
    StripeMarks m{0, 0, 0, 0};
    for (std::size_t i = 0; i < kSteps; ++i) {
      const Bytes b = block::load_block(stripe + i * block::kBlockSize);
      const Bytes cr = b == kCarriageReturn;
      const Bytes commas = b == ',';
      const unsigned shift = static_cast<unsigned>(i * block::kBlockSize);
      carriage_returns |= cr;
      ctrl_zs |= b == kCtrlZ;
      // The mask is widened to 64 bits before the shift, which reaches 48: byte 4 of the block at
      // i = 1 becomes bit 20 of the stripe.
      m.line_ends |= std::uint64_t{block::mask_bits((b == '\n') | cr)} << shift;
      m.quotes_or_nuls |= std::uint64_t{block::mask_bits((b == '"') | (b == 0))} << shift;
      m.commas |= std::uint64_t{block::mask_bits(commas)} << shift;
      m.digits_or_commas |= std::uint64_t{block::mask_bits(((b >= '0') & (b <= '9')) | commas)}
                            << shift;
    }
    marks[s] = m;
  }
  // An empty range writes no marks and returns false for both.
  return {block::mask_bits(carriage_returns) != 0, block::mask_bits(ctrl_zs) != 0};
}

#if VARLOK_WIDE_BUILD

namespace {

using Lanes [[gnu::vector_size(32)]] = signed char;

[[gnu::target("avx2")]] inline Lanes load_lanes(const char* p) {
  Lanes b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

[[gnu::target("avx2")]] inline std::uint64_t lane_bits(Lanes marks) {
  __m256i m;
  std::memcpy(&m, &marks, sizeof m);
  // The movemask result is an int, negative when lane 31 is set. Without the cast to 32 unsigned
  // bits its sign would spread into bits 32 to 63 and spoil the half that belongs to the high
  // vector.
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

[[gnu::target("avx2")]] inline std::uint64_t lane_bits(Lanes low, Lanes high) {
  // Lane 8 of high is byte 40 of the stripe, hence bit 40.
  return lane_bits(low) | lane_bits(high) << 32;
}

}  // namespace

[[gnu::target("avx2")]] StripeStops classify_stripes_wide(const char* bytes, std::size_t first,
                                                          std::size_t last, StripeMarks* marks) {
  Lanes carriage_returns{};
  Lanes ctrl_zs{};
  for (std::size_t s = first; s < last; ++s) {
    const char* const stripe = bytes + s * kStripeBytes;
    const Lanes low = load_lanes(stripe);
    const Lanes high = load_lanes(stripe + 32);
    const Lanes low_cr = low == kCarriageReturn;
    const Lanes high_cr = high == kCarriageReturn;
    const Lanes low_commas = low == ',';
    const Lanes high_commas = high == ',';
    carriage_returns |= low_cr | high_cr;
    ctrl_zs |= (low == kCtrlZ) | (high == kCtrlZ);
    marks[s] = {lane_bits((low == '\n') | low_cr, (high == '\n') | high_cr),
                lane_bits((low == '"') | (low == 0), (high == '"') | (high == 0)),
                lane_bits(low_commas, high_commas),
                lane_bits(((low >= '0') & (low <= '9')) | low_commas,
                          ((high >= '0') & (high <= '9')) | high_commas)};
  }
  return {lane_bits(carriage_returns) != 0, lane_bits(ctrl_zs) != 0};
}

#else

StripeStops classify_stripes_wide(const char* bytes, std::size_t first, std::size_t last,
                                  StripeMarks* marks) {
  return classify_stripes_narrow(bytes, first, last, marks);
}

#endif

StripeStops classify_stripes(const char* bytes, std::size_t first, std::size_t last,
                             StripeMarks* marks) {
  return wide_lanes_available() && !kept_narrow
             ? classify_stripes_wide(bytes, first, last, marks)
             : classify_stripes_narrow(bytes, first, last, marks);
}

BufferLineMarks::BufferLineMarks(const char* line) {
  // Bytes after the line's NUL are classified too, so the whole buffer must be readable; the
  // returned stops are not used.
  classify_stripes(line, 0, kClassified, stripes_);
  // At offset 200 a LineMarks takes 56 bits from stripe 3 and its top 8 from this one, so they
  // must be zero.
  stripes_[kClassified] = StripeMarks{0, 0, 0, 0};
}

}  // namespace varlok
