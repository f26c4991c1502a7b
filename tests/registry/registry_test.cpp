// The registry accessor's operations and results, the same on every system.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "registry/registry.h"
#include "registry_fixture.h"

namespace regtest {
namespace {

using platform::Registry;
using platform::RegistryError;

// Fills a buffer before a binary read. A position that still holds it afterwards was not written
// by the read.
constexpr unsigned char kUntouched = 0xA5;

// Byte i is i * step + 3, cut to eight bits, so the block is the same on each call and can be
// built once to write and again to compare. Bytes(4, 1) is 03 04 05 06.
std::string Bytes(std::size_t n, unsigned step) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * step + 3) & 0xFF);
    return bytes;
}

// A street list as comma text: blanks, commas and doubled quotes in it.
std::string LongCommaText() {
    // Without the C++ escapes the last item reads """Центральная"" ул.": the outer quotes enclose
    // it and each doubled quote stands for one. The comma in "Ленина, 5" belongs to the item
    // because it is inside quotes.
    std::string text = "\"        \",\"8 Марта           \",\"Ленина, 5\",\"\"\"Центральная\"\" ул.\"";
    // Adds 7,390 characters of unquoted items, each with a backslash and Ё in it, so the value is
    // long as well as awkward to escape.
    for (int i = 0; i < 300; ++i) text += ",Улица_" + std::to_string(i) + "_Ёлочная\\Нижняя";
    return text;
}

// ------------------------------------------------------------ key names

struct KeyNameCase {
    // Becomes part of the test's name through TitleOf, so it must be unique in its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* title;
    // Made in this order; a later path may run through parents that an earlier one made in other
    // letter case.
    std::vector<std::string> created;
    // Looked up afterwards and never created.
    std::string probe;
    bool exists;
};
// Names the case in test listings by its title alone.
void PrintTo(const KeyNameCase& c, std::ostream* os) { *os << c.title; }

// RegistryTest derives from plain ::testing::Test, so the parameter comes in through
// WithParamInterface. SetUp runs for each case, and keys made by one case are not there for the
// next.
class KeyNames : public RegistryTest, public ::testing::WithParamInterface<KeyNameCase> {};

TEST_P(KeyNames, ExistsAsExpected) {
    Registry reg;
    for (const std::string& path : GetParam().created) {
        ASSERT_TRUE(reg.OpenKey(At(path), true)) << path;
        // Leaves no key open, so the lookups below depend on the stored keys alone.
        reg.CloseKey();
    }
    EXPECT_EQ(reg.KeyExists(At(GetParam().probe)), GetParam().exists);
    // Opening without creating must agree with KeyExists. It comes second, so the answer of
    // KeyExists cannot owe anything to this call.
    EXPECT_EQ(reg.OpenKey(At(GetParam().probe), false), GetParam().exists);
}

// The rules in this table: letter case does not matter, in Cyrillic either, but Ё and Е are
// different letters; a name matches whole, so Norv does not find Norvik; parents come into being
// with a key, children do not; doubled and trailing backslashes are ignored.
INSTANTIATE_TEST_SUITE_P(
    Registry, KeyNames,
    ::testing::Values(
        KeyNameCase{"LatinInOtherCase", {"\\SOFTWARE\\Norvik\\Abonix"}, "\\software\\NORVIK\\abonix", true},
        KeyNameCase{"CyrillicInOtherCase",
                    {"\\Software\\Norvik\\Телефонный справочник"},
                    "\\SOFTWARE\\norvik\\ТЕЛЕФОННЫЙ СПРАВОЧНИК",
                    true},
        KeyNameCase{"YoInOtherCase", {"\\Ёлка"}, "\\ёЛКА", true}, KeyNameCase{"YeIsNotYo", {"\\Ёлка"}, "\\Елка", false},
        KeyNameCase{"OtherName", {"\\SOFTWARE\\Norvik\\Abonix"}, "\\SOFTWARE\\Norvik\\Abonix2", false},
        KeyNameCase{"BeginningOfName", {"\\SOFTWARE\\Norvik\\Abonix"}, "\\SOFTWARE\\Norv", false},
        KeyNameCase{"ParentMadeWithKey", {"\\SOFTWARE\\Norvik\\Abonix"}, "\\Software\\Norvik", true},
        KeyNameCase{"ChildNotMadeWithParent", {"\\SOFTWARE\\Norvik"}, "\\SOFTWARE\\Norvik\\Abonix", false},
        KeyNameCase{
            "DoubledAndTrailingBackslash", {"\\SOFTWARE\\Norvik\\Abonix"}, "\\SOFTWARE\\\\Norvik\\Abonix\\", true},
        KeyNameCase{"SharedParent",
                    {"\\SOFTWARE\\Norvik\\Abonix", "\\Software\\Norvik\\Телефонный справочник"},
                    "\\sOfTwArE\\nOrViK\\телефонный СПРАВОЧНИК",
                    true}),
    TitleOf());

