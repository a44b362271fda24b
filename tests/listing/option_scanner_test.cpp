// Tests for listing/option_scanner.cpp: a table of argument vectors, each
// with the results of successive getopt calls and the messages written.
#include "listing/option_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlok {
namespace {

// Spells out a null optarg in the table; the scan test compares optarg with it as a pointer, not
// as text.
constexpr const char* kNone = nullptr;

// What one getopt call must return and the state it must leave. The index moves on only when an
// argument is used up: for "-ip" the 'i' leaves optind at 1, and the 'p' that ends the cluster
// moves it to 2.
struct Step {
  int result;
  int optind_after;
  const char* optarg_after;  // kNone for a null optarg
};

struct ScanCase {
  const char* name;
  std::vector<std::string> args;  // after element 0, which is "P"
  std::vector<Step> steps;        // the last step's result is -1
  // Everything the whole scan writes to standard error, in call order; empty when no call reports
  // a fault.
  std::string messages;
};

// Its name, for the test names and failures, in place of its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}

// Argument texts that getopt may point into; they outlive the scan.
struct ArgVector {
  // All texts are in place before the first pointer is taken, because a growing vector may move
  // its strings and leave earlier pointers dangling. Copying an ArgVector would have the same
  // effect: the copy's pointers would still lead into the source's texts.
  explicit ArgVector(const std::vector<std::string>& args) : texts{"P"} {
    texts.insert(texts.end(), args.begin(), args.end());
    for (std::string& text : texts) pointers.push_back(text.data());
    // The closing null follows the argv convention and is not counted by argc(), which goes by
    // texts.
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts.size()); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// Every case is scanned with the letters "Ff:ip", so only 'f' takes an argument. It comes from the
// rest of the cluster if there is one ("-fi" gives "i", optind 2), otherwise from the next element
// whatever it looks like ("-f", "-i" gives "-i", optind 3). A fault leaves optarg as the last good
// option set it.
const ScanCase kCases[] = {
    {"WorkedExample",
     {"-ip", "-f", "x.idx", "zip"},
     {{'i', 1, kNone}, {'p', 2, kNone}, {'f', 4, "x.idx"}, {-1, 4, "x.idx"}},
     ""},
    {"IllegalOption", {"-x", "foo"}, {{'?', 2, kNone}, {-1, 2, kNone}}, "P: illegal option -- x\n"},
    {"IllegalThenValidInOneCluster",
     {"-xi"},
     {{'?', 1, kNone}, {'i', 2, kNone}, {-1, 2, kNone}},
     "P: illegal option -- x\n"},
    {"ColonIsNeverALetter", {"-:"}, {{'?', 2, kNone}, {-1, 2, kNone}}, "P: illegal option -- :\n"},
    {"ArgumentInSameCluster", {"-ffile", "x"}, {{'f', 2, "file"}, {-1, 2, "file"}}, ""},
    {"ClusterRestIsArgument", {"-fi"}, {{'f', 2, "i"}, {-1, 2, "i"}}, ""},
    {"NextArgumentIsArgumentEvenWithDash", {"-f", "-i"}, {{'f', 3, "-i"}, {-1, 3, "-i"}}, ""},
    {"MissingArgument",
     {"-f"},
     {{'?', 2, kNone}, {-1, 2, kNone}},
     "P: option requires an argument -- f\n"},
    {"MissingArgumentAfterCluster",
     {"-if"},
     {{'i', 1, kNone}, {'?', 2, kNone}, {-1, 2, kNone}},
     "P: option requires an argument -- f\n"},
    {"DoubleDashEndsOptions", {"--", "-i"}, {{-1, 2, kNone}}, ""},
    {"DoubleDashWithTextIsConsumed", {"--x", "-i"}, {{-1, 2, kNone}}, ""},
    {"LoneDashIsOperand", {"-"}, {{-1, 1, kNone}}, ""},
    {"EmptyArgumentIsOperand", {"", "-i"}, {{-1, 1, kNone}}, ""},
    {"OperandEndsOptions", {"pat", "-i"}, {{-1, 1, kNone}}, ""},
    {"NoArguments", {}, {{-1, 1, kNone}}, ""},
    {"RepeatedAndAllLetters",
     {"-F", "-pp", "-fa", "-fb"},
     {{'F', 2, kNone},
      {'p', 2, kNone},
      {'p', 3, kNone},
      {'f', 4, "a"},
      {'f', 5, "b"},
      {-1, 5, "b"}},
     ""},
    {"FaultKeepsEarlierOptarg",
     {"-fa", "-z", "-f"},
     {{'f', 2, "a"}, {'?', 3, "a"}, {'?', 4, "a"}, {-1, 4, "a"}},
     "P: illegal option -- z\nP: option requires an argument -- f\n"},
    {"HighByteLetter", {"-\xe9"}, {{'?', 2, kNone}, {-1, 2, kNone}}, "P: illegal option -- \xe9\n"},
};

class OptionScannerTest : public testing::TestWithParam<ScanCase> {};

TEST_P(OptionScannerTest, Scans) {
  const ScanCase& c = GetParam();
  ArgVector argv(c.args);
  // The scanner's position lives in globals that outlast a test, so without the reset a case would
  // start where the previous one stopped.
  reset_option_scanner();
  testing::internal::CaptureStderr();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    // Failures name the call counting from 1, so "call 1" is steps[0].
    SCOPED_TRACE("call " + std::to_string(i + 1));
    EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), step.result);
    EXPECT_EQ(optind, step.optind_after);
    if (step.optarg_after == kNone) {
      EXPECT_EQ(optarg, nullptr);
    } else {
      ASSERT_NE(optarg, nullptr);
      EXPECT_STREQ(optarg, step.optarg_after);
    }
  }
  // Compared once after the last call, so a message from a call that should be silent also fails
  // the case.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionScannerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScanCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST(OptionScanner, OptargPointsIntoTheArgumentVector) {
  ArgVector argv({"-fname", "-f", "next"});
  reset_option_scanner();
  ASSERT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), 'f');
  // Element 1 is "-fname"; skipping the dash and the letter gives the address of "name". Comparing
  // addresses shows that no copy was made.
  EXPECT_EQ(optarg, argv.pointers[1] + 2);
  ASSERT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), 'f');
  EXPECT_EQ(optarg, argv.pointers[3]);
}

