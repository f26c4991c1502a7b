// The registry's text format: what is written, what is read as regedit
// reads it, which lines are left out (with their number and reason), and
// which files are not read at all.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "registry/internal/reg_text.h"
#include "registry_fixture.h"
#include "text/cp1251.h"

namespace {

using namespace std::string_literals;
using platform::reg::FormatRegFile;
using platform::reg::FormatRegText;
using platform::reg::Key;
using platform::reg::KeyPath;
using platform::reg::kTypeBinary;
using platform::reg::kTypeDword;
using platform::reg::kTypeString;
using platform::reg::ReadRegText;
using platform::reg::RegSyntaxError;
using platform::reg::RegText;
using regtest::Crlf;
using regtest::TitleOf;
using regtest::Utf16LeWithBom;

// Checks the registry's text format in both directions by comparing trees and texts as plain
// strings. The writing tests build a Key tree and look at what FormatRegText or FormatRegFile
// gives for it, in several cases reading the output back. The reading tests run tables of cases:
// ReadingText for texts without problems, ProblemLines for single bad lines in otherwise readable
// texts, and RefusedFiles for texts that make ReadRegText throw. Dump flattens a tree for these
// comparisons, and Read fails the test if the reader reports a problem.
const KeyPath kAbonix{"SOFTWARE", "Norvik", "Abonix"};

// Every key and value in one line each, for comparing trees: strings as
// text, other data as byte values.
std::string Dump(const Key& key, const std::string& path = "") {
    // Goes depth first: a key's own line, then its values, then its children with the path
    // extended by a backslash and the child's name. The root starts from an empty path, so a dump
    // begins with [] and a key A below the root shows as [\A].
    std::ostringstream out;
    out << "[" << path << "]\n";
    for (const auto& v : key.Values()) {
        out << v.name << " type " << v.type << " =";
        if (v.type == kTypeString) {
            out << " \"" << v.data << "\"";
        } else {
            // The loop variable is unsigned so that byte ff shows as 255; as a signed char it
            // would show as -1.
            for (unsigned char c : v.data) out << ' ' << int(c);
        }
        out << "\n";
    }
    for (const Key& child : key.Children()) out << Dump(child, path + "\\" + child.Name());
    return out.str();
}

// The tree of a text that must read without a problem.
Key Read(const std::string& bytes) {
    RegText text = ReadRegText(bytes);
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not
    // compile in a function that returns a Key. After a failure the caller still gets the tree.
    EXPECT_EQ(text.problemCount, 0u) << (text.problems.empty() ? "" : text.problems.front().reason);
    return std::move(text.root);
}

std::string Ansi(const std::string& utf8) { return *text::Utf8ToCp1251(utf8); }

// ------------------------------------------------------------ writing

TEST(RegText, WritesRegeditLayout) {
    Key root;
    Key& abonix = root.Ensure(kAbonix);
    abonix.SetValue("Version", kTypeString, "2.0.0.0");
    // The length is given because the data holds a zero byte; built from the literal alone, the
    // string would end after 01.
    abonix.SetValue("Option", kTypeBinary, std::string("\x01\x00\xff", 3));
    abonix.SetValue("Street", kTypeString, "\"Мира\",C:\\x");
    // The path begins with Software while the tree already has SOFTWARE. Names match in any letter
    // case, so no second key appears, and the spelling of the first stays in the output.
    root.Ensure({"Software", "Norvik", "Телефонный справочник"});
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

TEST(RegText, FileIsThatTextInUtf16WithByteOrderMark) {
    Key root;
    root.Ensure({"Software", "Norvik", "Телефонный справочник"})
        .SetValue("Имя базы данных", kTypeString, "C:\\Базы\\тел.dbf");
    const std::string file = FormatRegFile(root);
    // Two comparisons are needed: this one ties the file's bytes to FormatRegText, and the next
    // shows that the reader recognises the byte order mark and gets the same tree, Cyrillic names
    // included.
    EXPECT_EQ(regtest::FromUtf16LeWithBom(file), FormatRegText(root));
    EXPECT_EQ(Dump(Read(file)), Dump(root));
}

// `count` times "5a", with a comma after each.
std::string Bytes5a(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "5a,";
    return s;
}

// regedit ends the first line of IDBase after 22 bytes, at 80 characters
// with the backslash, and each further one after 25.
TEST(RegText, WrapsLongBinaryValuesAsRegeditDoes) {
    Key root;
    // 336 bytes fill one line of 22, twelve of 25 and a last one of 14. The first line takes 13
    // characters for the name and hex:, 66 for the bytes and one for the backslash, 80 in all.
    root.Ensure(kAbonix).SetValue("IDBase", kTypeBinary, std::string(336, '\x5a'));
    const std::string text = FormatRegText(root);
    std::istringstream lines(text.substr(text.find("\"IDBase\"")));
    std::string line;
    std::getline(lines, line);
    // getline takes away the line feed but leaves the carriage return, so it is part of the
    // expected text here and below.
    EXPECT_EQ(line, "\"IDBase\"=hex:" + Bytes5a(22) + "\\\r");
    int count = 22;
    while (std::getline(lines, line) && line.ends_with("\\\r")) {
        EXPECT_EQ(line, "  " + Bytes5a(25) + "\\\r");
        count += 25;
    }
    EXPECT_EQ(line, "  " + Bytes5a(13) + "5a\r");
    // After twelve full lines count is 22 + 12 * 25 = 322, and the last line adds 14. This catches
    // a lost or repeated line, which the loop would let through.
    EXPECT_EQ(count + 14, 336);
    EXPECT_EQ(Dump(Read(text)), Dump(root));
}

TEST(RegText, KeepsTypesItDoesNotUse) {
    const std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Count\"=dword:0000012c\n"
        "\"Path\"=hex(2):25,00,41,00,00,00\n"
        "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
        "@=\"default\"\n";
    const Key tree = Read(text);
    const auto* count = tree.Find({"Software", "Other"})->FindValue("Count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type, kTypeDword);
    // A dword is kept as four bytes with the lowest first: 0000012c, which is 300, becomes 2c 01
    // 00 00. The length is given because of the zero bytes.
    EXPECT_EQ(count->data, std::string("\x2c\x01\x00\x00", 4));
    const std::string written = FormatRegText(tree);
    EXPECT_NE(written.find("\"Count\"=dword:0000012c"), std::string::npos) << written;
    EXPECT_NE(written.find("\"Path\"=hex(2):25,00,41,00,00,00"), std::string::npos) << written;
    EXPECT_NE(written.find("\"Big\"=hex(b):01,02"), std::string::npos) << written;
    EXPECT_NE(written.find("@=\"default\""), std::string::npos) << written;
    EXPECT_EQ(Dump(Read(written)), Dump(tree));
}

TEST(RegText, TextWithControlCharactersTravelsAsHexString) {
    Key root;
    root.Ensure(kAbonix).SetValue("Note", kTypeString, "a\r\nб");
    const std::string text = FormatRegText(root);
    // A line break inside quotes would split the line of the file, so the string is written as its
    // UTF-16LE bytes: a is 61,00, CR is 0d,00, LF is 0a,00, б is 31,04, and 00,00 ends it.
    EXPECT_NE(text.find("\"Note\"=hex(1):61,00,0d,00,0a,00,31,04,00,00"), std::string::npos) << text;
    // The terminator belongs to the written form and is dropped on reading, and the data is UTF-8
    // again.
    EXPECT_EQ(Read(text).Find(kAbonix)->FindValue("Note")->data, "a\r\nб");
}

// --------------------------------------- what regedit and a person write

struct ReadCase {
    const char* title;
    std::string text;
    std::string dump;  // Dump of the tree read
};
// Names the case in test listings by its title alone.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

// Empty, but needed: GoogleTest ties a parameterised suite to a fixture class with one parameter
// type, so each kind of case has its own.
class ReadingText : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingText, GivesTreeWithoutProblems) { EXPECT_EQ(Dump(Read(GetParam().text)), GetParam().dump); }

const std::string kHead = "Windows Registry Editor Version 5.00\n";
// Under this header the hex forms of string types hold code page 1251 bytes when the file itself
// is 8-bit. In hex(7) the byte cc is then М and is stored as UTF-16 1c 04, shown by Dump as 28 4.
const std::string kHead4 = "REGEDIT4\n";
const std::string kA = "[HKEY_CURRENT_USER\\A]\n";

// Some results are easy to misjudge. In RemovalLines the section with a minus deletes B but leaves
// its parent A, the value z after it goes nowhere, and deleting the absent y is no problem. In
// SectionsMergeByNameInAnyCase the later data wins, while the first spelling of key and value
// stays. In StringsOfHexValuesInUtf16 the data 41,00 gains the terminator it lacked and becomes 65
// 0 0 0. In Regedit4InUnicodeHasUtf16Strings the file's encoding, not its header, decides that
// 1c,04 is one UTF-16 unit.
INSTANTIATE_TEST_SUITE_P(
    RegText, ReadingText,
    ::testing::Values(
        ReadCase{"EmptyFile", "", "[]\n"}, ReadCase{"HeaderOnly", kHead, "[]\n"},
        ReadCase{"CommentsBlanksAndSpaces",
                 "\n" + kHead + "; my settings\n\n  [HKEY_CURRENT_USER\\A]  \n\t\"x\" = \"1\"\n",
                 "[]\n[\\A]\nx type 1 = \"1\"\n"},
        ReadCase{"RootNameInAnyCase", kHead + "[hkey_current_user\\A]\n\"x\"=\"1\"\n", "[]\n[\\A]\nx type 1 = \"1\"\n"},
        ReadCase{"SectionsMergeByNameInAnyCase",
                 kHead + "[HKEY_CURRENT_USER\\Abc]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\ABC]\n\"X\"=\"2\"\n\"y\"=\"3\"\n",
                 "[]\n[\\Abc]\nx type 1 = \"2\"\ny type 1 = \"3\"\n"},
        ReadCase{"RemovalLines",
                 kHead + "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n\"y\"=\"2\"\n[-HKEY_CURRENT_USER\\A\\B]\n"
                         "\"z\"=\"3\"\n[HKEY_CURRENT_USER\\C]\n\"x\"=\"1\"\n\"x\"=-\n\"y\"=- ; gone\n",
                 "[]\n[\\A]\n[\\C]\n"},
        ReadCase{"WrappedHexWithSpaces", kHead + kA + "\"b\"=hex:01, 02,\\\n   03,\\\n  04\n",
                 "[]\n[\\A]\nb type 3 = 1 2 3 4\n"},
        ReadCase{"EmptyHex", kHead + kA + "\"b\"=hex:\n", "[]\n[\\A]\nb type 3 =\n"},
        ReadCase{"ValuesOfRoot", kHead + "[HKEY_CURRENT_USER]\n\"x\"=\"1\"\n", "[]\nx type 1 = \"1\"\n"},
        ReadCase{"EscapesOfRegedit", kHead + kA + "\"x\"=\"a\\nb\\\\\\r\\\"\"\n\"q\\\"n\\\\\"=\"\"\n",
                 "[]\n[\\A]\nx type 1 = \"a\nb\\\r\"\"\nq\"n\\ type 1 = \"\"\n"},
        ReadCase{"BracketInKeyName", kHead + "[HKEY_CURRENT_USER\\A]B]\n", "[]\n[\\A]B]\n"},
        ReadCase{"Regedit4Header", kHead4 + "\n" + kA + "\"x\"=\"1\"\n", "[]\n[\\A]\nx type 1 = \"1\"\n"},
        ReadCase{"HeaderAfterBlanks", "  \tREGEDIT4\n" + kA, "[]\n[\\A]\n"},
        ReadCase{"CommentsAfterValues",
                 kHead + kA +
                     "\"s\"=\"1\" ; note\n\"t\"=\"2\"\t\t;note\n\"d\"=dword:00000002;note\n"
                     "\"e\"=dword:3 ; note\n\"b\"=hex:01,02 ;note\n\"c\"=hex:03,;note\n",
                 "[]\n[\\A]\ns type 1 = \"1\"\nt type 1 = \"2\"\nd type 4 = 2 0 0 0\ne type 4 = 3 0 0 0\n"
                 "b type 3 = 1 2\nc type 3 = 3\n"},
        ReadCase{"CommentAfterKeyLine", kHead + "[HKEY_CURRENT_USER\\A] ; the program's key\n\"x\"=\"1\"\n",
                 "[]\n[\\A]\nx type 1 = \"1\"\n"},
        ReadCase{"CommentAndBlankLinesInsideHex",
                 kHead + kA + "\"b\"=hex:01,02,\\\n\n  ; a note\n\t; another\n  03,\\ ; more\n\n  04\n\"x\"=\"1\"\n",
                 "[]\n[\\A]\nb type 3 = 1 2 3 4\nx type 1 = \"1\"\n"},
        ReadCase{"HexCutByEndOfFile", kHead + kA + "\"x\"=hex:01,\\\n", "[]\n[\\A]\nx type 3 = 1\n"},
        ReadCase{"CommentLinesOfAnyKind", kHead + kA + "#\"x\"=\"1\"\n  ;\"y\"=\"2\"\n  # note\n", "[]\n[\\A]\n"},
        ReadCase{"BlanksEverywhere",
                 "  REGEDIT4\n\t[HKEY_CURRENT_USER\\A]\n  \"x\"  \t=  \"  1  \"  \n\t@\t=\tdword:\t00000008\t\n",
                 "[]\n[\\A]\nx type 1 = \"  1  \"\n type 4 = 8 0 0 0\n"},
        ReadCase{"LineEndsOfEveryKind", "REGEDIT4\r\r[HKEY_CURRENT_USER\\A]\r\"x\"=\"1\"\n\"y\"=\"2\"\r\n\"z\"=\"3\"",
                 "[]\n[\\A]\nx type 1 = \"1\"\ny type 1 = \"2\"\nz type 1 = \"3\"\n"},
        ReadCase{"ShortDwordsAndLeadingZeros", kHead + kA + "\"d\"=dword:1\n\"b\"=hex:001,0ff\n",
                 "[]\n[\\A]\nd type 4 = 1 0 0 0\nb type 3 = 1 255\n"},
        ReadCase{"BackslashAfterKeyPath", kHead + "[HKEY_CURRENT_USER\\A\\]\n", "[]\n[\\A]\n"},
        ReadCase{"StringsOfHexValuesInUtf16", kHead + kA + "\"s\"=hex(1):1c,04,38,04,00,00\n\"m\"=hex(7):41,00\n",
                 "[]\n[\\A]\ns type 1 = \"Ми\"\nm type 7 = 65 0 0 0\n"},
        ReadCase{"StringsOfHexValuesInRegedit4AreAnsi",
                 kHead4 + kA + "\"s\"=hex(1):cc,e8,f0,e0,00\n\"e\"=hex(2):4c,69,00\n\"m\"=hex(7):cc,00\n",
                 "[]\n[\\A]\ns type 1 = \"Мира\"\ne type 2 = 76 0 105 0 0 0\nm type 7 = 28 4 0 0\n"},
        ReadCase{"AnsiFileInCodePage1251",
                 Ansi("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvik\\Телефонный справочник]\r\n"
                      "\"Имя базы данных\"=\"C:\\\\Базы\\\\тел.dbf\"\r\n"),
                 "[]\n[\\Software]\n[\\Software\\Norvik]\n[\\Software\\Norvik\\Телефонный справочник]\n"
                 "Имя базы данных type 1 = \"C:\\Базы\\тел.dbf\"\n"},
        ReadCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + kHead + "[HKEY_CURRENT_USER\\Ж]\n", "[]\n[\\Ж]\n"},
        ReadCase{"RegeditUnicodeExport",
                 Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Ж]\r\n"
                                u"\"Улица\"=\"Мира\"\r\n\"s\"=hex(1):1c,04,00,00\r\n\r\n"),
                 "[]\n[\\Ж]\nУлица type 1 = \"Мира\"\ns type 1 = \"М\"\n"},
        ReadCase{"Regedit4InUnicodeHasUtf16Strings",
                 Utf16LeWithBom(u"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n\"s\"=hex(1):1c,04\r\n"),
                 "[]\n[\\A]\ns type 1 = \"М\"\n"}),
    TitleOf());

