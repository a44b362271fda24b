/*
 * Checks that underscore counts as a word character and NUL does not.
 */
#include <gtest/gtest.h>
#include "pattern/program.h"
TEST(Smoke, WordChars) { EXPECT_TRUE(varlok::is_word_char('_')); EXPECT_FALSE(varlok::is_word_char(0)); }
