// One fuzz case of the pattern engine: arbitrary pattern bytes are compiled,
// the program is checked, and arbitrary subjects are searched with it.
//
// Every subject is searched by re_exec when the backtracking work is small
// enough, and its result and registers checked. When the recogniser holds
// the program it must give re_exec's result, on the subject as it is and,
// through a fold map, on the subject folded; a subject it matches must hold
// one of the program's start pairs; where every match starts where the
// program's literal stands, the recogniser from the literal's first place
// must give it too. A program of several words of states is
// searched through the step cache, and then, with the cache given up,
// through the plain pass over the words, which must give the same results;
// beyond the backtracker's budget the two passes must agree with each
// other. A pattern whose program fits one word of the recogniser's states is
// then written out again and again until it takes several, and the subjects
// searched once more, so that the word edges of long programs get the same
// checks.
//
// Input layout: the pattern up to the first NUL byte, then the subjects, one
// per NUL-separated segment (at most 255 bytes each, at most 8 of them):
//
//   "a*b\0xaab\0\0b"  ->  pattern "a*b", subjects "xaab", "" and "b"
//
// The pattern and each subject live in heap blocks that end exactly at their
// terminator, so the address sanitizer catches any read past it; a write past
// pattern_program hits the sanitizer's red zone behind the static buffer.
//
// Returns null when the case passes, or the fault found. Used by
// fuzz/pattern_engine_fuzz.cpp. Tests: tests/fuzz_regressions_test.cpp.
#ifndef VARLOK_FUZZ_PATTERN_ENGINE_CASE_H
#define VARLOK_FUZZ_PATTERN_ENGINE_CASE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/program_check.h"
#include "pattern/compile.h"
#include "pattern/match.h"
#include "pattern/program.h"
#include "pattern/recogniser.h"
#include "pattern/start_pairs.h"
#include "pattern/step_cache.h"

