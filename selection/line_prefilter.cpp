// The prefilter's literal search (see line_prefilter.h).
//
//   literal ".EXE": needle 'X' (rarer than '.' and 'E' in an index);
//   memchr finds 'X', the three bytes around it are compared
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

}  // namespace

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

const char* LinePrefilter::find_folded_blocks(const char*& from, const char* to) const {
  // The literal's byte beside the needle, after it when there is one.
  const std::ptrdiff_t beside = needle_ + 1 < literal_.length ? 1 : -1;
  const unsigned char pair = literal_.text[static_cast<std::ptrdiff_t>(needle_) + beside];
  const block::Bytes case_bit = splat(0x20);
  const block::Bytes needle = splat(literal_.text[needle_]);
  const block::Bytes pair_case = splat(is_small(pair) ? 0x20 : 0);
  const block::Bytes pair_byte = splat(pair);
  for (; to - from >= static_cast<std::ptrdiff_t>(block::kBlockSize); from += block::kBlockSize) {
    const block::Bytes here = block::load_block(from) | case_bit;
    const block::Bytes next = block::load_block(from + beside) | pair_case;
    for (std::uint32_t hits = block::mask_bits((here == needle) & (next == pair_byte)); hits != 0;
         hits &= hits - 1) {
      const char* at = from + std::countr_zero(hits) - needle_;
      if (matches_at(at)) return at;
    }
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
  // The block search compares exactly, so a stretch with carriage returns
  // takes the memchr search, which passes over them.
  if (needle_twin_ != needle && length >= 2 && !carriage_returns) {
    if (const char* at = find_folded_blocks(from, to); at != nullptr) return at;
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