// ----------------------------------------------------- opening and closing

TEST_F(RegistryTest, OpeningMissingKeyWithoutCreatingFailsAndLeavesNoKeyOpen) {
    Registry reg;
    // A key is open before the failing call, so that the write at the end can tell "no key open"
    // from "the earlier key still open". If \A had stayed open, the write would land there without
    // an error.
    ASSERT_TRUE(reg.OpenKey(At("\\A"), true));
    EXPECT_FALSE(reg.OpenKey(At("\\Missing"), false));
    EXPECT_FALSE(reg.KeyExists(At("\\Missing")));
    EXPECT_THROW(reg.WriteString("Version", "2.0.0.0"), RegistryError);
}

TEST_F(RegistryTest, RelativePathStartsAtOpenKey) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\SOFTWARE"), true));
    // No leading backslash and no At: the path continues from the open SOFTWARE key, and both
    // missing levels are created.
    ASSERT_TRUE(reg.OpenKey("Norvik\\Abonix", true));
    reg.WriteString("Version", "2.0.0.0");
    reg.CloseKey();
    // Opened by its full path and without creating, so this fails if the relative path led
    // anywhere else.
    ASSERT_TRUE(reg.OpenKey(At("\\SOFTWARE\\Norvik\\Abonix"), false));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
}

TEST_F(RegistryTest, PathWithBackslashStartsAtRootWhateverKeyIsOpen) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\A"), true));
    ASSERT_TRUE(reg.OpenKey(At("\\B"), true));
    EXPECT_TRUE(reg.KeyExists(At("\\B")));
    // This is where the second key would be had its path been taken as relative to the open \A.
    EXPECT_FALSE(reg.KeyExists(At("\\A\\B")));
}

TEST_F(RegistryTest, OpenedKeyKeepsValuesForLaterOpenings) {
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(At("\\SOFTWARE\\Norvik\\Abonix"), true));
        reg.WriteString("Version", "2.0.0.0");
    }
    Registry reg;
    // Asks to create a key that is already there: it must be opened as it stands, with its values
    // kept. Key and value names are both given in other letter case than when written.
    ASSERT_TRUE(reg.OpenKey(At("\\software\\norvik\\abonix"), true));
    EXPECT_EQ(reg.ReadString("VERSION"), "2.0.0.0");
}

TEST_F(RegistryTest, SecondAccessorSeesWritesOfFirst) {
    Registry first;
    Registry second;
    ASSERT_TRUE(first.OpenKey(At("\\K"), true));
    // Both accessors have the key open before anything is written, so neither may answer from a
    // copy taken at opening. The write goes one way and the deletion the other.
    ASSERT_TRUE(second.OpenKey(At("\\K"), false));
    first.WriteString("Street", "Мира");
    EXPECT_EQ(second.ReadString("Street"), "Мира");
    second.DeleteValue("Street");
    EXPECT_FALSE(first.ValueExists("Street"));
}

// Windows' own limits, kept with the same message on every system.
TEST_F(RegistryTest, KeysBeyondWindowsLimitsAreRefusedWithReason) {
    std::string deep = At("");
    // One level more than 512 whatever At puts in front; the long name below is likewise one
    // character past 255. The number paired with each path must appear in the error's text.
    for (int i = 0; i < 513; ++i) deep += "\\к";
    const std::string longName = At("\\") + std::string(256, 'k');
    Registry reg;
    for (const auto& [path, limit] : {std::pair{deep, "512"}, std::pair{longName, "255"}}) {
        try {
            reg.OpenKey(path, true);
            ADD_FAILURE() << "no error for " << limit;
        } catch (const RegistryError& e) {
            EXPECT_NE(std::string(e.what()).find(limit), std::string::npos) << e.what();
        }
    }
    // The first of the 513 levels. Its absence shows that the path is refused as a whole, before
    // any part of it is created.
    EXPECT_FALSE(reg.KeyExists(At("\\к")));
}

