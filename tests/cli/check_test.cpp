// check and check --repair on every damaged shape the table writer makes:
// each finding with its offset, the exit status, the copy, and a repair
// that leaves the sound table with every record and deletion mark.
#include "cli_fixture.h"

#include <filesystem>

namespace clitest {
namespace {

using testkit::DbfTable;

DbfTable Sound() {
    DbfTable t;  // TEL 10, FIO 30, UL 30, DOM 6, KV 5: H 193, L 82
    t.rows = {Row("101", "Аникин", "Лесная", "1", "2"), Row("102", "Борисов", "Мира", "3", ""),
              Row("103", "Васин", "Садовая", "5", "6")};
    return t;
}

constexpr int kH = 193, kL = 82;
const std::string kEnd = std::to_string(kH + 3 * kL);  // where the end mark of three records stands

struct Shape {
    const char* what;
    DbfTable table;
    std::string finding;  // a line check prints
    bool mendable;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    const auto add = [&](const char* what, auto change, const std::string& finding, bool mendable) {
        DbfTable t = Sound();
        change(t);
        shapes.push_back({what, t, finding, mendable});
    };
    add(
        "count one more", [](DbfTable& t) { t.countDelta = 1; },
        "смещение 4: в заголовке записей 4, а целых записей в файле 3\n", true);
    add(
        "count one less", [](DbfTable& t) { t.countDelta = -1; },
        "смещение 4: в заголовке записей 2, а целых записей в файле 3\n", true);
    add(
        "no end mark", [](DbfTable& t) { t.endMark = false; },
        "смещение " + kEnd + ": нет метки конца 0x1A: файл кончается последней записью\n", true);
    add(
        "bytes after the end mark", [](DbfTable& t) { t.trailer = "junk"; },
        "смещение " + std::to_string(kH + 3 * kL + 1) + ": после метки конца ещё 4 байта\n", true);
    add(
        "a cut record",
        [](DbfTable& t) {
            t.endMark = false;
            t.trailer = testkit::RecordBytes(t, Row("104", "Гусев", "", "", "")).substr(0, 30);
        },
        "смещение " + kEnd + ": запись 4 обрезана: в файле 30 байт из 82, метки конца нет\n", true);
    add(
        "deleted flags", [](DbfTable& t) { t.rows[1].flag = '*'; },
        "смещение " + std::to_string(kH + kL) +
            ": запись 2 помечена удалённой («*»): Abonix её показывает, другие программы пропускают\n",
        false);
    add(
        "another flag byte", [](DbfTable& t) { t.rows[2].flag = 'x'; },
        "смещение " + std::to_string(kH + 2 * kL) + ": у записи 3 байт пометки 0x78, а не пробел или «*»\n", false);
    add(
        "a byte that is no 866 letter", [](DbfTable& t) { t.rows[0].values[2] = "\xC0\xE5"; },  // 1251 "Ае"
        "смещение " + std::to_string(kH + 1 + 10 + 30) +
            ": запись 1, поле «Улица»: байт 0xC0 - не русская буква кодовой страницы 866 и не знак ASCII\n",
        false);
    add(
        "fields that do not fill the record", [](DbfTable& t) { t.recLenDelta = 1; },
        "смещение 10: длины полей вместе 81, а длина записи 83: должна быть на 1 больше", false);
    add(
        "four fields",
        [](DbfTable& t) {
            t.fields.pop_back();
            t.headerLenDelta = 32;  // room for a fifth descriptor that is not there
        },
        "смещение 160: описаний полей 4, а нужно пять", false);
    return shapes;
}

class CheckTest : public CliTableTest {
protected:
    std::string table_ = dir_.File("phones.dbf");
};

TEST_F(CheckTest, ASoundTableIsSaidToBeSoExitingZero) {
    Sound().WriteTo(table_);
    const auto r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Таблица в порядке: записей 3.\n");
    EXPECT_EQ(RunCli({"check", table_, "--repair"}).out, r.out);
    EXPECT_FALSE(std::filesystem::exists(table_ + ".bak")) << "nothing to mend, so no copy";
}

TEST_F(CheckTest, EveryDamagedShapeIsFoundAndTheMendableOnesRepaired) {
    for (const Shape& s : Shapes()) {
        SCOPED_TRACE(s.what);
        s.table.WriteTo(table_);
        const std::string damaged = s.table.Bytes();
        auto r = RunCli({"check", table_});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.out, s.finding)) << r.out;
        EXPECT_TRUE(Has(r.out, "Замечаний: 1.\n")) << r.out;
        EXPECT_EQ(Bytes(table_), damaged);

        r = RunCli({"check", table_, "--repair"});
        if (s.mendable) {
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_TRUE(Has(r.out, "Копия до исправления: " + table_ + ".bak\n")) << r.out;
            EXPECT_TRUE(Has(r.out, "После исправления:\nТаблица в порядке: записей 3.\n")) << r.out;
            EXPECT_EQ(Bytes(table_), Sound().Bytes());
            EXPECT_EQ(Bytes(table_ + ".bak"), damaged);
            EXPECT_EQ(RunCli({"check", table_}).status, 0);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(Has(r.err, "--repair")) << r.err;
            EXPECT_EQ(Bytes(table_), damaged);
        }
        std::filesystem::remove(table_ + ".bak");
    }
}

