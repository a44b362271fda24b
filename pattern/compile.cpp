// The pattern compiler: one pass over the pattern, left to right, writing the
// byte program into pattern_program as it goes.
//
// Each pattern item (one byte, a backslash and the byte after it, or a whole
// bracket class) appends one instruction, and the start of that instruction
// is remembered as the previous instruction. "*" wraps the previous
// instruction in place: the instruction, at most 17 bytes and always the last
// one written, moves one byte along, OP_CLOSURE goes in front and OP_END
// behind. "+" first appends a copy of the previous instruction and wraps the
// copy, so "x+" is "xx*". The checks that need context look only at the
// previous instruction ("*" after "\(", "\)" right after "\(", "\>" right
// after "\<") and at the stack of open groups.
//
//   "ab*c"  ->  01 61  0C 01 62 00  01 63  00
//
// Two choices of our own:
// - A program that would not fit the 1024-byte buffer (its closing OP_END
//   included) fails with "Pattern too long". Every write is checked first,
//   with one byte kept back for the closing OP_END, so the compiler never
//   writes past the buffer; "[x]+" 28 times (1009 bytes) compiles, 29 times
//   fails.
// - A backslash that is the pattern's last byte stands for itself: "a\" is
//   the letter a followed by a literal backslash. The byte after a backslash
//   is read only when it is not the terminator.
//
// Every failure leaves the empty program (first byte OP_END), program_valid
// 0 and class_bits empty. Every compile that changes the program derives its
// facts (program_facts). No memory is allocated.
//
// Tests: tests/pattern/compile_test.cpp (program bytes, class members,
// messages, lifecycle, the size limit) and tests/pattern/differential_test.cpp.
#include "pattern/compile.h"

#include <cstring>

#include "pattern/program.h"

namespace varlok {
namespace {

constexpr const char* kTooLong = "Pattern too long";

// Marks "no previous instruction": the first item has not been translated.
constexpr std::size_t kNone = kProgramSize;

// The working state of one compile and the translation of each item. Every
// translating member returns null, or the message that ends the compile.
class Compiler {
 public:
  explicit Compiler(const char* pattern)
      : pattern_(reinterpret_cast<const unsigned char*>(pattern)), at_(pattern_) {}

  const char* run() {
    group_stack_depth = 0;
    while (*at_ != '\0') {
      item_start_ = out_;
      if (const char* message = item(); message != nullptr) return message;
      prev_ = item_start_;
    }
    if (group_stack_depth > 0) return "Unmatched \\(";
    pattern_program[out_] = OP_END;  // room() always keeps this byte free
    return nullptr;
  }

 private:
  const char* item() {
    const unsigned char c = *at_++;
    switch (c) {
      case '.':
        return emit(OP_ANY);
      case '^':
        return at_ - 1 == pattern_ ? emit(OP_BOL) : emit(OP_CHAR, c);
      case '$':
        return *at_ == '\0' ? emit(OP_EOL) : emit(OP_CHAR, c);
      case '[':
        return char_class();
      case '*':
      case '+':
        return closure(c == '+');
      case '\\':
        return escape();
      default:
        return emit(OP_CHAR, c);
    }
  }

  // The item after a backslash; at_ is on the byte after it.
  const char* escape() {
    const unsigned char c = *at_;
    if (c == '\0') return emit(OP_CHAR, '\\');  // a trailing backslash is literal
    ++at_;
    switch (c) {
      case '(':
        return open_group();
      case ')':
        return close_group();
      case '<':
        return emit(OP_WORD_BEGIN);
      case '>':
        if (previous_is(OP_WORD_BEGIN)) return "Null pattern inside \\<\\>";
        return emit(OP_WORD_END);
      default:
        if (c >= '1' && c <= '9') return reference(c - '0');
        return emit(OP_CHAR, c);
    }
  }

  const char* open_group() {
    if (next_group_ > kMaxGroups) return "Too many \\(\\) pairs";
    group_stack[group_stack_depth++] = static_cast<std::int16_t>(next_group_);
    return emit(OP_GROUP_BEGIN, static_cast<unsigned char>(next_group_++));
  }

  const char* close_group() {
    if (previous_is(OP_GROUP_BEGIN)) return "Null pattern inside \\(\\)";
    if (group_stack_depth == 0) return "Unmatched \\)";
    return emit(OP_GROUP_END, static_cast<unsigned char>(group_stack[--group_stack_depth]));
  }