// ----------------------------------------------------------- deleting keys

class DeletingKeys : public RegistryTest {
protected:
    void SetUp() override {
        // Has to come first: it sets the prefix that At adds on Windows and XDG_CONFIG_HOME
        // elsewhere. Without it the keys below would be made outside this test's own registry.
        RegistryTest::SetUp();
        Registry reg;
        // \A and \A\B appear only as parents. \A2 begins with the same letter as \A, so a deletion
        // that compared the beginnings of paths would wrongly take it along.
        for (const char* path : {"\\A\\B\\C", "\\A\\B\\D", "\\A2"}) {
            ASSERT_TRUE(reg.OpenKey(At(path), true));
            reg.WriteString("Name", path);
        }
        ASSERT_TRUE(reg.OpenKey(At("\\A\\B"), false));
        reg.WriteBinaryData("Data", "\x01\x02", 2);
    }
};

TEST_F(DeletingKeys, RemovesKeyWithEverythingBelow) {
    Registry reg;
    EXPECT_TRUE(reg.DeleteKey(At("\\a")));
    for (const char* path : {"\\A", "\\A\\B", "\\A\\B\\C", "\\A\\B\\D"}) {
        EXPECT_FALSE(reg.KeyExists(At(path))) << path;
    }
    ASSERT_TRUE(reg.OpenKey(At("\\A2"), false));
    EXPECT_EQ(reg.ReadString("Name"), "\\A2");
}

TEST_F(DeletingKeys, RelativePathStartsAtOpenKey) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\A"), false));
    // Relative to the open \A, so it names \A\B\C; its sibling D must stay.
    EXPECT_TRUE(reg.DeleteKey("B\\C"));
    EXPECT_FALSE(reg.KeyExists(At("\\A\\B\\C")));
    EXPECT_TRUE(reg.KeyExists(At("\\A\\B\\D")));
}

TEST_F(DeletingKeys, MissingKeyIsReported) {
    Registry reg;
    // A missing key is answered with false, not with an exception, and its would-be parent is left
    // alone.
    EXPECT_FALSE(reg.DeleteKey(At("\\A\\X")));
    EXPECT_TRUE(reg.KeyExists(At("\\A\\B")));
}

TEST_F(DeletingKeys, RootCannotBeDeleted) {
    Registry reg;
    // Passed without At, because the rule concerns the root itself and not this test's part of it.
    EXPECT_THROW(reg.DeleteKey("\\"), RegistryError);
    EXPECT_TRUE(reg.KeyExists(At("\\A")));
}

TEST_F(DeletingKeys, OpenKeyDeletedMeanwhileReadsEmptyAndRefusesWrites) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\A\\B"), false));
    // A second accessor removes the parent while reg still has \A\B open. From then on reads
    // through reg find nothing, and a write raises an error instead of bringing the key back.
    Registry().DeleteKey(At("\\A"));
    EXPECT_FALSE(reg.ValueExists("Data"));
    EXPECT_EQ(reg.ReadString("Name"), "");
    EXPECT_THROW(reg.WriteString("Name", "x"), RegistryError);
    EXPECT_FALSE(reg.KeyExists(At("\\A\\B")));
}

// ---------------------------------------------------------------- reading

enum class Stored { Nothing, String, Binary };
enum class Read { String, Binary };

struct ReadCase {
    const char* title;
    Stored stored;
    std::string data;
    // Chooses ReadString or ReadBinaryData, independently of the stored type, so a table row can
    // mix the two.
    Read read;
    std::size_t room;  // the caller's buffer, for a binary read
    // When true, the error must name the value in quotes, and `result` stays empty because no byte
    // may reach the buffer.
    bool raises;
    std::string result;  // the text read, or the bytes that land in the buffer
};
// Names the case in test listings by its title alone.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.title; }

class ReadingValues : public RegistryTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadingValues, FollowsTheRules) {
    const ReadCase& c = GetParam();
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\SOFTWARE\\Norvik\\Abonix"), true));
    if (c.stored == Stored::String) reg.WriteString("IDBase", c.data);
    if (c.stored == Stored::Binary) reg.WriteBinaryData("IDBase", c.data.data(), c.data.size());
    // An empty string or a binary of no bytes still counts as an existing value, though it reads
    // the same as a missing one.
    EXPECT_EQ(reg.ValueExists("IDBase"), c.stored != Stored::Nothing);

