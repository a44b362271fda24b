// The prefilter's literal search (see line_prefilter.h).
//
//   literal ".EXE": needle 'X' (rarer than '.' and 'E' in an index) and
//   partner the 'E' before it; where a block has both, the four bytes
//   there are compared
//
// Tests: tests/selection/line_prefilter_test.cpp.
#include "selection/line_prefilter.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/byte_block.h"
#include "base/find_byte.h"
#include "pattern/program.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

bool is_capital(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_small(unsigned char c) {
  return c >= 'a' && c <= 'z';
}
unsigned char folded(unsigned char c) {
  return static_cast<unsigned char>(fold_char(static_cast<char>(c)));
}

// How often a byte stands in an index line, roughly: lower is rarer. The
// quotes, commas, digits and blanks of every record come first, then the
// common letters; under fold a letter costs a second memchr.
int commonness(unsigned char c, bool fold) {
  if (c == '"' || c == ',') return 100;
  if (c == ' ' || c == '\n') return 90;
  if (c >= '0' && c <= '9') return 70;
  if (c == '.' || c == '/' || c == ':') return 60;
  const unsigned char letter = folded(c);
  if (is_small(letter)) {
    const bool rare = std::strchr("jkqvwxyz", letter) != nullptr;
    const bool common = std::strchr("eaiorstn", letter) != nullptr;
    return (rare ? 20 : common ? 50 : 35) + (fold ? 10 : 0);
  }
  return c >= 128 ? 5 : 15;
}

block::Bytes splat(unsigned char c) {
  block::Bytes b;
  std::memset(&b, c, sizeof b);
  return b;
}

// The literal's byte that the block search tests beside the needle: under
// fold the one next to it (after it when there is one), else the rarest
// other one that differs from it, so that the pair agrees on few positions.
// The literal holds two bytes at least.
std::size_t partner_of(const RequiredLiteral& literal, std::size_t needle, bool fold) {
  if (fold) return needle + 1 < literal.length ? needle + 1 : needle - 1;
  std::size_t partner = needle == 0 ? 1 : 0;
  int best = 1000;
  for (std::size_t i = 0; i < literal.length; ++i) {
    if (i == needle) continue;
    const unsigned char c = literal.text[i];
    const int score = commonness(c, fold) + (c == literal.text[needle] ? 100 : 0);
    if (score < best) {
      best = score;
      partner = i;
    }
  }
  return partner;
}

// The needle's neighbour that the search where carriage returns stand
// tests beside it: of the one before and the one after, the one that
// differs from a carriage return in fewer bits (fewer other bytes agree
// with it then), else the rarer.
std::size_t neighbour_for_carriage_returns(const RequiredLiteral& literal, std::size_t needle,
                                           bool fold) {
  const auto cost = [&](std::size_t i) {
    const unsigned char c = literal.text[i];
    return std::popcount(static_cast<unsigned>(c ^ '\r')) * 1000 + commonness(c, fold);
  };
  if (needle == 0) return 1;
  if (needle + 1 == literal.length) return needle - 1;
  return cost(needle + 1) <= cost(needle - 1) ? needle + 1 : needle - 1;
}

}  // namespace

// The bits set before the comparison with the partner byte: its case bit
// under fold for a letter, and with carriage_returns also every bit in which
// it differs from a carriage return (with that case bit set), so that a
// carriage return agrees too; value is the partner with those bits set.
//
//   partner 'I', no fold, carriage returns: bits 0x44, value 0x4D, which
//   TAB, CR, 'I' and 'M' agree with
LinePrefilter::PairTest LinePrefilter::pair_test(const RequiredLiteral& literal, std::size_t needle,
                                                 std::size_t partner, bool fold,
                                                 bool carriage_returns) {
  const unsigned char pair = literal.text[partner];
  auto bits = static_cast<unsigned char>(fold && is_small(pair) ? 0x20 : 0);
  if (carriage_returns) bits |= static_cast<unsigned char>((pair | bits) ^ ('\r' | bits));
  return {static_cast<std::ptrdiff_t>(partner) - static_cast<std::ptrdiff_t>(needle), bits,
          static_cast<unsigned char>(pair | bits)};
}

LinePrefilter LinePrefilter::from_program(bool fold) {
  LinePrefilter filter;
  filter.literal_ = current_program_facts().literal;
  filter.fold_ = fold;
  if (filter.literal_.length == 0) return filter;
  filter.active_ = true;
  int best = 1000;
  for (std::size_t i = 0; i < filter.literal_.length; ++i) {
    const unsigned char c = filter.literal_.text[i];
    // A folded line holds no capital, nor a carriage return in any line.
    if ((fold && is_capital(c)) || c == '\r') filter.never_ = true;
    const int score = commonness(c, fold);
    if (score < best) {
      best = score;
      filter.needle_ = i;
    }
  }
  const unsigned char needle = filter.literal_.text[filter.needle_];
  if (filter.literal_.length >= 2) {
    filter.exact_pair_ = pair_test(filter.literal_, filter.needle_,
                                   partner_of(filter.literal_, filter.needle_, fold), fold, false);
    filter.carriage_return_pair_ = pair_test(
        filter.literal_, filter.needle_,
        neighbour_for_carriage_returns(filter.literal_, filter.needle_, fold), fold, true);
  }
  filter.needle_twin_ =
      fold && is_small(needle) ? static_cast<unsigned char>(needle - ('a' - 'A')) : needle;
  return filter;
}

