// Keeps the README's worked searches true: every fenced block in README.md
// whose first line is "$ varlok ..." is run on the sample index, and the
// rest of the block must be exactly what the program prints.
//
//   $ varlok -f examples/murvex.idx GAMES      <- the command
//   ARCHIVE.MURVEX.ORG PUBLIC DOMAIN LISTING   <- its standard output
#include <gtest/gtest.h>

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

// The "$ varlok" blocks of the README; arguments are split at blanks, and a
// word in single quotes loses them, as in the shell.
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
      examples.push_back({});
      current = &examples.back();
      std::istringstream words(line.substr(9));
      for (std::string word; words >> word;) {
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
          word = word.substr(1, word.size() - 2);
        }
        current->args.push_back(word);
      }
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

}  // namespace
}  // namespace varlok::e2e