// ------------------------- lines that regedit leaves out or reads otherwise

struct ProblemCase {
    const char* title;
    std::string text;
    int line;
    std::string reason;  // a part of the reason given
    std::string dump;    // what the rest of the file gives
};
// Names the case in test listings by its title alone.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.title; }

class ProblemLines : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ProblemLines, AreNamedAndTheRestIsRead) {
    const ProblemCase& c = GetParam();
    const RegText text = ReadRegText(c.text);
    // front() below needs an entry, so the test must stop here if there is none. A case may give
    // further problems; the checks look at the first.
    ASSERT_FALSE(text.problems.empty());
    EXPECT_EQ(text.problems.front().line, c.line) << text.problems.front().reason;
    EXPECT_NE(text.problems.front().reason.find(c.reason), std::string::npos) << text.problems.front().reason;
    // Shows that the rest survives a bad line. The bad value is mostly absent, but in
    // UnknownEscapeReadAsRegeditDoes it is kept, with C:\base read as C:base, and still reported.
    EXPECT_EQ(Dump(text.root), c.dump);
}

// Each bad line stands between two good ones in [A].
std::string Between(const std::string& bad) { return kHead + kA + "\"x\"=\"1\"\n" + bad + "\n\"ok\"=\"2\"\n"; }
const std::string kRest = "[]\n[\\A]\nx type 1 = \"1\"\nok type 1 = \"2\"\n";

