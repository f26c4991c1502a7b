// The registry's text format: what is written, what is read, and what
// cannot be read, with its line.
#include <gtest/gtest.h>

#include <sstream>
#include <ostream>
#include <string>

#include "platform/reg_text.h"
#include "registry_fixture.h"

namespace {

using namespace std::string_literals;
using regtest::Crlf;
using regtest::TitleOf;
using platform::reg::DecodeRegBytes;
using platform::reg::FormatRegText;
using platform::reg::Key;
using platform::reg::KeyPath;
using platform::reg::kTypeBinary;
using platform::reg::kTypeDword;
using platform::reg::kTypeString;
using platform::reg::ParseRegText;
using platform::reg::RegSyntaxError;

// Several tests open this key again after parsing, so its parts double as the expected path of a
// section below HKEY_CURRENT_USER.
const KeyPath kAbonix{"SOFTWARE", "Norvik", "Abonix"};

// Every key and value in one line each, for comparing trees.
std::string Dump(const Key& key, const std::string& path = "") {
    std::ostringstream out;
    out << "[" << path << "]\n";
    for (const auto& v : key.Values()) {
        out << v.name << " type " << v.type << " =";
        // Reading the bytes as unsigned char keeps those above 0x7F positive: 0xff prints as 255,
        // not -1. A value with no data leaves nothing after the equals sign.
        for (unsigned char c : v.data) out << ' ' << int(c);
        out << "\n";
    }
    // The recursion passes the path down, so the root, with its empty path, prints "[]" and a
    // child A prints "[\A]". Values and children appear in the order the tree holds them, so two
    // trees differing in order alone dump differently.
    for (const Key& child : key.Children()) out << Dump(child, path + "\\" + child.Name());
    return out.str();
}

TEST(RegText, WritesRegeditLayout) {
    Key root;
    Key& abonix = root.Ensure(kAbonix);
    abonix.SetValue("Version", kTypeString, "2.0.0.0");
    // The explicit length keeps the NUL in the middle; without it the string would end after the
    // first byte.
    abonix.SetValue("Option", kTypeBinary, std::string("\x01\x00\xff", 3));
    abonix.SetValue("Street", kTypeString, "\"Мира\",C:\\x");
    // "Software" has to find the SOFTWARE key made above. The expected text therefore has one
    // SOFTWARE and one Norvik section, both in the spelling that came first.
    root.Ensure({"Software", "Norvik", "Телефонный справочник"});
    // Keys without values still get a section, and a blank line closes each one. In strings a
    // quote becomes \" and a backslash is doubled, so C:\x is written as C:\\x.
    EXPECT_EQ(FormatRegText(root), Crlf("Windows Registry Editor Version 5.00\n"
                                        "\n"
                                        "[HKEY_CURRENT_USER\\SOFTWARE]\n"
                                        "\n"
                                        "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik]\n"
                                        "\n"
                                        "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\n"
                                        "\"Version\"=\"2.0.0.0\"\n"
                                        "\"Option\"=hex:01,00,ff\n"
                                        "\"Street\"=\"\\\"Мира\\\",C:\\\\x\"\n"
                                        "\n"
                                        "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Телефонный справочник]\n"
                                        "\n"));
}

TEST(RegText, WrapsLongBinaryValuesLikeRegedit) {
    Key root;
    // 336 bytes take two digits each and 335 commas between them, 1007 characters in all, which
    // cannot fit on fewer than a dozen lines of 80.
    root.Ensure(kAbonix).SetValue("IDBase", kTypeBinary, std::string(336, '\x5a'));
    const std::string text = FormatRegText(root);
    std::istringstream lines(text);
    int continued = 0;
    for (std::string line; std::getline(lines, line);) {
        // getline cuts at the line feed only, so the carriage return is still in the line and
        // counts towards the 80. It also stands after the backslash that marks a continued line.
        EXPECT_LE(line.size(), 80u) << line;
        if (line.ends_with("\\\r")) ++continued;
    }
    EXPECT_GT(continued, 10);
    EXPECT_EQ(Dump(ParseRegText(text)), Dump(root));
}

TEST(RegText, KeepsTypesItDoesNotUse) {
    const std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Count\"=dword:0000012c\n"
        "\"Path\"=hex(2):25,00,41,00,00,00\n"
        "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
        "@=\"default\"\n";
    const Key tree = ParseRegText(text);
    const auto* count = tree.Find({"Software", "Other"})->FindValue("Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type, kTypeDword);
    // 0x12c is 300. The text shows the number with its highest digit first, while the data holds
    // the lowest byte first: 2c 01 00 00.
    EXPECT_EQ(count->data, std::string("\x2c\x01\x00\x00", 4));
    const std::string written = FormatRegText(tree);
    EXPECT_NE(written.find("\"Count\"=dword:0000012c"), std::string::npos) << written;
    EXPECT_NE(written.find("\"Big\"=hex(b):01,02"), std::string::npos) << written;
    EXPECT_NE(written.find("@=\"default\""), std::string::npos) << written;
    // This also covers Path, which is not searched for in the written text above.
    EXPECT_EQ(Dump(ParseRegText(written)), Dump(tree));
}

TEST(RegText, TextWithControlCharactersTravelsAsHexString) {
    Key root;
    root.Ensure(kAbonix).SetValue("Note", kTypeString, "a\r\nб");
    const std::string text = FormatRegText(root);
    // A line end inside quotes would split the value's line, so the text goes out as UTF-16 bytes,
    // low byte first: a is 61,00, the line end 0d,00,0a,00, б (U+0431) 31,04, and 00,00 ends the
    // string.
    EXPECT_NE(text.find("\"Note\"=hex(1):61,00,0d,00,0a,00,31,04,00,00"), std::string::npos) << text;
    // Reading turns the units back into UTF-8 and drops the terminating zero, so the data equals
    // what was set.
    EXPECT_EQ(ParseRegText(text).Find(kAbonix)->FindValue("Note")->data, "a\r\nб");
}

// ------------------------------------------------- what a person may write

struct ReadCase {
    const char* title;
    std::string text;
    std::string dump;  // Dump of the tree read
};
// Names the case in test listings by its title alone.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

class ReadingText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingText, GivesTree) { EXPECT_EQ(Dump(ParseRegText(GetParam().text)), GetParam().dump); }

const std::string kHead = "Windows Registry Editor Version 5.00\n";

// Dumps show bytes as decimals, so "1" is 49. In the merging case X overwrites x: the value
// becomes 50 but keeps its first spelling and place. Removing A\B leaves A, and removing the only
// value of C leaves C empty. In [HKEY_CURRENT_USER\A]B] the last bracket closes the section, so
// the key is named A]B.
INSTANTIATE_TEST_SUITE_P(
    RegText, ReadingText,
    ::testing::Values(
        ReadCase{"EmptyFile", "", "[]\n"},
        ReadCase{"HeaderOnly", kHead, "[]\n"},
        ReadCase{"CommentsBlanksAndSpaces",
                 "\n" + kHead + "; my settings\n\n  [HKEY_CURRENT_USER\\A]  \n\t\"x\" = \"1\"\n",
                 "[]\n[\\A]\nx type 1 = 49\n"},
        ReadCase{"RootNameInAnyCase", kHead + "[hkey_current_user\\A]\n\"x\"=\"1\"\n",
                 "[]\n[\\A]\nx type 1 = 49\n"},
        ReadCase{"SectionsMergeByNameInAnyCase",
                 kHead + "[HKEY_CURRENT_USER\\Abc]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\ABC]\n\"X\"=\"2\"\n\"y\"=\"3\"\n",
                 "[]\n[\\Abc]\nx type 1 = 50\ny type 1 = 51\n"},
        ReadCase{"RemovalLines",
                 kHead + "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n\"y\"=\"2\"\n[-HKEY_CURRENT_USER\\A\\B]\n"
                         "[HKEY_CURRENT_USER\\C]\n\"x\"=\"1\"\n\"x\"=-\n",
                 "[]\n[\\A]\n[\\C]\n"},
        ReadCase{"WrappedHexWithSpaces", kHead + "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01, 02,\\\n   03,\\\n  04\n",
                 "[]\n[\\A]\nb type 3 = 1 2 3 4\n"},
        ReadCase{"EmptyHex", kHead + "[HKEY_CURRENT_USER\\A]\n\"b\"=hex:\n", "[]\n[\\A]\nb type 3 =\n"},
        ReadCase{"ValuesOfRoot", kHead + "[HKEY_CURRENT_USER]\n\"x\"=\"1\"\n", "[]\nx type 1 = 49\n"},
        ReadCase{"EscapesOfOtherTools", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"a\\nb\\\\\"\n",
                 "[]\n[\\A]\nx type 1 = 97 10 98 92\n"},
        ReadCase{"BracketInKeyName", kHead + "[HKEY_CURRENT_USER\\A]B]\n", "[]\n[\\A]B]\n"}),
    TitleOf());

// ---------------------------------------------------- what cannot be read

struct BadCase {
    const char* title;
    std::string text;
    // Counted from 1 over the lines of the file, so a wrapped value is blamed on the line where
    // the mistake stands, not on the one where the value begins.
    int line;
    std::string reason;  // a part of the reason given
};
// Names the case in test listings by its title alone.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.title; }

class BadText : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadText, NamesLineAndReason) {
    try {
        // Some cases already fail while the bytes are decoded, others only while the text is
        // parsed. Both steps run inside the try because both report with the same exception type.
        ParseRegText(DecodeRegBytes(GetParam().text));
        ADD_FAILURE() << "read without complaint";
    } catch (const RegSyntaxError& e) {
        EXPECT_EQ(e.Line(), GetParam().line) << e.what();
        EXPECT_NE(e.Reason().find(GetParam().reason), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    RegText, BadText,
    ::testing::Values(
        BadCase{"NoHeader", "[HKEY_CURRENT_USER\\A]\n", 1, "Windows Registry Editor Version 5.00"},
        BadCase{"OldHeader", "REGEDIT4\n", 1, "Windows Registry Editor Version 5.00"},
        BadCase{"ValueBeforeSection", kHead + "\"x\"=\"1\"\n", 2, "до первого раздела"},
        BadCase{"OtherHive", kHead + "[HKEY_LOCAL_MACHINE\\A]\n", 2, "HKEY_CURRENT_USER"},
        BadCase{"UnclosedSection", kHead + "[HKEY_CURRENT_USER\\A\n", 2, "скобки"},
        BadCase{"EmptyKeyName", kHead + "[HKEY_CURRENT_USER\\A\\\\B]\n", 2, "пустое имя"},
        BadCase{"UnclosedQuote", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\n", 3, "кавычки"},
        BadCase{"UnknownEscape", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"C:\\base\"\n", 3, "\\b"},
        BadCase{"NoEqualsSign", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\" \"1\"\n", 3, "знака ="},
        BadCase{"UnknownType", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=qword:1\n", 3, "тип"},
        BadCase{"BadHexByte", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n  0g\n", 4, "0g"},
        BadCase{"HexCutByEndOfFile", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n", 4, "обрывается"},
        BadCase{"LongDword", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:123456789\n", 3, "dword"},
        BadCase{"StrayText", kHead + "[HKEY_CURRENT_USER\\A]\nx=1\n", 3, "непонятная"},
        BadCase{"TextAfterString", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\" 2\n", 3, "лишние"},
        BadCase{"NotUtf8", kHead + "[HKEY_CURRENT_USER\\A]\n\"x\"=\"\xCC\xE8\xF0\xE0\"\n", 3, "UTF-8"},
        BadCase{"NulByte", kHead + std::string("\0", 1), 2, "нулевой"},
        BadCase{"Utf16BigEndian", "\xFE\xFF\0W"s, 1, "UTF-16BE"},
        BadCase{"Utf16CutInHalf", "\xFF\xFEW\0i\0\n\0x"s, 2, "половине"}),
    TitleOf());

TEST(RegText, DecodesRegeditUtf16Export) {
    const std::u16string text = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Ж]\r\n";
    std::string bytes = "\xFF\xFE";
    // Each unit goes out low byte first whatever the machine's own order: Ж (U+0416) becomes 16
    // 04.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    // The mark is gone, but the carriage returns stay: decoding leaves line ends alone.
    EXPECT_EQ(DecodeRegBytes(bytes), "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Ж]\r\n");
}

TEST(RegText, DropsUtf8ByteOrderMark) {
    EXPECT_EQ(DecodeRegBytes("\xEF\xBB\xBFWindows"), "Windows");
}

}  // namespace
