// The literal finder (see literal_finder.h).
//
//   literal ".EXE": needle 'X' (rarer than '.' and 'E' in an index) and
//   partner the 'E' before it; where a block has both, the automaton reads
//   from the '.' on
//
// Tests: tests/selection/candidate_finders_test.cpp.
#include "selection/literal_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_block.h"
#include "base/path_counters.h"
#include "selection/line_selection.h"

namespace varlok {
namespace {

bool is_capital(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_small(unsigned char c) {
  return c >= 'a' && c <= 'z';
}

// How often a byte stands in an index line, roughly: lower is rarer. The
// quotes, commas, digits and blanks of every record come first, then the
// common letters; under fold a letter is found in either case.
int commonness(unsigned char c, bool fold) {
  if (c == '"' || c == ',') return 100;
  if (c == ' ' || c == '\n') return 90;
  if (c >= '0' && c <= '9') return 70;
  if (c == '.' || c == '/' || c == ':') return 60;
  const auto letter = static_cast<unsigned char>(fold_char(static_cast<char>(c)));
  if (is_small(letter)) {
    const bool rare = std::strchr("jkqvwxyz", letter) != nullptr;
    const bool common = std::strchr("eaiorstn", letter) != nullptr;
    return (rare ? 20 : common ? 50 : 35) + (fold ? 10 : 0);
  }
  return c >= 128 ? 5 : 15;
}

// The byte the block search tests beside the needle: under fold the one
// next to it (after it when there is one), else the rarest other one that
// differs from it, so that the pair agrees on few positions.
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

// The neighbour tested beside the needle where carriage returns stand: of
// the one before and the one after, the rarer.
std::size_t neighbour_for_carriage_returns(const RequiredLiteral& literal, std::size_t needle,
                                           bool fold) {
  const auto cost = [&](std::size_t i) { return commonness(literal.text[i], fold); };
  if (needle == 0) return 1;
  if (needle + 1 == literal.length) return needle - 1;
  return cost(needle + 1) <= cost(needle - 1) ? needle + 1 : needle - 1;
}

// A literal up to this long is compared whole at each candidate, which
// costs at most its length there; a longer one is read by the automaton.
constexpr std::size_t kComparedWhole = 16;

}  // namespace

bool literal_can_occur(const RequiredLiteral& literal, bool fold) {
  for (std::size_t i = 0; i < literal.length; ++i) {
    const unsigned char c = literal.text[i];
    if (c == '\r' || (fold && is_capital(c)) || (c == '\n' && i + 1 != literal.length)) {
      return false;
    }
  }
  return true;
}

LiteralFinder::LiteralFinder(const RequiredLiteral& literal, bool fold)
    : length_(literal.length), fold_(fold), free_bits_(literal.free_bits) {
  for (unsigned b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const auto seen = fold ? static_cast<unsigned char>(fold_char(static_cast<char>(c))) : c;
    key_of_[b] = static_cast<unsigned char>(seen | free_bits_);
  }
  int best = 1000;
  for (std::size_t i = 0; i < length_; ++i) {
    const int score = commonness(literal.text[i], fold);
    if (score < best) {
      best = score;
      needle_ = i;
    }
    keys_[i] = key(literal.text[i]);
  }
  for (std::size_t i = 0; i < length_; ++i) in_literal_[keys_[i]] = 1;
  // The borders, each from the one before (the automaton's own fall-back).
  for (std::size_t i = 1, k = 0; i < length_; ++i) {
    while (k > 0 && keys_[i] != keys_[k]) k = border_[k - 1];
    if (keys_[i] == keys_[k]) ++k;
    border_[i] = static_cast<std::uint16_t>(k);
  }
  needle_test_ = byte_test(needle_, false);
  exact_pair_ = byte_test(partner_of(literal, needle_, fold), false);
  carriage_return_pair_ = byte_test(neighbour_for_carriage_returns(literal, needle_, fold), true);
  bits_ = needle_test_.bits != 0 || exact_pair_.bits != 0;
  const auto wide_test = [this](const ByteTest& pair) {
    return PairTest{pair.offset, needle_test_.bits, needle_test_.value, pair.bits, pair.value};
  };
  wide_exact_ = wide_test(exact_pair_);
  wide_carriage_return_ = wide_test(carriage_return_pair_);
}

// The bits set before the comparison: the byte's free bits (bit 7 when the
// literal has it free, the case bit of a letter under fold), and with
// or_carriage_return also every bit in which it differs from a carriage
// return with those bits set, so that a carriage return agrees too.
//
//   'I', no fold, or a carriage return: bits 0x44, value 0x4D, which TAB,
//   CR, 'I' and 'M' agree with
LiteralFinder::ByteTest LiteralFinder::byte_test(std::size_t index, bool or_carriage_return) const {
  const unsigned char c = keys_[index];
  const bool letter = is_small(static_cast<unsigned char>(c & ~free_bits_));
  auto bits = static_cast<unsigned char>(free_bits_ | (fold_ && letter ? 0x20 : 0));
  if (or_carriage_return) bits |= static_cast<unsigned char>((c | bits) ^ ('\r' | bits));
  return {static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(needle_), bits,
          static_cast<unsigned char>(c | bits)};
}

block::Bytes LiteralFinder::keys_of(block::Bytes raw) const {
  if (fold_) raw |= (raw >= block::splat('A')) & (raw <= block::splat('Z')) & block::splat(0x20);
  return raw | block::splat(free_bits_);
}

template <bool CarriageReturns>
const char* LiteralFinder::occurrence_at(const char* needle, const char* begin,
                                         const char* end) const {
  const auto same = [this](const char* at, std::size_t i) {
    return key(static_cast<unsigned char>(*at)) == keys_[i];
  };
  if (!CarriageReturns) {
    const char* const start = needle - needle_;
    for (std::size_t i = 0; i < length_; ++i) {
      if (!same(start + i, i)) return nullptr;
    }
    return start;
  }
  const char* at = needle;
  for (std::size_t i = needle_; i-- > 0;) {
    do {
      if (at == begin) return nullptr;
      --at;
    } while (CarriageReturns && *at == '\r');
    if (!same(at, i)) return nullptr;
  }
  const char* const start = at;
  at = needle;
  for (std::size_t i = needle_ + 1; i < length_; ++i) {
    do {
      if (++at == end) return nullptr;
    } while (CarriageReturns && *at == '\r');
    if (!same(at, i)) return nullptr;
  }
  return start;
}

template <bool CarriageReturns>
const char* LiteralFinder::run_automaton(const char*& from, const char* past,
                                         const char* end) const {
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  const auto occurrence_ending_at = [this](const char* last) {
    // Back over the literal's bytes to its first one.
    for (std::size_t n = 1; n < length_; n += CarriageReturns && *last == '\r' ? 0 : 1) --last;
    return last;
  };
  std::size_t state = 0;
  for (const char* at = from; at != end;) {
    // Sixteen bytes at once while they go on with the literal: a long run
    // of its own bytes costs a step per block.
    if (state != 0 && length_ - state >= block::kBlockSize && end - at >= kStep) {
      const block::Bytes raw = block::load_block(at);
      const bool plain = !CarriageReturns || block::mask_bits(raw == block::splat('\r')) == 0;
      const block::Bytes want = block::load_block(reinterpret_cast<const char*>(keys_ + state));
      if (plain && block::mask_bits(keys_of(raw) == want) == 0xFFFF) {
        state += block::kBlockSize;
        at += kStep;
        if (state == length_) return occurrence_ending_at(at - 1);
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(*at);
    if (CarriageReturns && c == '\r') {
      ++at;
      continue;
    }
    const unsigned char k = key(c);
    if (in_literal_[k] == 0) {
      state = 0;  // no state goes on with a byte the literal lacks
    } else {
      while (state > 0 && keys_[state] != k) state = border_[state - 1];
      if (keys_[state] == k) ++state;
      if (state == length_) return occurrence_ending_at(at);
    }
    if (state == 0 && at >= past) {
      from = at + 1;
      return nullptr;
    }
    ++at;
  }
  return end;
}

template <bool CarriageReturns>
LiteralFinder::Resume LiteralFinder::read_from(const char* at, const char* past, const char* clear,
                                               const char* end) const {
  // Where an occurrence whose needle is at at would start: needle_ bytes
  // before it, carriage returns passed over, but not before clear.
  const char* start = at;
  if (!CarriageReturns) {
    start = std::max(at - needle_, clear);
  } else {
    for (std::size_t n = 0; n < needle_ && start > clear;) n += *--start == '\r' ? 0 : 1;
  }
  const char* const found = run_automaton<CarriageReturns>(start, past, end);
  return {found, start};
}

template <bool CarriageReturns, bool Bits>
inline LiteralFinder::Hits LiteralFinder::next_hits(const char* from, const char* to) const {
  const ByteTest& pair = CarriageReturns ? carriage_return_pair_ : exact_pair_;
  const block::Bytes needle_bits = block::splat(needle_test_.bits);
  const block::Bytes needle = block::splat(needle_test_.value);
  const block::Bytes pair_bits = block::splat(pair.bits);
  const block::Bytes pair_byte = block::splat(pair.value);
  const std::ptrdiff_t offset = pair.offset;
  const auto hits_in = [&](const char* at) {
    block::Bytes here = block::load_block(at);
    block::Bytes there = block::load_block(at + offset);
    if constexpr (Bits) {
      here |= needle_bits;
      there |= pair_bits;
    }
    return std::uint64_t{block::mask_bits((here == needle) & (there == pair_byte))};
  };
  constexpr auto kStep = static_cast<std::ptrdiff_t>(block::kBlockSize);
  if constexpr (Bits) {
    // With bits to set, the marks of four blocks (or eight) are merged
    // first: one mask and one branch where no position agrees, the usual
    // case, and the positions taken only where one does.
    const auto marks_in = [&](const char* at) {
      return ((block::load_block(at) | needle_bits) == needle) &
             ((block::load_block(at + offset) | pair_bits) == pair_byte);
    };
    struct Four {
      block::Bytes marks[4];
      bool any() const { return block::mask_bits(marks[0] | marks[1] | marks[2] | marks[3]) != 0; }
      std::uint64_t hits() const {
        return std::uint64_t{block::mask_bits(marks[0])} |
               std::uint64_t{block::mask_bits(marks[1])} << 16 |
               std::uint64_t{block::mask_bits(marks[2])} << 32 |
               std::uint64_t{block::mask_bits(marks[3])} << 48;
      }
    };
    const auto four_at = [&](const char* at) {
      return Four{
          {marks_in(at), marks_in(at + kStep), marks_in(at + 2 * kStep), marks_in(at + 3 * kStep)}};
    };
    // Eight where carriage returns do not widen the test; with them the
    // neighbour's test agrees often enough that the wider group costs more.
    if constexpr (!CarriageReturns) {
      for (; to - from >= 8 * kStep; from += 8 * kStep) {
        const Four first = four_at(from);
        const Four second = four_at(from + 4 * kStep);
        if (block::mask_bits(first.marks[0] | first.marks[1] | first.marks[2] | first.marks[3] |
                             second.marks[0] | second.marks[1] | second.marks[2] |
                             second.marks[3]) == 0) {
          continue;
        }
        if (const std::uint64_t hits = first.hits(); hits != 0) return {from, hits, 4 * kStep};
        return {from + 4 * kStep, second.hits(), 4 * kStep};
      }
    }
    for (; to - from >= 4 * kStep; from += 4 * kStep) {
      const Four four = four_at(from);
      if (four.any()) return {from, four.hits(), 4 * kStep};
    }
  } else {
    // Without, the agreeing groups are common (a quote and a digit in every
    // record), and a merge before the mask costs more than it saves.
    for (; to - from >= 4 * kStep; from += 4 * kStep) {
      const std::uint64_t hits = hits_in(from) | hits_in(from + kStep) << 16 |
                                 hits_in(from + 2 * kStep) << 32 | hits_in(from + 3 * kStep) << 48;
      if (hits != 0) return {from, hits, 4 * kStep};
    }
  }
  for (; to - from >= kStep; from += kStep) {
    const std::uint64_t hits = hits_in(from);
    if (hits != 0) return {from, hits, kStep};
  }
  return {from, 0, 0};
}

template <bool CarriageReturns, bool Bits, bool Wide>
const char* LiteralFinder::search(const char* begin, const char* end) const {
  // No occurrence starts before clear; the needle of one wholly inside
  // [begin, end) lies in [clear + needle_, to).
  const char* clear = begin;
  const char* const to = end - (length_ - 1 - needle_);
  const char* from = begin + needle_;
  for (;;) {
    Hits hits_at{from, 0, 0};
    if constexpr (Wide) {
      const PairHits wide =
          pair_hits_wide(from, to, CarriageReturns ? wide_carriage_return_ : wide_exact_);
      hits_at = {wide.from, wide.bits, wide.span};
    }
    if (hits_at.bits == 0) hits_at = next_hits<CarriageReturns, Bits>(hits_at.from, to);
    if (hits_at.bits == 0) {
      from = hits_at.from;
      break;
    }
    from = hits_at.from;
    const char* next = from + hits_at.span;
    for (std::uint64_t hits = hits_at.bits; hits != 0;) {
      const char* const at = from + std::countr_zero(hits);
      if (length_ <= kComparedWhole) {
        count_path(Path::literal_compared);
        if (const char* start = occurrence_at<CarriageReturns>(at, begin, end); start != nullptr) {
          return start;
        }
        hits &= hits - 1;
        continue;
      }
      count_path(Path::literal_automaton);
      const Resume resume = read_from<CarriageReturns>(at, at, clear, end);
      if (resume.found != nullptr) return resume.found;
      clear = resume.clear;
      if (static_cast<std::size_t>(end - clear) < length_) return end;
      // On after the bytes the automaton has read.
      const std::ptrdiff_t done = clear + needle_ - from;
      if (done >= hits_at.span) {
        next = clear + needle_;
        break;
      }
      hits &= ~std::uint64_t{0} << done;
    }
    from = next;
  }
  // The last few positions, by the automaton alone.
  if (from >= to) return end;
  return read_from<CarriageReturns>(from, end, clear, end).found;
}

const char* LiteralFinder::find(const char* begin, const char* end, bool carriage_returns) const {
  if (static_cast<std::size_t>(end - begin) < length_) return end;
  if (wide_) {
    return carriage_returns ? search<true, true, true>(begin, end)
                            : search<false, true, true>(begin, end);
  }
  if (carriage_returns) return search<true, true, false>(begin, end);
  return bits_ ? search<false, true, false>(begin, end) : search<false, false, false>(begin, end);
}

}  // namespace varlok
