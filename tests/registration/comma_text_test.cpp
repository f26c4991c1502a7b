/*
 * Checks the comma text format in both directions: pairs of entry lists and texts are written and
 * read back, then one loosely spaced text is only read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registration/comma_text.h"

namespace {

TEST(CommaTextTest, WritesAndReadsBackEveryEntry) {
    struct Case {
        std::vector<std::string> entries;
        std::string text;
    };
    // An empty list and a list of one empty entry must stay distinct, hence the bare quotes.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b ", "x"}, "\"a b \",x"},
        {{"say \"hi\"", "1,2"}, "\"say \"\"hi\"\"\",\"1,2\""},
        {{"a", "", "b"}, "a,,b"},
        {{"\t"}, "\"\t\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registration::ToCommaText(c.entries), c.text);
        EXPECT_EQ(registration::FromCommaText(c.text), c.entries);
    }
    // Blanks and control characters around entries are skipped when read.
    EXPECT_EQ(registration::FromCommaText("  a , \"b c\" ,d"), (std::vector<std::string>{"a", "b c", "d"}));
}

}  // namespace