// The deletion marks of another program stay through a repair, and so do
// the records: a cut record's bytes are in the copy.
TEST_F(CheckTest, RepairKeepsDeletionMarksAndNeverOverwritesACopy) {
    DbfTable t = Sound();
    t.rows[0].flag = '*';
    t.countDelta = 2;
    t.trailer = "x";
    t.WriteTo(table_);
    auto r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 1) << "the mark remains a finding";
    EXPECT_TRUE(Has(r.out, "Число записей в заголовке: было 5, стало 3.\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Отрезано байт после метки конца: 1.\n")) << r.out;
    DbfTable mended = Sound();
    mended.rows[0].flag = '*';
    EXPECT_EQ(Bytes(table_), mended.Bytes());

    t.WriteTo(table_);  // damaged again, and the copy of the first repair is there
    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "уже есть")) << r.err;
    EXPECT_EQ(Bytes(table_), t.Bytes());
    EXPECT_EQ(Bytes(table_ + ".bak"), t.Bytes());
}

TEST_F(CheckTest, ManyFindingsOfAKindAreListedUpToTwentyAndCounted) {
    DbfTable t = Sound();
    t.rows.assign(25, Row("1", "Удалён", "", "", "", '*'));
    t.WriteTo(table_);
    const auto r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.out, ": запись 20 помечена удалённой")) << r.out;
    EXPECT_FALSE(Has(r.out, ": запись 21 помечена")) << r.out;
    EXPECT_TRUE(Has(r.out, "... и ещё записей, помеченных удалёнными: 5\nЗамечаний: 25.\n")) << r.out;
}

TEST_F(CheckTest, WhatIsNoTableCannotBeChecked) {
    EXPECT_EQ(RunCli({"check", dir_.File("absent.dbf")}).status, 3);
    EXPECT_EQ(RunCli({"check", Write("short.dbf", std::string(191, ' '))}).status, 3);
    EXPECT_EQ(RunCli({"check"}).status, 2);
    EXPECT_EQ(RunCli({"check", table_, "--mend"}).status, 2);
}

// The end mark after no record would land inside such a header.
TEST_F(CheckTest, AHeaderLongerThanTheFileIsFoundAndNotMended) {
    std::string bytes = Sound().Bytes();
    bytes[4] = 9;                        // the count is wrong too, but the records cannot be told
    bytes[8] = static_cast<char>(0xD0);  // H = 2000
    bytes[9] = 0x07;
    Write("phones.dbf", bytes);
    auto r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "смещение 8: длина заголовка 2000 больше всего файла (440 байт)\nЗамечаний: 1.\n");
    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Bytes(table_), bytes);
    EXPECT_FALSE(std::filesystem::exists(table_ + ".bak"));
}

// None stated (0, as LibreOffice saves a table) is sound, and only noted.
TEST_F(CheckTest, ACodePageByteOtherThan866sIsAFinding) {
    std::string bytes = Sound().Bytes();
    for (int ldid : {0x26, 0x65, 0x00, 0xC9}) {  // 866 twice, none, 1251
        SCOPED_TRACE(ldid);
        bytes[29] = static_cast<char>(ldid);
        Write("phones.dbf", bytes);
        const auto r = RunCli({"check", table_});
        EXPECT_EQ(r.status, ldid == 0xC9 ? 1 : 0) << r.out;
        EXPECT_EQ(Has(r.out, "смещение 29: байт кодовой страницы (29) 0xC9 означает не 866"), ldid == 0xC9) << r.out;
        EXPECT_EQ(Has(r.out, "Примечание: кодовая страница не указана (байт 29 равен 0"), ldid == 0) << r.out;
    }
}

// check || check --repair passes on a table LibreOffice saved, and a repair
// states the code page, with the copy made first as for every repair.
TEST_F(CheckTest, ATableThatStatesNoCodePageIsSoundAndARepairStates866) {
    std::string bytes = Sound().Bytes();
    bytes[29] = 0;
    Write("phones.dbf", bytes);
    auto r = RunCli({"check", table_});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "Примечание: кодовая страница не указана (байт 29 равен 0, так сохраняет LibreOffice); текст "
              "читается как 866, check --repair запишет 0x26.\nТаблица в порядке: записей 3.\n");

    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Кодовая страница записана: байт 29 теперь 0x26 (866).\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "После исправления:\nТаблица в порядке: записей 3.\n")) << r.out;
    std::string stated = bytes;
    stated[29] = 0x26;
    EXPECT_EQ(Bytes(table_), stated);
    EXPECT_EQ(Bytes(table_ + ".bak"), bytes);

    // A copy in the way keeps the byte as it is, and the table is still sound.
    Write("phones.dbf", bytes);
    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "уже есть")) << r.err;
    EXPECT_EQ(Bytes(table_), bytes);
    std::filesystem::remove(table_ + ".bak");

    // With other damage the same repair mends both.
    DbfTable damaged = Sound();
    damaged.countDelta = 1;
    bytes = damaged.Bytes();
    bytes[29] = 0;
    Write("phones.dbf", bytes);
    r = RunCli({"check", table_, "--repair"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "Число записей в заголовке: было 4, стало 3.\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "Кодовая страница записана")) << r.out;
    EXPECT_EQ(Bytes(table_), stated);
}

}  // namespace
}  // namespace clitest
