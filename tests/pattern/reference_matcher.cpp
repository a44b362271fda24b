// The brute-force reference matcher of the differential test: a pattern parser
// into a flat list of items, and a search that tries every start and every
// vector of closure run lengths (see reference_matcher.h).
//
//   reference_search("a*ab", "aaab"): lengths 4, 3 fail, 2 matches [0,4)
//
// Used by: tests/pattern/differential_test.cpp.
#include "reference_matcher.h"

#include <array>
#include <vector>

namespace varlok::pattern_test {
namespace {

// Recognises a small grep-like pattern language by exhaustive trial. The parser turns the text
// into items in pattern order, each a one-character test, a zero-width test, a group edge or a
// back reference, and refuses what falls outside its syntax. One run then takes the items in order
// with the closure lengths fixed beforehand, so it never backs up. The search does all the
// backtracking by changing that vector of lengths, guided by how many of them the failed run had
// read.
enum class Kind {
  kChar,
  kAny,
  kClass,
  kBol,
  kEol,
  kGroupBegin,
  kGroupEnd,
  kWordBegin,
  kWordEnd,
  kRef
};

// Which fields count depends on kind: c for a plain character, in and negated for a class, group
// for group edges and back references.
struct Item {
  Kind kind = Kind::kChar;
  unsigned char c = 0;
  std::array<bool, 128> in{};  // class members by 7-bit code
  bool negated = false;
  int group = 0;
  bool repeated = false;  // a closure of this single-character item
};

// Drops the high bit first, so byte 0xE1 counts as 'a' (0x61). The 0 that stands for the subject's
// end is no word character.
bool word(unsigned char c) {
  c &= 0x7F;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Whether a single-character item accepts subject character c (0: the end).
bool accepts(const Item& item, unsigned char c) {
  // Comes before the switch because kAny and a negated class would otherwise take the end of the
  // subject as a character.
  if (c == 0) return false;
  switch (item.kind) {
    case Kind::kChar:
      return c == item.c;
    case Kind::kAny:
      return true;
    default:
      return item.in[c & 0x7F] != item.negated;
  }
}

// Reads a class from p[i], just after "["; false when it never closes.
bool parse_class(const std::string& p, std::size_t& i, Item& item) {
  item.kind = Kind::kClass;
  auto add = [&item](unsigned char c) { item.in[c & 0x7F] = true; };
  auto byte = [&p](std::size_t at) {
    return at < p.size() ? static_cast<unsigned char>(p[at]) : 0;
  };
  if (byte(i) == '^') item.negated = true, ++i;
  // These two tests run in sequence, so a leading '-' and then a ']' are both members: "[-]a]"
  // holds '-', ']' and 'a'.
  if (byte(i) == '-') add('-'), ++i;
  if (byte(i) == ']') add(']'), ++i;
  for (;;) {
    const unsigned char c = byte(i);
    if (c == 0) return false;
    if (c == ']') break;
    if (c == '-' && byte(i + 1) != 0 && byte(i + 1) != ']') {
      // The low end was added as an ordinary member one step earlier, so the range starts just
      // after it: for "a-d" this adds b, c and d. A descending range adds nothing here.
      for (int code = byte(i - 1) + 1; code <= byte(i + 1); ++code)
        add(static_cast<unsigned char>(code));
      i += 2;
    } else {
      add(c);
      ++i;
    }
  }
  ++i;
  return true;
}

// On false, items and groups may be partly filled. The index is already past c when c is examined,
// hence i == 1 for the first character and i == p.size() for the last.
bool parse(const std::string& p, std::vector<Item>& items, int& groups) {
  std::vector<int> open;
  for (std::size_t i = 0; i < p.size();) {
    const unsigned char c = static_cast<unsigned char>(p[i++]);
    Item item;
    if (c == '*' || c == '+') {
      if (items.empty()) return false;
      // A second closure sign changes nothing: "a**" and "a+*" parse like "a*" and "a+".
      if (items.back().repeated) continue;
      const Kind k = items.back().kind;
      if (k != Kind::kChar && k != Kind::kAny && k != Kind::kClass) return false;
      // "a+" becomes "a" followed by "a*"; the copy is made before the flag is set, so the first
      // one stays a single mandatory character.
      if (c == '+') items.push_back(items.back());
      items.back().repeated = true;
      continue;
    }
    if (c == '.') {
      item.kind = Kind::kAny;
    } else if (c == '^' && i == 1) {
      item.kind = Kind::kBol;
    } else if (c == '$' && i == p.size()) {
      item.kind = Kind::kEol;
    } else if (c == '[') {
      if (!parse_class(p, i, item)) return false;
    } else if (c == '\\' && i < p.size()) {
      const unsigned char e = static_cast<unsigned char>(p[i++]);
      if (e == '(') {
        // Group numbers stop at 9, which keeps them inside the ten-element arrays indexed by
        // group, where slot 0 is unused.
        if (groups == 9) return false;
        item.kind = Kind::kGroupBegin;
        item.group = ++groups;
        open.push_back(groups);
      } else if (e == ')') {
        // Refuses a close with no open group, and an empty group "\(\)".
        if (open.empty() || (!items.empty() && items.back().kind == Kind::kGroupBegin))
          return false;
        item.kind = Kind::kGroupEnd;
        item.group = open.back();
        open.pop_back();
      } else if (e == '<') {
        item.kind = Kind::kWordBegin;
      } else if (e == '>') {
        if (!items.empty() && items.back().kind == Kind::kWordBegin) return false;
        item.kind = Kind::kWordEnd;
      } else if (e >= '1' && e <= '9') {
        item.kind = Kind::kRef;
        item.group = e - '0';
        // The group must have been opened already and must not be the innermost open one. An outer
        // group that is still open is allowed, as in "\(a\(b\1\)\)".
        if (item.group > groups || (!open.empty() && open.back() == item.group)) return false;
      } else {
        item.c = e;
      }
    } else {
      item.c = c;  // also a trailing backslash
    }
    items.push_back(item);
  }
  return open.empty();
}

struct Run {
  bool ok = false;
  int end = 0;
  std::size_t decided = 0;  // closure lengths read before the run failed
  int begin_at[10] = {};
  int end_at[10] = {};
};

// Runs the items straight through from start, closure j taking exactly
// lengths[j] characters.
Run run_once(const std::vector<Item>& items, const std::string& subject, int start,
             const std::vector<int>& lengths) {
  Run run;
  bool closed[10] = {};
  const int n = static_cast<int>(subject.size());
  auto at = [&](int pos) { return pos < n ? static_cast<unsigned char>(subject[pos]) : 0; };
  int pos = start;
  for (const Item& item : items) {
    if (item.repeated) {
      // Counted before the characters are tested, so decided includes the closure that fails.
      const int length = lengths[run.decided++];
      for (int k = 0; k < length; ++k) {
        // A length that reaches past the subject fails here, since at() gives 0 there.
        if (!accepts(item, at(pos + k))) return run;
      }
      pos += length;
      continue;
    }
    switch (item.kind) {
      case Kind::kChar:
      case Kind::kAny:
      case Kind::kClass:
        if (!accepts(item, at(pos))) return run;
        ++pos;
        break;
      case Kind::kBol:
        if (pos != 0) return run;
        break;
      case Kind::kEol:
        if (pos != n) return run;
        break;
      case Kind::kGroupBegin:
        run.begin_at[item.group] = pos;
        break;
      case Kind::kGroupEnd:
        run.end_at[item.group] = pos;
        closed[item.group] = true;
        break;
      case Kind::kWordBegin:
        if ((pos > 0 && word(at(pos - 1))) || !word(at(pos))) return run;
        break;
      case Kind::kWordEnd:
        if (pos == 0 || !word(at(pos - 1)) || word(at(pos))) return run;
        break;
      case Kind::kRef: {
        const int from = run.begin_at[item.group];
        // Fixed before the loop moves pos, so a group still open is not extended by its own copy.
        const int to = closed[item.group] ? run.end_at[item.group] : pos;  // open: the text so far
        for (int k = from; k < to; ++k, ++pos) {
          if (at(pos) != at(k)) return run;
        }
        break;
      }
    }
  }
  run.ok = true;
  run.end = pos;
  return run;
}

}  // namespace

RefResult reference_search(const std::string& pattern, const std::string& subject) {
  RefResult result;
  std::vector<Item> items;
  if (!parse(pattern, items, result.groups)) return result;
  result.parsed = true;
  // The count sizes the length vector, one entry per closure in item order, as run_once reads
  // them.
  for (const Item& item : items) result.closures += item.repeated ? 1 : 0;

  const int n = static_cast<int>(subject.size());
  const bool anchored = !items.empty() && items.front().kind == Kind::kBol;
  // Without an anchor no search starts at the subject's end, so "a*" finds nothing in an empty
  // subject, while "^" still gets its one try at 0.
  for (int start = 0; start < (anchored ? 1 : n); ++start) {
    const int longest = n - start;
    std::vector<int> lengths(result.closures, longest);
    for (;;) {
      const Run run = run_once(items, subject, start, lengths);
      if (run.ok) {
        result.matched = true;
        result.begin = start;
        result.end = run.end;
        for (int g = 1; g <= result.groups; ++g) {
          result.group_begin[g] = run.begin_at[g];
          result.group_end[g] = run.end_at[g];
        }
        return result;
      }
      // Every vector that agrees on the lengths already read fails the same
      // way: step the last of them down, and start the later ones afresh.
      if (run.decided == 0) break;
      std::size_t j = run.decided - 1;
      for (std::size_t k = j + 1; k < lengths.size(); ++k) lengths[k] = longest;
      while (lengths[j] == 0 && j > 0) lengths[j--] = longest;
      // Only the first closure can still be 0 here, which means this start has no vectors left.
      if (lengths[j] == 0) break;
      --lengths[j];
    }
  }
  return result;
}

}  // namespace varlok::pattern_test