namespace varlok::fuzz {

inline constexpr std::size_t kMaxSubjects = 8;
inline constexpr std::size_t kMaxSubjectLength = 255;
// The backtracker's work grows with (length + 1) ^ closures per start
// position; beyond this budget it is not run.
inline constexpr double kSearchBudget = 2e6;

inline bool within_budget(std::size_t length, std::size_t closures) {
  double work = static_cast<double>(length + 1);
  for (std::size_t i = 0; i < closures && work <= kSearchBudget; ++i) {
    work *= static_cast<double>(length + 1);
  }
  return work <= kSearchBudget;
}

// The state that a compile must leave, by its result.
inline const char* check_compile_result(const char* message, bool empty_pattern,
                                        ProgramShape* shape) {
  if (message != nullptr) {
    if (pattern_program[0] != OP_END) return "failed compile left a non-empty program";
    if (program_valid != 0) return "failed compile left program_valid set";
    if (empty_pattern && std::strcmp(message, "No previous regular expression") != 0) {
      return "empty pattern gave the wrong message";
    }
    return nullptr;
  }
  if (empty_pattern) return "empty first pattern compiled";
  if (program_valid != 1) return "successful compile left program_valid clear";
  if (const char* fault = check_compiled_program(shape)) return fault;
  // An empty pattern now keeps the program in force.
  unsigned char before[kProgramSize];
  std::memcpy(before, pattern_program, shape->length);
  if (re_compile("") != nullptr || program_valid != 1 ||
      std::memcmp(before, pattern_program, shape->length) != 0) {
    return "empty pattern after a success did not keep the program";
  }
  return nullptr;
}

// What a search must leave in its result and the match registers.
inline const char* check_search(const char* subject, std::size_t length, const ProgramShape& shape,
                                int result) {
  if (result != 0 && result != 1) return "re_exec returned neither 0 nor 1";
  if (pattern_program[0] == OP_END && result != 0) return "the empty program matched";
  if (match_depth_peak > static_cast<int>(shape.closures) + 1) {
    return "recursion deeper than the closures plus one";
  }
  if (result == 0) return nullptr;
  const char* begin = group_begin[0];
  const char* end = group_end[0];
  if (begin == nullptr || end == nullptr || begin < subject || end > subject + length ||
      begin > end) {
    return "whole-match registers outside the subject";
  }
  for (int n = 1; n <= kMaxGroups; ++n) {
    if ((shape.tagged_groups & (1u << n)) == 0) {
      if (group_begin[n] != nullptr) return "register of an untagged group set";
      continue;
    }
    if (group_begin[n] == nullptr || group_end[n] == nullptr || group_begin[n] < begin ||
        group_end[n] > end || group_begin[n] > group_end[n]) {
      return "group registers outside the match";
    }
  }
  return nullptr;
}

// 'A'..'Z' read as 'a'..'z', every other byte as it is.
inline const unsigned char* fold_map() {
  static unsigned char map[256];
  for (unsigned b = 0; b < 256; ++b) {
    map[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
  }
  return map;
}

// The subjects searched with the recogniser, to search again through its
// plain pass over the words and through the fold map, so that the tables
// are rebuilt for the map once for all of them. Beyond the backtracker's
// budget a subject keeps the answer it had through the step cache, for the
// plain pass only.
struct SearchedSubjects {
  std::unique_ptr<char[]> subject[kMaxSubjects];
  bool backtracked[kMaxSubjects] = {};
  int result[kMaxSubjects] = {};
  int folded_result[kMaxSubjects] = {};
  std::size_t count = 0;
};

// Where every match starts where the program's literal stands, the pass
// from the literal's first place gives re_exec's answer too.
inline const char* check_from_literal(const char* subject, int result) {
  const ProgramFacts& facts = current_program_facts();
  if (!facts.literal_leads || facts.recogniser.words != 1) return nullptr;
  const auto* text = reinterpret_cast<const char*>(facts.literal.text);
  const char* const end = subject + std::strlen(subject);
  const char* const place = std::search(subject, end, text, text + facts.literal.length);
  const int got = place == end ? 0 : recognise_from_literal(subject, place, true);
  return got != result ? "recogniser from the literal's place and re_exec disagree" : nullptr;
}

inline const char* check_recogniser(const char* subject, std::size_t length, int result,
                                    SearchedSubjects& searched) {
  if (!recogniser_holds_program()) return nullptr;
  if (recognise(subject) != result) return "recogniser and re_exec disagree";
  if (const char* fault = check_from_literal(subject, result)) return fault;
  const StartPairs& pairs = current_program_facts().start_pairs;
  const char* const searched_end = subject + std::strlen(subject);
  if (result != 0 && pairs.active &&
      find_start_pair(pairs, subject, searched_end) == searched_end) {
    return "a match without one of the program's start pairs";
  }
  const std::unique_ptr<char[]> folded =
      exact_copy(reinterpret_cast<const std::uint8_t*>(subject), length);
  const unsigned char* map = fold_map();
  for (std::size_t i = 0; i < length; ++i) {
    folded[i] = static_cast<char>(map[static_cast<unsigned char>(folded[i])]);
  }
  const std::size_t n = searched.count++;
  searched.subject[n] = exact_copy(reinterpret_cast<const std::uint8_t*>(subject), length);
  searched.backtracked[n] = true;
  searched.result[n] = result;
  searched.folded_result[n] = re_exec(folded.get());
  return nullptr;
}

// Gives the step cache up as a program whose lines keep filling it does, so
// that the recogniser's passes go through the words of states byte by byte;
// false for a program of one word, whose pass has no cache.
inline bool give_up_step_cache() {
  const RecogniserTables& t = current_program_facts().recogniser;
  if (t.words < 2) return false;
  lay_out_step_cache(t.words, t.classes);
  recogniser_cache.given_up = true;
  return true;
}

// The subjects again through the plain pass over the words, with the byte
// map now in force: each must give the answer it had before.
inline const char* check_plain_pass(const SearchedSubjects& searched, bool folded) {
  if (searched.count == 0 || !give_up_step_cache()) return nullptr;
  for (std::size_t i = 0; i < searched.count; ++i) {
    if (folded && !searched.backtracked[i]) continue;
    const int want = folded ? searched.folded_result[i] : searched.result[i];
    if (recognise(searched.subject[i].get()) == want) continue;
    if (folded) return "plain pass through the fold map and re_exec disagree";
    return searched.backtracked[i] ? "plain pass and re_exec disagree"
                                   : "plain pass and the step cache disagree";
  }
  return nullptr;
}

inline const char* check_folded(const SearchedSubjects& searched) {
  if (searched.count == 0) return nullptr;
  set_recogniser_byte_map(fold_map());
  const char* fault = nullptr;
  for (std::size_t i = 0; i < searched.count && fault == nullptr; ++i) {
    if (searched.backtracked[i] &&
        recognise(searched.subject[i].get()) != searched.folded_result[i]) {
      fault = "recogniser through the fold map and re_exec disagree";
    }
  }
  if (fault == nullptr) fault = check_plain_pass(searched, true);
  set_recogniser_byte_map(nullptr);
  return fault;
}

inline const char* search_both_ways(const char* subject, std::size_t length,
                                    const ProgramShape& shape, SearchedSubjects& searched) {
  if (!within_budget(length, shape.closures)) {
    // Too long for the backtracker: the pass still runs, for the sanitizers,
    // and its answer is kept for the plain pass.
    if (recogniser_holds_program()) {
      const std::size_t n = searched.count++;
      searched.subject[n] = exact_copy(reinterpret_cast<const std::uint8_t*>(subject), length);
      searched.result[n] = recognise(subject);
    }
    return nullptr;
  }
  const int result = re_exec(subject);
  if (const char* fault = check_search(subject, length, shape, result)) return fault;
  return check_recogniser(subject, length, result, searched);
}

// Searches every subject of the input, from offset at, with the program now
// compiled.
inline const char* search_subjects(const std::uint8_t* data, std::size_t size, std::size_t at,
                                   const ProgramShape& shape) {
  SearchedSubjects searched;
  for (std::size_t count = 0; at <= size && count < kMaxSubjects; ++count) {
    std::size_t length = 0;
    while (at + length < size && data[at + length] != 0) ++length;
    const std::size_t used = length < kMaxSubjectLength ? length : kMaxSubjectLength;
    const std::unique_ptr<char[]> subject = exact_copy(data + at, used);
    if (const char* fault = search_both_ways(subject.get(), used, shape, searched)) return fault;
    at += length + 1;
  }
  if (const char* fault = check_plain_pass(searched, false)) return fault;
  return check_folded(searched);
}

// The recogniser's states of the program now compiled, its OP_END left
// out: its instructions other than groups.
inline std::size_t recogniser_states() {
  std::size_t states = 0;
  for (std::size_t at = 0; pattern_program[at] != OP_END;
       at += instruction_size(pattern_program + at)) {
    if (pattern_program[at] != OP_GROUP_BEGIN && pattern_program[at] != OP_GROUP_END) ++states;
  }
  return states;
}

// The pattern written out as many times as its program takes to need more
// than one word of the recogniser's states; then, when that compiles, the
// same subjects with that program.
inline const char* run_long_form(const char* pattern, const std::uint8_t* data, std::size_t size,
                                 std::size_t at) {
  const std::size_t states = recogniser_states();
  if (states == 0) return nullptr;
  std::string text;
  for (std::size_t copies = 63 / states + 1; copies > 0; --copies) text += pattern;
  const std::unique_ptr<char[]> copy =
      exact_copy(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  ProgramShape shape;
  const char* message = re_compile(copy.get());
  if (const char* fault = check_compile_result(message, false, &shape)) return fault;
  // Copies may read differently side by side ("a\\" twice is "a\\a\\"), and
  // so stay within one word.
  if (message != nullptr || !recogniser_holds_program() ||
      current_program_facts().recogniser.words < 2) {
    return nullptr;
  }
  return search_subjects(data, size, at, shape);
}

inline const char* run_pattern_engine_case(const std::uint8_t* data, std::size_t size) {
  reset_pattern_engine();
  const void* nul = std::memchr(data, 0, size);
  const std::size_t pattern_length =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data)
                     : size;
  const std::unique_ptr<char[]> pattern = exact_copy(data, pattern_length);
  ProgramShape shape;
  const char* message = re_compile(pattern.get());
  if (const char* fault = check_compile_result(message, pattern_length == 0, &shape)) {
    return fault;
  }
  if (const char* fault = search_subjects(data, size, pattern_length + 1, shape)) return fault;
  if (message != nullptr || !recogniser_holds_program() ||
      current_program_facts().recogniser.words > 1) {
    return nullptr;
  }
  return run_long_form(pattern.get(), data, size, pattern_length + 1);
}

}  // namespace varlok::fuzz

#endif  // VARLOK_FUZZ_PATTERN_ENGINE_CASE_H