TEST(OptionScanner, OptoptHoldsLastCharacterExamined) {
  ArgVector argv({"-iz"});
  reset_option_scanner();
  testing::internal::CaptureStderr();
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), 'i');
  EXPECT_EQ(optopt, 'i');
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), '?');
  EXPECT_EQ(optopt, 'z');
  // Ends the capture and drops the text; a capture left open would make the next CaptureStderr
  // abort.
  testing::internal::GetCapturedStderr();
}

TEST(OptionScanner, OnlyFirstOccurrenceOfLetterCounts) {
  // 'a' first takes no argument, so the later "a:" is never looked at.
  ArgVector argv({"-ab"});
  reset_option_scanner();
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "aba:"), 'a');
  // Had "a:" been matched, the first call would have taken "b" as its argument and this one would
  // return -1.
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "aba:"), 'b');
  EXPECT_EQ(optind, 2);
}

TEST(OptionScanner, EndOfOptionsIsStable) {
  // Calling again after -1 must not scan the operand's letters as options.
  ArgVector argv({"-i", "zip"});
  reset_option_scanner();
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), 'i');
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), -1);
  EXPECT_EQ(getopt(argv.argc(), argv.pointers.data(), "Ff:ip"), -1);
  EXPECT_EQ(optind, 2);
}

TEST(OptionScanner, ResetRestoresStartValues) {
  ArgVector argv({"-fx"});
  reset_option_scanner();
  // Run only to move the globals off their start values: it leaves optind at 2 and optarg at "x".
  getopt(argv.argc(), argv.pointers.data(), "Ff:ip");
  reset_option_scanner();
  EXPECT_EQ(optind, 1);
  EXPECT_EQ(optarg, nullptr);
  EXPECT_EQ(optopt, 0);
  ASSERT_NE(opt_scan, nullptr);
  EXPECT_EQ(*opt_scan, '\0');
}

}  // namespace
}  // namespace varlok