    if (c.read == Read::String) {
        if (c.raises) {
            try {
                reg.ReadString("IDBase");
                ADD_FAILURE() << "no error";
            } catch (const RegistryError& e) {
                EXPECT_NE(std::string(e.what()).find("\"IDBase\""), std::string::npos) << e.what();
            }
        } else {
            EXPECT_EQ(reg.ReadString("IDBase"), c.result);
        }
        return;
    }
    // Eight bytes more than the read is told about, to catch writing past the end: for a room of
    // 32 the buffer has 40.
    std::vector<unsigned char> buffer(c.room + 8, kUntouched);
    // Stays 0 when the read raises, so the checks at the end then require the whole buffer to be
    // untouched.
    std::size_t count = 0;
    if (c.raises) {
        try {
            reg.ReadBinaryData("IDBase", buffer.data(), c.room);
            ADD_FAILURE() << "no error";
        } catch (const RegistryError& e) {
            EXPECT_NE(std::string(e.what()).find("\"IDBase\""), std::string::npos) << e.what();
        }
    } else {
        count = reg.ReadBinaryData("IDBase", buffer.data(), c.room);
        EXPECT_EQ(count, c.result.size());
    }
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count)), c.result);
    // Covers the unused part of the room and the eight bytes after it. With 20 bytes stored and a
    // room of 336, positions 20 to 343 must be unchanged.
    for (std::size_t i = count; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i], kUntouched) << "byte " << i << " changed";
    }
}

// Missing values read as empty without an error, while a wrong type raises one. So does a binary
// larger than the room: 337 bytes for 336 are refused, not cut short.
INSTANTIATE_TEST_SUITE_P(
    Registry, ReadingValues,
    ::testing::Values(
        ReadCase{"MissingStringIsEmpty", Stored::Nothing, "", Read::String, 0, false, ""},
        ReadCase{"MissingBinaryIsNoBytes", Stored::Nothing, "", Read::Binary, 336, false, ""},
        ReadCase{"EmptyString", Stored::String, "", Read::String, 0, false, ""},
        ReadCase{"EmptyBinary", Stored::Binary, "", Read::Binary, 32, false, ""},
        ReadCase{"BinaryOfBufferSize", Stored::Binary, Bytes(32, 5), Read::Binary, 32, false, Bytes(32, 5)},
        ReadCase{"ShorterBinaryFillsItsLength", Stored::Binary, Bytes(20, 3), Read::Binary, 336, false, Bytes(20, 3)},
        ReadCase{"LongerBinaryRaises", Stored::Binary, Bytes(337, 1), Read::Binary, 336, true, ""},
        ReadCase{"StringReadAsBinaryRaises", Stored::String, "2.0.0.0", Read::Binary, 336, true, ""},
        ReadCase{"BinaryReadAsStringRaises", Stored::Binary, Bytes(4, 1), Read::String, 0, true, ""}),
    TitleOf());

TEST_F(RegistryTest, WithNoKeyOpenNothingIsFound) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\K"), true));
    reg.WriteString("Version", "2.0.0.0");
    // The value exists but its key is closed, so reads treat it as missing. Writing and deleting
    // are stricter and raise an error, as ChangesWithNoKeyOpen checks.
    reg.CloseKey();
    unsigned char buffer[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_FALSE(reg.ValueExists("Version"));
    EXPECT_EQ(reg.ReadString("Version"), "");
    EXPECT_EQ(reg.ReadBinaryData("Version", buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], kUntouched);
}

// ------------------------------------------------- writing and deleting

struct ChangeCase {
    const char* title;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    void (*change)(Registry&);
};
// Names the case in test listings by its title alone.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.title; }

class ChangesWithNoKeyOpen : public RegistryTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangesWithNoKeyOpen, RaiseErrorNamingValue) {
    Registry reg;
    try {
        GetParam().change(reg);
        ADD_FAILURE() << "no error";
    } catch (const RegistryError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Option\""), std::string::npos) << e.what();
        // The Russian for "not open": the message has to give the reason as well as the value's
        // name.
        EXPECT_NE(std::string(e.what()).find("не открыт"), std::string::npos) << e.what();
    }
}

