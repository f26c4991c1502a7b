// abonix-cli as a script sees it: output lines, exit statuses, and tables
// left untouched whenever a command is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"
#include "text/cp1251.h"
#include "text/dos_win.h"

namespace {

using testkit::DbfTable;

// Text goes from UTF-8 through code page 1251 to 866, one byte a letter, as the table counts a
// field's width: "Ленина" takes 6 of UL's 8 bytes, not the 12 of its UTF-8.
std::string Dos(const std::string& utf8) { return WinToDos(text::Utf8ToCp1251(utf8).value()); }

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs the command inside the test's process, with no shell between, so blanks and control
// characters in an argument arrive as written.
Result RunCli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err);
    return {status, out.str(), err.str()};
}

// table_ is the model of the file on disk: a test compares Bytes() with table_.Bytes() to show
// that nothing was written, or changes table_ and writes it again. dir_ must stay above path_,
// whose initialiser uses it.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The widths set the numbers expected below: 6 + 12 + 8 + 3 + 3 is 32, and the flag byte
        // makes a record 33 bytes. Record 2 carries the deletion mark.
        table_.fields = {{"TEL", 6}, {"FIO", 12}, {"UL", 8}, {"DOM", 3}, {"KV", 3}};
        table_.rows = {{{Dos("12345"), Dos("Петров А."), Dos("Ленина"), "1", "2"}},
                       {{Dos("54321"), Dos("Ёлкина Ю."), Dos("Мира"), "10", ""}, '*'},
                       {{Dos("12999"), Dos("Пешков"), Dos("Ленина"), "9", "15"}}};
        table_.WriteTo(path_);
    }
    std::string Bytes() const { return testkit::ReadFileBytes(path_); }

    testkit::TempDir dir_;
    std::string path_ = dir_.File("t.dbf");
    DbfTable table_;
};