INSTANTIATE_TEST_SUITE_P(
    RegText, ProblemLines,
    ::testing::Values(
        ProblemCase{"UnclosedQuote", Between("\"y\"=\"1"), 4, "кавычки", kRest},
        ProblemCase{"UnclosedName", Between("\"y=\"1\""), 4, "знака =", kRest},
        ProblemCase{"NoEqualsSign", Between("\"y\" \"1\""), 4, "знака =", kRest},
        ProblemCase{"NulEscape", Between("\"y\"=\"a\\0\""), 4, "\\0", kRest},
        ProblemCase{"UnknownEscapeReadAsRegeditDoes", Between("\"y\"=\"C:\\base\""), 4, "\\b",
                    "[]\n[\\A]\nx type 1 = \"1\"\ny type 1 = \"C:base\"\nok type 1 = \"2\"\n"},
        ProblemCase{"UnknownType", Between("\"y\"=qword:1"), 4, "тип", kRest},
        ProblemCase{"TypeInCapitals", Between("\"y\"=DWORD:1"), 4, "тип", kRest},
        ProblemCase{"LongDword", Between("\"y\"=dword:000000001"), 4, "dword", kRest},
        ProblemCase{"DwordWithPrefix", Between("\"y\"=dword:0x12"), 4, "dword", kRest},
        ProblemCase{"HashAfterDword", Between("\"y\"=dword:12 #note"), 4, "dword", kRest},
        ProblemCase{"HashAfterString", Between("\"y\"=\"1\"#note"), 4, "лишние", kRest},
        ProblemCase{"TextAfterString", Between("\"y\"=\"1\" 2"), 4, "лишние", kRest},
        ProblemCase{"StrayText", Between("y=1"), 4, "непонятная", kRest},
        ProblemCase{"BadHexByte", Between("\"y\"=hex:01,\\\n  0g"), 5, "\"0g\"", kRest},
        ProblemCase{"HexByteTooBig", Between("\"y\"=hex:100"), 4, "\"100\"", kRest},
        ProblemCase{"BackslashRightAfterByte", Between("\"y\"=hex:01\\"), 4, "не шестнадцатеричный", kRest},
        ProblemCase{"CommaOnContinuationLine", Between("\"y\"=hex:01\\\n,02"), 4, "не шестнадцатеричный", kRest},
        ProblemCase{"ContinuationNotContinued", Between("\"y\"=hex:01,\\"), 4, "обрывается", kRest},
        ProblemCase{"HashLineInsideHex", Between("\"y\"=hex:01,\\\n  #note\n  02"), 4, "обрывается", kRest},
        ProblemCase{"OddHexString", Between("\"y\"=hex(1):41"), 4, "UTF-16", kRest},
        ProblemCase{"ControlCharacterInValueName", Between("\"y\\nz\"=\"1\""), 4, "управляющий", kRest},
        ProblemCase{"ValueBeforeFirstSection", kHead + "\"y\"=\"1\"\n" + kA + "\"ok\"=\"2\"\n", 2, "до первого раздела",
                    "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"OtherHive",
                    kHead + "[HKEY_LOCAL_MACHINE\\Software]\n\"y\"=hex:01,\\\n  02\n" + kA + "\"ok\"=\"2\"\n", 2,
                    "HKEY_CURRENT_USER", "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"UnclosedSection", kHead + "[HKEY_CURRENT_USER\\B\n\"y\"=\"1\"\n" + kA + "\"ok\"=\"2\"\n", 2,
                    "скобки", "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"EmptyKeyName", kHead + "[HKEY_CURRENT_USER\\A\\\\B]\n" + kA + "\"ok\"=\"2\"\n", 2, "пустое имя",
                    "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"BlankAfterBracket", kHead + "[ HKEY_CURRENT_USER\\B]\n\"y\"=\"1\"\n" + kA + "\"ok\"=\"2\"\n", 2,
                    "пробел", "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"RootRemoval", kHead + kA + "\"ok\"=\"2\"\n[-HKEY_CURRENT_USER]\n", 4, "корневой",
                    "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"NulByte", kHead + kA + "\"y\"=\"1\0\"\n\"ok\"=\"2\"\n"s, 3, "нулевой",
                    "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{"BrokenUtf16Character",
                    Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"y\"=\"" +
                                   std::u16string(1, char16_t(0xD800)) + u"\"\r\n\"ok\"=\"2\"\r\n"),
                    3, "UTF-16", "[]\n[\\A]\nok type 1 = \"2\"\n"},
        ProblemCase{
            "Utf16CutInHalf",
            Utf16LeWithBom(u"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"ok\"=\"2\"\r\n") + "x",
            4, "половине", "[]\n[\\A]\nok type 1 = \"2\"\n"}),
    TitleOf());