bool LinePrefilter::matches_at(const char* at) const {
  for (std::size_t i = 0; i < literal_.length; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    if ((fold_ ? folded(c) : c) != literal_.text[i]) return false;
  }
  return true;
}

const char* LinePrefilter::occurrence_around(const char* needle, const char* begin,
                                             const char* end) const {
  const auto same = [this](const char* at, std::size_t i) {
    const auto c = static_cast<unsigned char>(*at);
    return (fold_ ? folded(c) : c) == literal_.text[i];
  };
  const char* at = needle;
  for (std::size_t i = needle_; i-- > 0;) {
    do {
      if (at == begin) return nullptr;
      --at;
    } while (*at == '\r');
    if (!same(at, i)) return nullptr;
  }
  const char* const start = at;
  at = needle;
  for (std::size_t i = needle_ + 1; i < literal_.length; ++i) {
    do {
      if (++at == end) return nullptr;
    } while (*at == '\r');
    if (!same(at, i)) return nullptr;
  }
  return start;
}

template <bool PastCarriageReturns>
[[gnu::always_inline]] inline const char* LinePrefilter::find_pair_blocks(const char*& from,
                                                                          const char* to,
                                                                          const char* begin,
                                                                          const char* end) const {
  const PairTest& pair = PastCarriageReturns ? carriage_return_pair_ : exact_pair_;
  const unsigned char needle_byte = literal_.text[needle_];
  // Under fold a letter is compared with its case bit set, so either case agrees.
  const block::Bytes needle_case = splat(needle_twin_ != needle_byte ? 0x20 : 0);
  const block::Bytes needle = splat(needle_byte);
  const block::Bytes pair_bits = splat(pair.bits);
  const block::Bytes pair_byte = splat(pair.value);
  const auto hits_in = [&](const char* at) {
    const block::Bytes here = block::load_block(at) | needle_case;
    const block::Bytes there = block::load_block(at + pair.offset) | pair_bits;
    return std::uint64_t{block::mask_bits((here == needle) & (there == pair_byte))};
  };
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  for (; to - from >= kStep;) {
    // Four blocks at once where they fit: one branch for 64 positions.
    std::uint64_t hits = 0;
    std::ptrdiff_t span = kStep;
    if (to - from >= 4 * kStep) {
      hits = hits_in(from) | hits_in(from + kStep) << 16 | hits_in(from + 2 * kStep) << 32 |
             hits_in(from + 3 * kStep) << 48;
      span = 4 * kStep;
    } else {
      hits = hits_in(from);
    }
    for (; hits != 0; hits &= hits - 1) {
      const char* const at = from + std::countr_zero(hits);
      // Most candidates hold the literal as it is, carriage returns or not.
      if (matches_at(at - needle_)) return at - needle_;
      if constexpr (PastCarriageReturns) {
        if (const char* start = occurrence_around(at, begin, end); start != nullptr) return start;
      }
    }
    from += span;
  }
  return nullptr;
}

const char* LinePrefilter::find(const char* begin, const char* end, bool carriage_returns) const {
  if (!active_) return begin;
  const std::size_t length = literal_.length;
  if (never_ || static_cast<std::size_t>(end - begin) < length) return nullptr;
  const unsigned char needle = literal_.text[needle_];
  // The needle of an occurrence wholly inside [begin, end) lies in [from, to).
  const char* from = begin + needle_;
  const char* const to = end - (length - 1 - needle_);
  // The next needle in each case at or after from (to when there is none);
  // each is searched again only once the search has passed it.
  if (length >= 2) {
    const char* const at = carriage_returns ? find_pair_blocks<true>(from, to, begin, end)
                                            : find_pair_blocks<false>(from, to, begin, end);
    if (at != nullptr) return at;
  }
  const char* one = nullptr;
  const char* twin = needle_twin_ == needle ? to : nullptr;
  while (from < to) {
    if (one == nullptr || one < from) one = find_byte(from, to, needle);
    if (twin == nullptr || twin < from) twin = find_byte(from, to, needle_twin_);
    const char* hit = one < twin ? one : twin;
    if (hit == to) return nullptr;
    if (!carriage_returns) {
      if (matches_at(hit - needle_)) return hit - needle_;
    } else if (const char* start = occurrence_around(hit, begin, end); start != nullptr) {
      return start;
    }
    from = hit + 1;
  }
  return nullptr;
}

}  // namespace varlok
