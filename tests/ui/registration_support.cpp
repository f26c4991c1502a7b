/*
 * Builds the registry contents a registration should leave and reads or plants the real ones, so
 * that tests can compare the two. Each registry helper opens an accessor of its own and shares no
 * state with the program's window. The fixture writes a table into the test's folder, starts the
 * program by creating its main window, and collects the messages the scripted dialogs caught.
 * ExpectSmallBookRegistered joins both halves: it checks the stored values first, then what the
 * window and the open table show.
 */
#include "registration_support.h"

#include "registration/comma_text.h"
#include "registry/registry.h"
#include "store/base.h"
#include "text/cp1251.h"
#include "ui/widgets/screen.h"

namespace uitest {

namespace {

// Writes the low byte first: 300 in a width of 2 becomes 2C 01. The caller sees to it that the
// bytes fit in the block.
void PutLE(std::vector<std::uint8_t>& b, std::size_t at, std::size_t width, std::uint32_t v) {
    for (std::size_t i = 0; i < width; ++i, v >>= 8) b[at + i] = static_cast<std::uint8_t>(v & 0xFF);
}

// The street list of SmallPhoneBook as the registry must hold it.
std::string SmallBookStreets() {
    // The list is joined from the padded 1251 values and only then turned into UTF-8, the form
    // StoredString is compared in.
    return text::Cp1251ToUtf8(registration::ToCommaText({Street("Ленина"), Street("Мира"), Street("Садовая")}));
}

}  // namespace

// The block is the record count at 0, five entries of 14 bytes from 4 to 73, the path's length at
// 74, the path from 75 and the street count at 332, which ends it at 336. It needs at least five
// fields and a path of at most 255 bytes, as the length has one byte.
std::vector<std::uint8_t> ExpectedIDBase(std::int32_t recCount, const std::vector<testkit::DbfField>& fileFields,
                                         const std::string& path, std::int32_t streetCount) {
    std::vector<std::uint8_t> b(336, 0);
    PutLE(b, 0, 4, static_cast<std::uint32_t>(recCount));
    // The entries stand surname first, then the phone: the file's second
    // field, then its first, third, fourth and fifth.
    const std::size_t order[5] = {1, 0, 2, 3, 4};
    for (std::size_t e = 0; e < 5; ++e) {
        const auto& f = fileFields[order[e]];
        const std::size_t at = 4 + 14 * e;
        // An entry starts with the value 10 however long the name is, then has the name in up to
        // ten bytes, the rest left zero. The field's length stands at offset 12, so for the second
        // entry, which starts at 18, it is at 30.
        b[at] = 10;
        for (std::size_t i = 0; i < f.name.size() && i < 10; ++i) b[at + 1 + i] = static_cast<std::uint8_t>(f.name[i]);
        PutLE(b, at + 12, 2, f.len);
    }
    b[74] = static_cast<std::uint8_t>(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) b[75 + i] = static_cast<std::uint8_t>(path[i]);
    PutLE(b, 332, 4, static_cast<std::uint32_t>(streetCount));
    return b;
}

std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::string out;
    if (a.size() != b.size()) out += "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "; ";
    // Blocks of unequal size are still compared over their common part, so a failure shows both.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            out += "at " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]) + "; ";
    return out;
}

std::vector<std::uint8_t> StoredBinary(const std::string& value) {
    platform::Registry reg;
    if (!reg.OpenKey(kKey, false)) return {};
    std::vector<std::uint8_t> bytes(4096);
    // The buffer is cut to the count the read returns, so the size of the result can be compared
    // too.
    bytes.resize(reg.ReadBinaryData(value, bytes.data(), bytes.size()));
    return bytes;
}

std::string StoredString(const std::string& value) {
    platform::Registry reg;
    if (!reg.OpenKey(kKey, false)) return {};
    return reg.ReadString(value);
}

bool ValueStored(const std::string& key, const std::string& value) {
    platform::Registry reg;
    return reg.OpenKey(key, false) && reg.ValueExists(value);
}

void StoreString(const std::string& key, const std::string& value, const std::string& text) {
    platform::Registry reg;
    // True creates a missing key, so a test can plant values before the program has ever run; the
    // readers above pass false and leave the registry as it is.
    reg.OpenKey(key, true);
    reg.WriteString(value, text);
}

void StoreBinary(const std::string& key, const std::string& value, const std::vector<std::uint8_t>& bytes) {
    platform::Registry reg;
    reg.OpenKey(key, true);
    reg.WriteBinaryData(value, bytes.data(), bytes.size());
}

void DeleteStored(const std::string& value) {
    platform::Registry reg;
    reg.OpenKey(kKey, false);
    reg.DeleteValue(value);
}

std::string Street(const char* utf8, std::size_t len) {
    // The text must be expressible in 1251, as the result is used unchecked. Padding follows the
    // conversion because the length counts 1251 bytes: "Мира" is 4 bytes and gets 26 blanks, while
    // in UTF-8 it would be 8.
    std::string s = *text::Utf8ToCp1251(utf8);
    s.resize(len, ' ');
    return s;
}

void StartTest::TearDown() {
    // The window goes while the folder and the scripted dialogs, members of the fixture, still
    // exist.
    form.reset();
    widgets::SetScreenPixelsPerInch(std::nullopt);
}

void StartTest::Start(const std::string& tableArgument) {
    // Without this the new window would be built while the old one still lived, since the
    // assignment below frees the old one last.
    form.reset();
    widgets::SetScreenPixelsPerInch(96);
    form = std::make_unique<ui::TForm1>(tableArgument);
}

std::vector<QString> StartTest::MessageTexts() const {
    std::vector<QString> texts;
    for (const auto& m : dialogs.Messages) texts.push_back(m.Text);
    return texts;
}

std::string StartTest::WriteTable(const testkit::DbfTable& table, const std::string& name) {
    const std::string path = folder.Table(name);
    table.WriteTo(path);
    return path;
}

void RegistrationTest::ExpectSmallBookRegistered(const std::string& path) {
    EXPECT_EQ(StoredString("Version"), "2.0.0.0");
    // Comparing the list of differences with an empty string makes a failure name the offsets that
    // are wrong.
    EXPECT_EQ(Differences(StoredBinary("IDBase"), ExpectedIDBase(10, testkit::DbfTable::DefaultFields(), path, 3)), "");
    EXPECT_EQ(StoredString("Street"), SmallBookStreets());
    EXPECT_EQ(form->lbCZap->text(), QStringLiteral("в базе: 10  "));
    // A fatal check, so that item 1 is not read from a list that is too short.
    ASSERT_EQ(form->DBUl->count(), 3);
    EXPECT_EQ(form->DBUl->itemText(1), Q("Мира") + QString(26, QLatin1Char(' ')));
    EXPECT_TRUE(store::TelBase->FOpen());
    EXPECT_EQ(store::TelBase->FFileName(), path);
}

}  // namespace uitest
