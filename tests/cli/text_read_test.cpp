// Reading a text table: a row keeps no more columns than it is asked to,
// however many it has, and no value longer than any field could be, so
// that a file of one huge line takes the memory of a short one.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/text_read.h"

namespace {

using cli::RowFault;
using cli::TextReader;
using cli::TextRow;

TEST(TextReaderTest, AWideRowKeepsTheColumnsAskedForAndCountsTheRest) {
    std::istringstream in("a,b,c\n" + std::string(300000, ',') + "\"x,y\",z\n1,2\n");
    TextReader reader(in, cli::TextFormat::Csv, 2);
    TextRow row;
    ASSERT_TRUE(reader.Next(row));
    EXPECT_EQ(row.columns, 3u);
    EXPECT_EQ(row.cells, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(reader.Next(row));
    EXPECT_EQ(row.line, 2u);
    EXPECT_EQ(row.columns, 300002u);  // the quoted comma is a value's
    EXPECT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells.capacity(), 2u);
    EXPECT_EQ(row.fault, RowFault::None);
    ASSERT_TRUE(reader.Next(row));
    EXPECT_EQ(row.cells, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(reader.Next(row));
}

TEST(TextReaderTest, AValueLongerThanAnyFieldIsCutAndTold) {
    std::istringstream in("1," + std::string(cli::kLongestValue + 10, 'a') + ",\"" +
                          std::string(cli::kLongestValue * 2, 'b') + "\"\n");
    TextReader reader(in, cli::TextFormat::Csv, 6);
    TextRow row;
    ASSERT_TRUE(reader.Next(row));
    EXPECT_EQ(row.fault, RowFault::ValueTooLong);
    EXPECT_EQ(row.faultCell, 1u);
    EXPECT_EQ(row.cells[1].size(), cli::kLongestValue);
    EXPECT_EQ(row.cells[2].size(), cli::kLongestValue);
}

TEST(TextReaderTest, OnlyAWholeByteOrderMarkIsSkipped) {
    const struct {
        std::string text;
        std::string first;
    } cases[] = {{"\xEF\xBB\xBF"
                  "a,b\n",
                  "a"},
                 {"\xEF\xBB"
                  "a,b\n",
                  "\xEF\xBB"
                  "a"},
                 {"\xEF"
                  "a,b\n",
                  "\xEF"
                  "a"},
                 {"\xEF", "\xEF"},
                 {"\xEF\xBB\xBF", ""}};
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        TextReader reader(in, cli::TextFormat::Csv, 6);
        TextRow row;
        if (c.first.empty()) {
            EXPECT_FALSE(reader.Next(row));
            continue;
        }
        ASSERT_TRUE(reader.Next(row));
        EXPECT_EQ(row.cells[0], c.first);
    }
}

}  // namespace