TEST(RegText, AllProblemsAreCountedAndTheFirstHundredKept) {
    std::string text = kHead + kA;
    for (int i = 0; i < 150; ++i) text += "\"y\"=\"1\n";
    const RegText read = ReadRegText(text);
    EXPECT_EQ(read.problemCount, 150u);
    ASSERT_EQ(read.problems.size(), 100u);
    EXPECT_EQ(read.problems.back().line, 102);
}

// --------------------------------------------------- the Windows limits

std::string KeyLine(int levels, const std::string& name) {
    std::string line = "[HKEY_CURRENT_USER";
    // Repeats the same name at each level: two levels of k give [HKEY_CURRENT_USER\k\k].
    for (int i = 0; i < levels; ++i) line += "\\" + name;
    return line + "]\n";
}

TEST(RegText, KeysWithinWindowsLimitsAreRead) {
    const std::string name255(255, 'k');
    // Both bounds are met exactly: 512 levels below the root, and a name of 255 characters.
    const Key tree = Read(kHead + KeyLine(512, "к") + KeyLine(1, name255));
    EXPECT_NE(tree.Find(KeyPath(512, "к")), nullptr);
    EXPECT_NE(tree.FindChild(name255), nullptr);
}

TEST(RegText, KeysBeyondWindowsLimitsAreLeftOut) {
    // The lines are: the header 1, the key 513 deep 2, its value x 3, the name of 256 characters
    // 4, Ж 5 and ok 6. The value x falls with its key and is no problem of its own, so two
    // problems are expected.
    const std::string text = kHead + KeyLine(513, "к") + "\"x\"=\"1\"\n" + KeyLine(1, std::string(256, 'k')) +
                             KeyLine(1, "Ж") + "\"ok\"=\"2\"\n";
    const RegText read = ReadRegText(text);
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_EQ(read.problems[0].line, 2);
    EXPECT_NE(read.problems[0].reason.find("512"), std::string::npos) << read.problems[0].reason;
    EXPECT_EQ(read.problems[1].line, 4);
    EXPECT_NE(read.problems[1].reason.find("255"), std::string::npos) << read.problems[1].reason;
    // No к key appears, so the levels within the bound are not created either when the path as a
    // whole is too deep.
    EXPECT_EQ(Dump(read.root), "[]\n[\\Ж]\nok type 1 = \"2\"\n");
}

