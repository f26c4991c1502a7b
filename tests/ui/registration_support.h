// What the registration and start-up tests share: the registry as another
// program would read it, the bytes a registration block must have, and a
// fixture that starts the program as a person would, step by step.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "testkit/dbf_writer.h"
#include "ui/telspr.h"
#include "ui_support.h"

namespace uitest {

inline const std::string kKey = "\\SOFTWARE\\Norvik\\Abonix";
inline const std::string kOlderKey = "\\Software\\Norvik\\Телефонный справочник";

// The 336 bytes of a registration, laid out here byte by byte from the
// table's fields (in the file's order), independently of the program.
std::vector<std::uint8_t> ExpectedIDBase(std::int32_t recCount, const std::vector<testkit::DbfField>& fileFields,
                                         const std::string& path, std::int32_t streetCount);

// Where two blocks differ, for a failure message; empty when they are the same.
std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Registry values as a second accessor reads them; empty when missing.
std::vector<std::uint8_t> StoredBinary(const std::string& value);
std::string StoredString(const std::string& value);
bool ValueStored(const std::string& key, const std::string& value);
void StoreString(const std::string& key, const std::string& value, const std::string& text);
void StoreBinary(const std::string& key, const std::string& value, const std::vector<std::uint8_t>& bytes);
void DeleteStored(const std::string& value);

// A street value as the window lists it: 1251 bytes, blanks to the field's length.
std::string Street(const char* utf8, std::size_t len = 30);

inline const QString kWelcome = QStringLiteral("Зеноб благодарит вас за использование программы Abonix");

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

class StartTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Starts the program (the window is created, not shown), on the table
    // named as on the command line, if any.
    void Start(const std::string& tableArgument = {});
    std::vector<QString> MessageTexts() const;
    std::string WriteTable(const testkit::DbfTable& table, const std::string& name = "book.dbf");

    UserFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<ui::TForm1> form;
};

class RegistrationTest : public StartTest {
protected:
    // The registration of SmallPhoneBook at `path`, as the registry must hold it.
    void ExpectSmallBookRegistered(const std::string& path);
};

}  // namespace uitest
