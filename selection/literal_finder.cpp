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

int commonness(unsigned char c, bool fold) {
  if (c == '"' || c == ',') return 100;
  if (c == ' ' || c == '\t' || c == '\n') return 90;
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
  exact_pair_ = pair_test(partner_of(literal, needle_, fold), false);
  carriage_return_pair_ = pair_test(neighbour_for_carriage_returns(literal, needle_, fold), true);
  exact_bits_ = exact_pair_.first_bits != 0 || exact_pair_.second_bits != 0;
}

// Each byte of the test has its free bits set before the comparison (bit 7
// when the literal has it free, the case bit of a letter under fold); with
// or_carriage_return the byte at index also every bit in which it differs
// from a carriage return with those bits set, so that a carriage return
// agrees too.
//
//   'I', no fold, or a carriage return: bits 0x44, value 0x4D, which TAB,
//   CR, 'I' and 'M' agree with
block::PairTest LiteralFinder::pair_test(std::size_t index, bool or_carriage_return) const {
  const auto bits_of = [this](std::size_t i) {
    const bool letter = is_small(static_cast<unsigned char>(keys_[i] & ~free_bits_));
    return static_cast<unsigned char>(free_bits_ | (fold_ && letter ? 0x20 : 0));
  };
  const unsigned char first_bits = bits_of(needle_);
  const unsigned char c = keys_[index];
  auto bits = bits_of(index);
  if (or_carriage_return) bits |= static_cast<unsigned char>((c | bits) ^ ('\r' | bits));
  return {static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(needle_), first_bits,
          static_cast<unsigned char>(keys_[needle_] | first_bits), bits,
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
  if constexpr (!CarriageReturns) {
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
    } while (*at == '\r');
    if (!same(at, i)) return nullptr;
  }
  const char* const start = at;
  at = needle;
  for (std::size_t i = needle_ + 1; i < length_; ++i) {
    do {
      if (++at == end) return nullptr;
    } while (*at == '\r');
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

template <bool CarriageReturns, bool Bits, bool Wide>
const char* LiteralFinder::search(const char* begin, const char* end) const {
  // No occurrence starts before clear; the needle of one wholly inside
  // [begin, end) lies in [clear + needle_, to).
  const char* clear = begin;
  const char* const to = end - (length_ - 1 - needle_);
  const char* from = begin + needle_;
  for (;;) {
    const block::PairTest& test = CarriageReturns ? carriage_return_pair_ : exact_pair_;
    block::Hits hits_at{from, 0, 0};
    if constexpr (Wide) hits_at = pair_hits_wide(from, to, test);
    if (hits_at.bits == 0) hits_at = block::pair_hits<Bits>(hits_at.from, to, test);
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
  return exact_bits_ ? search<false, true, false>(begin, end)
                     : search<false, false, false>(begin, end);
}

}  // namespace varlok