// ------------------------------------------- files that are not read at all

struct RefusedCase {
    const char* title;
    std::string text;
    int line;
    std::string reason;  // a part of the reason given
};
// Names the case in test listings by its title alone.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.title; }

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFiles, NameLineAndReason) {
    try {
        // The result is dropped, as the exception is what counts. If none comes, the next line
        // fails the test; one of another type leaves the test and is reported by GoogleTest.
        ReadRegText(GetParam().text);
        ADD_FAILURE() << "read without complaint";
    } catch (const RegSyntaxError& e) {
        EXPECT_EQ(e.Line(), GetParam().line) << e.what();
        EXPECT_NE(e.Reason().find(GetParam().reason), std::string::npos) << e.what();
    }
}

// regedit imports nothing from a file whose first line is not one of its
// two headers exactly.
INSTANTIATE_TEST_SUITE_P(RegText, RefusedFiles,
                         ::testing::Values(RefusedCase{"NoHeader", kA, 1, "Windows Registry Editor Version 5.00"},
                                           RefusedCase{"HeaderOfOtherVersion", "REGEDIT 4\n" + kA, 1, "REGEDIT4"},
                                           RefusedCase{"HeaderInOtherCase", "regedit4\n" + kA, 1, "REGEDIT4"},
                                           RefusedCase{"HeaderOfVersion4",
                                                       "Windows Registry Editor Version 4.00\n" + kA, 1, "REGEDIT4"},
                                           RefusedCase{"TextBeforeHeader", "; note\nsettings\n" + kHead, 2, "REGEDIT4"},
                                           RefusedCase{"Garbage",
                                                       std::string("\x7f"
                                                                   "ELF\x02\x01\x01\0\0\0",
                                                                   10),
                                                       1, "нулевой"},
                                           RefusedCase{"Utf16BigEndian", "\xFE\xFF\0W"s, 1, "UTF-16BE"}),
                         TitleOf());

}  // namespace