// DeleteValue belongs here too: with no key open it raises, whereas in an open key a missing value
// only makes it return false.
INSTANTIATE_TEST_SUITE_P(Registry, ChangesWithNoKeyOpen,
                         ::testing::Values(ChangeCase{"WriteString", [](Registry& r) { r.WriteString("Option", "x"); }},
                                           ChangeCase{"WriteBinaryData",
                                                      [](Registry& r) { r.WriteBinaryData("Option", "x", 1); }},
                                           ChangeCase{"DeleteValue", [](Registry& r) { r.DeleteValue("Option"); }}),
                         TitleOf());

TEST_F(RegistryTest, DeletingValueRemovesOnlyIt) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\K"), true));
    reg.WriteString("Version", "2.0.0.0");
    reg.WriteBinaryData("Option", "\x01", 1);
    EXPECT_TRUE(reg.DeleteValue("option"));
    EXPECT_FALSE(reg.ValueExists("Option"));
    EXPECT_FALSE(reg.DeleteValue("Option"));
    EXPECT_EQ(reg.ReadString("Version"), "2.0.0.0");
}

TEST_F(RegistryTest, WritingAgainReplacesValueAndItsType) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\K"), true));
    reg.WriteString("Option", "text");
    // The same value in other letter case. It must replace the string, not stand beside it, which
    // the failing ReadString at the end confirms.
    reg.WriteBinaryData("OPTION", "\x07\x08", 2);
    char buffer[2] = {};
    EXPECT_EQ(reg.ReadBinaryData("Option", buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "\x07\x08");
    EXPECT_THROW(reg.ReadString("Option"), RegistryError);
}

TEST_F(RegistryTest, TextThatIsNotUtf8IsRefused) {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\K"), true));
    // 0xCC opens a two-byte UTF-8 sequence, but 0xE8 cannot continue it. The write is refused
    // before anything is stored.
    EXPECT_THROW(reg.WriteString("Street", "\xCC\xE8\xF0\xE0"), RegistryError);  // code page 1251
    EXPECT_FALSE(reg.ValueExists("Street"));
}

// ------------------------------------------------------------ round trips

struct RoundTripCase {
    const char* title;
    std::string name;
    // Selects the binary or the string pair of calls, for writing and reading alike.
    bool binary;
    std::string data;
};
// Names the case in test listings by its title alone.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.title; }

class RoundTrips : public RegistryTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrips, ValueReadsBackUnchangedInNextAccessor) {
    const RoundTripCase& c = GetParam();
    {
        // This accessor is gone before the next one opens the key, so the value has to come from
        // the registry and not from the writer's memory.
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(At("\\SOFTWARE\\Norvik\\Abonix"), true));
        if (c.binary) {
            reg.WriteBinaryData(c.name, c.data.data(), c.data.size());
        } else {
            reg.WriteString(c.name, c.data);
        }
    }
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(At("\\SOFTWARE\\Norvik\\Abonix"), false));
    if (c.binary) {
        std::string buffer(c.data.size(), '\0');
        EXPECT_EQ(reg.ReadBinaryData(c.name, buffer.data(), buffer.size()), c.data.size());
        EXPECT_EQ(buffer, c.data);
    } else {
        EXPECT_EQ(reg.ReadString(c.name), c.data);
    }
}

// Bytes(256, 1) runs from 3 to 255 and on through 0, 1 and 2, so each byte value occurs once. The
// last case ends both name and data in a backslash: in .reg text the data becomes "\"\\", and
// without the escapes the closing quote would be misread.
INSTANTIATE_TEST_SUITE_P(
    Registry, RoundTrips,
    ::testing::Values(RoundTripCase{"RegistrationBlock", "IDBase", true, Bytes(336, 7)},
                      RoundTripCase{"SettingsBlock", "Option", true, Bytes(32, 11)},
                      RoundTripCase{"EveryByteValue", "Bytes", true, Bytes(256, 1)},
                      RoundTripCase{"Version", "Version", false, "2.0.0.0"},
                      RoundTripCase{"LongCommaText", "Street", false, LongCommaText()},
                      RoundTripCase{"CyrillicNameAndPath", "Имя базы данных", false, "C:\\Базы\\Телефоны 2024.dbf"},
                      RoundTripCase{"LineBreaksAndTabs", "Note", false, "первая\r\nвторая\tтретья\n"},
                      RoundTripCase{"EmptyText", "Empty", false, ""},
                      RoundTripCase{"QuotesAndBackslashAtEnd", "Quote\"d\\", false, "\"\\"}),
    TitleOf());

}  // namespace
}  // namespace regtest