  const char* reference(int n) {
    const bool innermost_open = group_stack_depth > 0 && group_stack[group_stack_depth - 1] == n;
    if (innermost_open) return "Cyclical reference";
    if (n >= next_group_) return "Undetermined reference";
    return emit(OP_BACKREF, static_cast<unsigned char>(n));
  }

  // "*" (plus false) or "+" (plus true) after the previous instruction.
  const char* closure(bool plus) {
    if (prev_ == kNone) return "Empty closure";
    const unsigned char op = pattern_program[prev_];
    if (op == OP_CLOSURE) {  // "a**", "a+*": the closure stands as it is
      item_start_ = prev_;
      return nullptr;
    }
    const std::size_t size = atom_size(op);
    if (size == 0) return "Illegal closure";
    if (!room(plus ? size + 2 : 2)) return kTooLong;
    std::size_t wrap = prev_;
    if (plus) {  // append a copy; the copy is wrapped
      std::memcpy(&pattern_program[out_], &pattern_program[prev_], size);
      wrap = out_;
      out_ += size;
    }
    std::memmove(&pattern_program[wrap + 1], &pattern_program[wrap], size);
    pattern_program[wrap] = OP_CLOSURE;
    out_ = wrap + 1 + size;
    pattern_program[out_++] = OP_END;
    item_start_ = wrap;
    return nullptr;
  }

  // A bracket class; at_ is on the byte after "[".
  const char* char_class() {
    std::memset(class_bits, 0, sizeof class_bits);
    unsigned char op = OP_CLASS;
    if (*at_ == '^') {
      op = OP_NCLASS;
      ++at_;
    }
    // A leading "-", then a leading "]", are members.
    if (*at_ == '-') set_class_bit(*at_++);
    if (*at_ == ']') set_class_bit(*at_++);
    while (*at_ != ']') {
      if (*at_ == '\0') return "Missing ]";
      if (*at_ == '-' && at_[1] != '\0' && at_[1] != ']') {
        // A range from the byte before the "-" (a member already) to the
        // byte after it; the byte before is always inside the class.
        for (int code = at_[-1] + 1; code <= at_[1]; ++code) {
          set_class_bit(static_cast<unsigned char>(code));
        }
        at_ += 2;
      } else {
        set_class_bit(*at_++);
      }
    }
    ++at_;  // the "]"
    if (!room(1 + kClassBytes)) return kTooLong;
    pattern_program[out_++] = op;
    std::memcpy(&pattern_program[out_], class_bits, kClassBytes);
    out_ += kClassBytes;
    std::memset(class_bits, 0, sizeof class_bits);
    return nullptr;
  }

  bool previous_is(unsigned char op) const {
    return prev_ != kNone && pattern_program[prev_] == op;
  }

  // True when n more bytes fit and still leave room for the closing OP_END.
  bool room(std::size_t n) const { return out_ + n < kProgramSize; }

  const char* emit(unsigned char op) {
    if (!room(1)) return kTooLong;
    pattern_program[out_++] = op;
    return nullptr;
  }

  const char* emit(unsigned char op, unsigned char operand) {
    if (!room(2)) return kTooLong;
    pattern_program[out_++] = op;
    pattern_program[out_++] = operand;
    return nullptr;
  }

  const unsigned char* const pattern_;
  const unsigned char* at_;     // next pattern byte
  std::size_t out_ = 0;         // next program byte
  std::size_t prev_ = kNone;    // start of the previous instruction
  std::size_t item_start_ = 0;  // start of the current item's instruction
  int next_group_ = 1;
};

}  // namespace

void set_class_bit(unsigned char c) {
  class_bits[class_byte(c)] |= class_mask(c);
}

const char* re_compile(const char* pattern) {
  if (pattern == nullptr || pattern[0] == '\0') {
    if (program_valid == 1) return nullptr;  // the previous program stays
    pattern_program[0] = OP_END;
    derive_program_facts();
    return "No previous regular expression";
  }
  program_valid = 0;
  if (const char* message = Compiler(pattern).run(); message != nullptr) {
    pattern_program[0] = OP_END;
    std::memset(class_bits, 0, sizeof class_bits);
    derive_program_facts();
    return message;
  }
  program_valid = 1;
  derive_program_facts();
  return nullptr;
}

}  // namespace varlok
