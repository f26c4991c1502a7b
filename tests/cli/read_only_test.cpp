// A table the user may not write (mode 444; for root, who writes whatever
// the mode says, the immutable attribute as well): the commands that only
// read give what they give for a writable copy, and the changing commands
// are refused by name, exit status 3, with nothing written.
#include "cli_fixture.h"
#include "testkit/read_only_file.h"

namespace clitest {
namespace {

class ReadOnlyTableTest : public CliTableTest {
protected:
    void SetUp() override {
        table_.fields = {{"TEL", 6}, {"FIO", 12}, {"UL", 8}, {"DOM", 3}, {"KV", 3}};
        table_.rows = {Row("12345", "Петров А.", "Ленина", "1", "2"), Row("54321", "Ёлкина Ю.", "Мира", "10", ""),
                       Row("12999", "Пешков", "Ленина", "9", "15")};
        writable_ = Write("writable.dbf", table_.Bytes());
        shared_ = Write("shared.dbf", table_.Bytes());
    }
    // The arguments with the table's place taken by `path`.
    static std::vector<std::string> On(std::vector<std::string> args, const std::string& path) {
        for (std::string& a : args)
            if (a == "TABLE") a = path;
        return args;
    }

    testkit::DbfTable table_;
    std::string writable_, shared_;
};

TEST_F(ReadOnlyTableTest, ReadingCommandsGiveWhatTheyGiveForAWritableCopy) {
    testkit::ReadOnlyFile readOnly(shared_);
    if (!readOnly.Works()) GTEST_SKIP() << "no way to make a file read-only for this user here";
    const std::vector<std::vector<std::string>> commands = {
        {"find", "TABLE", "--fio", "П", "--sort", "fio"},
        {"find", "TABLE", "--count"},
        {"get", "TABLE", "2"},
        {"export", "TABLE", "--ul", "Ленина"},
        {"export", "TABLE", "--format", "tsv", "--trim"},
        {"check", "TABLE"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command.back());
        const Result expected = RunCli(On(command, writable_));
        ASSERT_EQ(expected.status, 0) << expected.err;
        const Result r = RunCli(On(command, shared_));
        EXPECT_EQ(r.status, 0) << r.err << " (" << readOnly.How() << ")";
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, "");
    }
    // info names the file: the rest of its lines are the same.
    const Result info = RunCli({"info", shared_});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_TRUE(Has(info.out, "Записей по заголовку: 3\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "Целых записей в файле: 3\n")) << info.out;
    EXPECT_EQ(Bytes(shared_), table_.Bytes());
}

TEST_F(ReadOnlyTableTest, ChangingCommandsAreRefusedWithNothingWritten) {
    const std::string csv = Write("new.csv", "телефон,фамилия,улица,дом,квартира\n777,Новикова,Садовая,3,4\n");
    // Without its end mark, so that check --repair has something to mend.
    table_.endMark = false;
    testkit::WriteFileBytes(shared_, table_.Bytes());
    testkit::ReadOnlyFile readOnly(shared_);
    if (!readOnly.Works()) GTEST_SKIP() << "no way to make a file read-only for this user here";
    const std::vector<std::vector<std::string>> commands = {
        {"append", "TABLE", "777", "Новикова", "Садовая", "3", "4"},
        {"update", "TABLE", "2", "000", "Ёжиков", "Мира", "11", "1"},
        {"delete", "TABLE", "1"},
        {"import", "TABLE", csv},
        {"check", "TABLE", "--repair"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const Result r = RunCli(On(command, shared_));
        EXPECT_EQ(r.status, 3) << r.err << " (" << readOnly.How() << ")";
        EXPECT_TRUE(Has(r.err, "файл можно только читать")) << r.err;
        EXPECT_TRUE(Has(r.err, "ничего не записано")) << r.err;
        EXPECT_EQ(Bytes(shared_), table_.Bytes());
    }
}

}  // namespace
}  // namespace clitest