TEST_F(CliTest, FindPrintsTabSeparatedEntriesInFoundOrderWithBlanksKept) {
    // Both surnames that begin with Пе are found, and --desc puts 12999 before 12345. The first
    // column stays the record's number in the table, not its place in the list.
    auto r = RunCli({"find", path_, "--fio", "Пе", "--sort", "tel", "--desc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "3\t12999 \tПешков      \tЛенина  \t9  \t15 \n"
              "1\t12345 \tПетров А.   \tЛенина  \t1  \t2  \n");
    // Under --ext the pattern 12? takes 12345 and 12999 alike, though both are longer than three
    // characters.
    r = RunCli({"find", path_, "--ext", "--tel", "12?", "--count"});
    EXPECT_EQ(r.out, "2\n");
    r = RunCli({"find", path_, "--ul", "Нет такой"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Record 1, Петров, comes first although Ё stands before П in the alphabet, and the marked
    // record 2 is listed like the others.
    r = RunCli({"find", path_, "--sort", "fio"});
    EXPECT_EQ(r.out.substr(0, 2), "1\t");
    EXPECT_NE(r.out.find("2\t54321 \tЁлкина Ю.   "), std::string::npos);
}

TEST_F(CliTest, WritesGoThroughTheStore) {
    // The steps build on each other. Append prints the new record's number, 4; delete prints how
    // many are left, 3, and the last record takes the gap, so number 1 is now Новикова. Record
    // numbers do not outlast a delete.
    auto r = RunCli({"append", path_, "777", "Новикова", "Садовая", "3", "4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");
    r = RunCli({"update", path_, "2", "000", "Ёжиков", "Мира", "11", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = RunCli({"get", path_, "2"});
    EXPECT_EQ(r.out, "2\t000   \tЁжиков      \tМира    \t11 \t1  \n");
    r = RunCli({"delete", path_, "1"});
    EXPECT_EQ(r.out, "3\n");
    r = RunCli({"get", path_, "1"});
    EXPECT_EQ(r.out, "1\t777   \tНовикова    \tСадовая \t3  \t4  \n");
    // Record 2 starts one record length past the header, and its first byte is the flag: the
    // update changed the values and left the mark.
    EXPECT_EQ(static_cast<unsigned char>(Bytes()[table_.HeaderLen() + table_.RecLen()]), '*');
}

// A value longer than its field is refused, as import refuses it, naming
// the field, its length and the value, and nothing is written; blanks at
// the end do not count. --truncate cuts it to the field and says so.
struct LongValue {
    const char* what;
    std::vector<std::string> args;  // after the command and the table
    const char* told;
    const char* kept;  // get 1 after --truncate, the record's line
};

TEST_F(CliTest, ValuesLongerThanTheirFieldAreRefusedUnlessTruncated) {
    const LongValue cases[] = {
        {"a telephone of 7 in a field of 6",
         {"1234567", "Петров А.", "Ленина", "1", "2"},
         "телефон: значение \"1234567\" - 7 знаков, а поле TEL вмещает 6",
         "1\t123456\tПетров А.   \tЛенина  \t1  \t2  \n"},
        {"a surname of 13 in a field of 12",
         {"12345", "Петров-Водкин", "Ленина", "1", "2"},
         "ФИО: значение \"Петров-Водкин\" - 13 знаков, а поле FIO вмещает 12",
         "1\t12345 \tПетров-Водки\tЛенина  \t1  \t2  \n"},
        {"a house of 4 in a field of 3",
         {"12345", "Петров А.", "Ленина", "12/3", "2"},
         "дом: значение \"12/3\" - 4 знака, а поле DOM вмещает 3",
         "1\t12345 \tПетров А.   \tЛенина  \t12/\t2  \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* command : {"append", "update"}) {
            SCOPED_TRACE(command);
            // Written anew for each command, since the --truncate run before it changed the file
            // and the comparison below needs the first state.
            table_.WriteTo(path_);
            std::vector<std::string> args{command, path_};
            if (std::string(command) == "update") args.push_back("1");
            args.insert(args.end(), c.args.begin(), c.args.end());
            auto r = RunCli(args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("ничего не записано"), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(Bytes(), table_.Bytes());

            args.push_back("--truncate");
            r = RunCli(args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("обрезано"), std::string::npos) << r.err;
            // append made record 4 and update changed record 1, so the number before the first tab
            // is dropped on both sides and one kept line serves both commands.
            const std::string n = std::string(command) == "update" ? "1" : "4";
            std::string line = RunCli({"get", path_, n}).out;
            EXPECT_EQ(line.substr(line.find('\t')), std::string(c.kept).substr(1));
        }
    }
    table_.WriteTo(path_);
    // The telephone has 10 characters but only 6 without its end blanks, just what TEL holds, so
    // there is not even a warning.
    auto r = RunCli({"append", path_, "123456    ", "Петров А.", "Ленина", "1  ", "2"});  // blanks do not count
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// --expect: the change is made only while the record holds the values a
// script read before; as get printed them (filling blanks kept) or trimmed.
TEST_F(CliTest, ExpectedValuesGuardUpdateAndDelete) {
    const std::vector<std::string> asPrinted = {"12999 ", "Пешков      ", "Ленина  ", "9  ", "15 "};
    const std::vector<std::string> trimmed = {"12999", "Пешков", "Ленина", "9", "15"};
    const auto with = [](std::vector<std::string> args, const std::vector<std::string>& expected) {
        args.push_back("--expect");
        args.insert(args.end(), expected.begin(), expected.end());
        return args;
    };
    // Only the flat is wrong, 16 for 15, and it alone is named: the trimmed values before it
    // matched their padded fields. Status 5 tells a script that the record is not as expected.
    auto r =
        RunCli(with({"update", path_, "3", "1", "Другой", "Мира", "2", "3"}, {"12999", "Пешков", "Ленина", "9", "16"}));
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find(path_), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Отличается квартира: в записи \"15\", а не \"16\""), std::string::npos) << r.err;
    EXPECT_EQ(Bytes(), table_.Bytes());
    r = RunCli(with({"delete", path_, "1"}, asPrinted));  // the values of record 3, not 1
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(Bytes(), table_.Bytes());
    r = RunCli(with({"update", path_, "3", "1", "Другой", "Мира", "2", "3"}, asPrinted));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunCli({"get", path_, "3"}).out, "3\t1     \tДругой      \tМира    \t2  \t3  \n");
    r = RunCli(with({"delete", path_, "3"}, trimmed));  // the old values: the record changed
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("Отличается телефон: в записи \"1\", а не \"12999\"; ФИО: в записи \"Другой\", а не "
                         "\"Пешков\"; улица: в записи \"Мира\", а не \"Ленина\"; дом: в записи \"2\", а не \"9\"; "
                         "квартира: в записи \"3\", а не \"15\""),
              std::string::npos)
        << r.err;
    // The values the update wrote do match, and 2 records are left.
    r = RunCli(with({"delete", path_, "3"}, {"1", "Другой", "Мира", "2", "3"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
}

TEST_F(CliTest, InfoShowsHeaderFieldsAndTheEndMark) {
    const auto r = RunCli({"info", path_});
    EXPECT_EQ(r.status, 0) << r.err;
    // Worked out from the fixture: 32 bytes, five descriptors of 32 and one closing byte make the
    // header's 193; three records of 33 and the end mark bring the file to 293.
    for (const char* line :
         {"Записей по заголовку: 3\n", "Длина заголовка: 193\n", "Длина записи: 33\n", "  TEL\t6\t(телефон)\n",
          "  KV\t3\t(квартира)\n", "Размер файла: 293\n", "Метка конца: на месте\n", "Целых записей в файле: 3\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
}

// Only the NULs that pad a name to ten bytes go; one inside it is shown.
TEST_F(CliTest, InfoShowsFieldNamesWithoutTheirPadding) {
    DbfTable t = table_;
    // Ten characters fill the name's place and leave no NUL after them.
    t.fields[0].name = "TELEPHONE1";
    // The length is given because a string built from the literal alone would stop at the NUL,
    // which the output shows as a backslash and 0.
    t.fields[1].name = std::string("F\0O", 3);
    t.fields[2].name = "";
    t.WriteTo(path_);
    const auto r = RunCli({"info", path_});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"  TELEPHONE1\t6\t(телефон)\n", "  F\\0O\t12\t(ФИО)\n", "  \t8\t(улица)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

// One refused command line. In the cases below status 2 is a wrong command line or value, 3 a
// table that cannot be opened, 4 a record number the table does not have.
struct Refusal {
    const char* what;
    std::vector<std::string> args;  // "T" stands for the table's path
    int status;
};

TEST_F(CliTest, RefusedCommandsExitWithTheirStatusAndWriteNothing) {
    // Among the numbers, 4294967297 is 2 to the 32nd power plus 1: cut to 32 bits it would be
    // record 1, and delete would take a real entry.
    const Refusal cases[] = {
        {"no command", {}, 2},
        {"unknown command", {"frob", "T"}, 2},
        {"unknown option", {"find", "T", "--name", "x"}, 2},
        {"option without value", {"find", "T", "--fio"}, 2},
        {"unknown sort", {"find", "T", "--sort", "dom"}, 2},
        {"too few values", {"append", "T", "1", "2"}, 2},
        {"too many values", {"delete", "T", "1", "2"}, 2},
        {"too few expected values", {"delete", "T", "1", "--expect", "1", "2", "3", "4"}, 2},
        {"too many expected values",
         {"update", "T", "1", "1", "2", "3", "4", "5", "--expect", "1", "2", "3", "4", "5", "6"},
         2},
        {"unknown option after the values", {"update", "T", "1", "1", "2", "3", "4", "5", "--force"}, 2},
        {"expected text outside code page 1251", {"delete", "T", "1", "--expect", "Ł", "", "", "", ""}, 2},
        {"record number not a number", {"delete", "T", "один"}, 2},
        {"text outside code page 1251", {"append", "T", "1", "Łukasz", "", "", ""}, 2},
        {"a sign code page 866 would read as another", {"append", "T", "1", "Иванов «Мир»", "", "", ""}, 2},
        {"a dash in an update", {"update", "T", "1", "1", "2", "3 – 4", "4", "5"}, 2},
        {"the number sign", {"append", "T", "1", "2", "3", "№5", ""}, 2},
        {"a control character", {"append", "T", "1\x01", "2", "3", "4", "5"}, 2},
        {"a tab in an update", {"update", "T", "1", "1", "2", "3", "4", "a\tb"}, 2},
        {"emoji in a criterion", {"find", "T", "--fio", "☎"}, 2},
        {"broken UTF-8", {"update", "T", "1", "\xFF", "", "", "", ""}, 2},
        {"missing table", {"find", "nowhere.dbf"}, 3},
        {"not a table", {"info", "garbage"}, 3},
        {"empty table name", {"get", "", "1"}, 3},
        {"update record 0", {"update", "T", "0", "1", "2", "3", "4", "5"}, 4},
        {"update past the end", {"update", "T", "4", "1", "2", "3", "4", "5"}, 4},
        {"delete past the end", {"delete", "T", "4"}, 4},
        {"delete a 64-bit number", {"delete", "T", "4294967297"}, 4},
        {"get record 0", {"get", "T", "0"}, 4},
        {"get past the end", {"get", "T", "9"}, 4},
    };
    // 500 bytes are more than the 193 of a header with five fields, so this file is refused for
    // what it holds, not for being short.
    testkit::WriteFileBytes(dir_.File("garbage"), std::string(500, 'g'));
    const std::string before = Bytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(a == "T" ? path_ : a == "garbage" ? dir_.File("garbage") : a);
        const auto r = RunCli(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // A refusal speaks on the error stream alone, so a script reading the output gets nothing
        // it could take for a result.
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(CliTest, MessagesNameTheTableAndThePlainReason) {
    auto r = RunCli({"delete", path_, "7"});
    EXPECT_NE(r.err.find(path_), std::string::npos) << r.err;
    r = RunCli({"info", dir_.File("absent.dbf")});
    EXPECT_NE(r.err.find(dir_.File("absent.dbf")), std::string::npos);
    EXPECT_NE(r.err.find(": файла с таким именем нет"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Open"), std::string::npos) << r.err;
    // This file exists but is too short for a header, so the reason differs from the absent one's.
    testkit::WriteFileBytes(dir_.File("short.dbf"), "abc");
    r = RunCli({"info", dir_.File("short.dbf")});
    EXPECT_NE(r.err.find("не открыта: заголовок файла не похож на таблицу из пяти полей"), std::string::npos) << r.err;
}

// Each value the table would keep as another character, or a control
// character, is refused with its field, the character and its code; the
// same text is a criterion find takes (it finds nothing), and a value
// --expect may find in a record written by another program.
TEST_F(CliTest, ValuesTheTableCannotHoldAreRefusedNamingFieldCharacterAndCode) {
    // At 17 characters the text is also too long for FIO's 12, yet the message has to name the
    // sign « and its code.
    auto r = RunCli({"append", path_, "1", "Иванов «Мир» – ok", "Мира", "1", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ФИО: знак \"«\" (U+00AB) не входит в ASCII и русский алфавит: таблица хранит только их"),
              std::string::npos)
        << r.err;
    r = RunCli({"update", path_, "1", "1", "a", "x", "1", "\t"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("квартира: управляющий знак U+0009 (табуляция) в таблицу не записывается"), std::string::npos)
        << r.err;
    EXPECT_EQ(Bytes(), table_.Bytes());

    // A criterion may hold what code page 1251 has, as it has «, even though append refuses it.
    // Finding nothing is then an empty result with status 0, not an error.
    r = RunCli({"find", path_, "--fio", "«"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Two literals, because a hex escape takes in every hex digit that follows it: with the 5
    // joined on, it would be one number too large for a char.
    table_.rows[0].values[1] =
        "\xB9"
        "5";  // the byte 1251 gives the number sign, as an older program left it
    table_.WriteTo(path_);
    r = RunCli({"delete", path_, "1", "--expect", "12345", "№5", "Ленина", "1", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A refused character is told by what the table holds, ASCII and the
// Russian letters, never by a code page, which would name more than that:
// the same words for a value, a criterion and an expected value.
TEST_F(CliTest, RefusedCharactersAreToldByWhatTheTableHolds) {
    // The told part holds what differs, the character and its code; the check adds the rest of the
    // sentence, the same for all commands. U+0085 is a control character, so its code stands there
    // alone.
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* told;
    } cases[] = {
        {"a Latin letter with an accent", {"append", "T", "1", "Café", "", "", ""}, "знак \"é\" (U+00E9) "},
        {"a modifier apostrophe", {"append", "T", "1", "Д\xCA\xBCАртаньян", "", "", ""}, "знак \"ʼ\" (U+02BC) "},
        {"a C1 control", {"update", "T", "1", "1", "a\xC2\x85", "", "", ""}, "знак (U+0085) "},
        {"a sign 1251 has", {"append", "T", "1", "«Мир»", "", "", ""}, "знак \"«\" (U+00AB) "},
        {"a criterion", {"find", "T", "--fio", "Café"}, "знак \"é\" (U+00E9) "},
        {"an expected value", {"delete", "T", "1", "--expect", "Ł", "", "", "", ""}, "знак \"Ł\" (U+0141) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(a == "T" ? path_ : a);
        const auto r = RunCli(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(std::string(c.told) + "не входит в ASCII и русский алфавит: таблица хранит только их"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("1251"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("866"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Bytes(), table_.Bytes());
}

#ifndef _WIN32
// The system's own reason, not "no such file", for a name it refuses.
TEST_F(CliTest, ANameOverTheSystemsLimitIsToldSo) {
    // 304 characters with the extension, more than the 255 that file systems commonly allow for
    // one name.
    const std::string tooLong = dir_.File(std::string(300, 'a') + ".dbf");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", tooLong}, std::vector<std::string>{"check", tooLong},
          std::vector<std::string>{"import", path_, tooLong}}) {
        const auto r = RunCli(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("имя файла длиннее, чем позволяет система (ENAMETOOLONG)"), std::string::npos) << r.err;
        // The message for a missing file has this word in it, and would be the wrong reason for a
        // name the system does not accept.
        EXPECT_EQ(r.err.find("нет"), std::string::npos) << r.err;
    }
}
#endif

// "--" ends the options: what follows is taken as it is, "-h" too.
TEST_F(CliTest, TwoDashesEndTheOptions) {
    auto r = RunCli({"info", "--", path_});
    EXPECT_EQ(r.status, 0) << r.err;
    r = RunCli({"get", "--", path_, "3"});
    EXPECT_EQ(r.out, "3\t12999 \tПешков      \tЛенина  \t9  \t15 \n") << r.err;
    r = RunCli({"check", "--", path_});
    EXPECT_EQ(r.status, 1) << r.err;  // the flagged record is told
    // Here -h is the name of a table, one that is not there: hence status 3 and the name in the
    // message.
    r = RunCli({"info", "--", "-h"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("\"-h\""), std::string::npos) << r.err;
    r = RunCli({"find", path_, "--", "--count"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("лишний аргумент \"--count\""), std::string::npos) << r.err;
    // Only the first pair of dashes is taken away; the second becomes the telephone and the single
    // dash the surname.
    r = RunCli({"append", "--", path_, "--", "-", "x", "1", "2"});  // a later "--" is a value
    EXPECT_EQ(r.out, "4\n") << r.err;
    EXPECT_EQ(RunCli({"get", path_, "4"}).out, "4\t--    \t-           \tx       \t1  \t2  \n");
}

// At the most records the count holds, an append is refused with a word
// and writes nothing, each time: the file is sparse, its records tiny.
TEST_F(CliTest, AnAppendPastTheCountsLimitIsRefusedEveryTime) {
    constexpr std::int32_t kMostRecords = INT32_MAX - 2;
    DbfTable full;
    // One byte a field and one for the flag make a record of 6 bytes, so the file's full length is
    // 193 + 2147483645 * 6 + 1, nearly 12.9 billion bytes.
    full.fields = {{"TEL", 1}, {"FIO", 1}, {"UL", 1}, {"DOM", 1}, {"KV", 1}};
    full.countDelta = kMostRecords;
    // Written now, the mark would stand right after the header; it is added below, once the file
    // has been stretched to its full length.
    full.endMark = false;
    full.WriteTo(path_);
    // The cast comes before the multiplication, whose result does not fit in 32 bits.
    std::filesystem::resize_file(path_, full.HeaderLen() + static_cast<std::uintmax_t>(kMostRecords) * full.RecLen());
    std::ofstream(path_, std::ios::binary | std::ios::app).put(0x1A);
    const auto size = std::filesystem::file_size(path_);
    // Repeated, because an append that was refused but had still raised the count or added bytes
    // would show in the next round. Only the length is compared, the file being too big to read
    // whole.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto r = RunCli({"append", path_, "1", "2", "3", "4", "5"});
        EXPECT_EQ(r.status, 4) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("счётчик записей не держит"), std::string::npos) << r.err;
        EXPECT_EQ(std::filesystem::file_size(path_), size);
    }
    EXPECT_EQ(RunCli({"info", path_}).out.find("Записей по заголовку: 2147483645\n") != std::string::npos, true);
}

TEST_F(CliTest, HelpOnEveryCommand) {
    for (const char* command : {"info", "find", "get", "append", "update", "delete", "export", "import", "check"}) {
        // --help stands where the table's name would and still gives status 0, with a text that
        // names the command asked about.
        const auto r = RunCli({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find(std::string("abonix-cli ") + command), std::string::npos);
    }
    EXPECT_EQ(RunCli({"--help"}).status, 0);
    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the start, so the line must begin with
    // the program's name, while the version after it is left open.
    EXPECT_EQ(version.out.rfind("abonix-cli ", 0), 0u) << version.out;
    const auto shortVersion = RunCli({"-V"});
    EXPECT_EQ(shortVersion.status, 0);
    EXPECT_EQ(shortVersion.out, version.out);
}

}  // namespace
