// Keeps the README's examples true, on the sample index:
//
// - every fenced block whose first line is "$ varlok ..." is run, and the
//   rest of the block must be exactly what the program prints;
//
//     $ varlok -f examples/murvex.idx GAMES      <- the command
//     ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING   <- its standard output
//
// - every line of a block that runs varlok, with variables before it, and
//   ends in a comment with "(N rows)" must list exactly N rows, on
//   standard output or in the listing file of -p.
//
//     IDX=examples/murvex.idx varlok -Fi zip   # ... (9 rows)
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Example {
  std::vector<std::string> args;
  std::string output;
};

// The words of a command line up to a comment; they are split at blanks,
// and a word in single quotes loses them, as in the shell.
std::vector<std::string> shell_words(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    if (word.front() == '#') break;
    if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
      word = word.substr(1, word.size() - 2);
    }
    result.push_back(word);
  }
  return result;
}

// The sample index as the README names it becomes the case's own copy.
std::string in_work_directory(std::string word) {
  const std::string sample = "examples/murvex.idx";
  const std::size_t at = word.find(sample);
  if (at != std::string::npos) word.replace(at, sample.size(), "murvex.idx");
  return word;
}

// The "$ varlok" blocks of the README.
std::vector<Example> readme_examples() {
  std::istringstream readme(read_file(VARLOK_SOURCE_DIR "/README.md"));
  std::vector<Example> examples;
  std::string line;
  bool in_block = false;
  Example* current = nullptr;
  while (std::getline(readme, line)) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      current = nullptr;
      continue;
    }
    if (!in_block) continue;
    if (current == nullptr && line.rfind("$ varlok ", 0) == 0) {
      examples.push_back({.args = shell_words(line.substr(9)), .output = ""});
      current = &examples.back();
      continue;
    }
    if (current != nullptr) current->output += line + "\n";
  }
  return examples;
}

TEST(Readme, WorkedSearchesPrintWhatTheReadmeShows) {
  const std::vector<Example> examples = readme_examples();
  ASSERT_FALSE(examples.empty()) << "README.md shows no \"$ varlok\" example";
  const std::string index = read_file(VARLOK_SOURCE_DIR "/examples/murvex.idx");
  for (const Example& example : examples) {
    Case c{.name = "ReadmeExample", .args = example.args, .files = {{"murvex.idx", index}}};
    for (std::string& arg : c.args) {
      if (arg == "examples/murvex.idx") arg = "murvex.idx";
    }
    Result result = run_varlok(c);
    EXPECT_EQ(result.stdout_bytes, in_output_line_ends(example.output)) << example.args.back();
    EXPECT_EQ(result.stderr_bytes, "");
    EXPECT_EQ(result.status, 0);
  }
}

struct CountedExample {
  std::string line;  // as the README shows it
  Case run;
  std::size_t rows = 0;
};

// The command lines of the README's blocks that end in "(N rows)".
std::vector<CountedExample> counted_examples() {
  std::istringstream readme(read_file(VARLOK_SOURCE_DIR "/README.md"));
  std::vector<CountedExample> examples;
  std::string line;
  bool in_block = false;
  while (std::getline(readme, line)) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      continue;
    }
    const std::size_t comment = line.find(" #");
    const std::size_t count_end = line.rfind(" rows)");
    if (!in_block || comment == std::string::npos || count_end == std::string::npos ||
        count_end < comment) {
      continue;
    }
    const std::size_t count_begin = line.rfind('(', count_end);
    CountedExample example{.line = line, .run = {.name = "ReadmeCountedExample"}};
    example.rows = std::stoul(line.substr(count_begin + 1, count_end - count_begin - 1));
    std::vector<std::string> words = shell_words(line.substr(0, comment));
    std::size_t w = 0;
    for (; w < words.size() && words[w].find('=') != std::string::npos; ++w) {
      example.run.env.push_back(in_work_directory(words[w]));
    }
    if (w == words.size() || words[w] != "varlok") continue;
    for (++w; w < words.size(); ++w) example.run.args.push_back(in_work_directory(words[w]));
    examples.push_back(example);
  }
  return examples;
}

// The rows of a listing: a 12-column name, two blanks, the type letter, a
// blank. Headings, rules and continued descriptions have no such start.
std::size_t count_rows(const std::string& listing) {
  std::istringstream lines(listing);
  std::size_t rows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 15 && line.compare(12, 2, "  ") == 0 &&
        (line[14] == 'A' || line[14] == 'B') && line[15] == ' ') {
      ++rows;
    }
  }
  return rows;
}

TEST(Readme, ExamplesListTheRowsTheirCommentsCount) {
  const std::vector<CountedExample> examples = counted_examples();
  ASSERT_GE(examples.size(), 3U) << "README.md counts the rows of fewer than three examples";
  const std::string index = read_file(VARLOK_SOURCE_DIR "/examples/murvex.idx");
  for (const CountedExample& example : examples) {
    Case c = example.run;
    c.files = {{"murvex.idx", index}};
    Result result = run_varlok(c);
    std::string listing = result.stdout_bytes;
    // -p writes into the file PAGER names, "more" when it is unset.
    std::string pager = "more";
    for (const std::string& variable : c.env) {
      if (variable.rfind("PAGER=", 0) == 0) pager = variable.substr(6);
    }
    if (result.files.count(pager) != 0) listing += result.files.at(pager);
    EXPECT_EQ(count_rows(listing), example.rows) << example.line;
    EXPECT_EQ(result.stderr_bytes, "") << example.line;
    EXPECT_EQ(result.status, 0) << example.line;
  }
}

}  // namespace
}  // namespace varlok::e2e
