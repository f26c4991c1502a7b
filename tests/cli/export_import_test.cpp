// Export and import: the text a spreadsheet gets, the way back byte for
// byte, and every refusal of an import leaving the table as it was.
#include "cli/cli_support.h"
#include "cli_fixture.h"

#include <cerrno>
#include <iostream>

#include "file/file_faults.h"

namespace clitest {
namespace {

using store::SortDir;
using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;
using namespace std::string_literals;

DbfTable Table(std::vector<testkit::DbfRow> rows = {}) {
    DbfTable t;
    t.fields = {{"TEL", 8}, {"FIO", 16}, {"UL", 12}, {"DOM", 4}, {"KV", 3}};
    t.rows = std::move(rows);
    return t;
}

// Values that need quoting, Ё and ё, a full-width value and empty ones.
DbfTable Phones() {
    return Table(
        {Row("2354257", "Петров, Пётр", "Ленина", "1", "2"), Row("1234", "\"Ёлкин\" Ю.", "пр. Мира", "10а", ""),
         Row("12345678", "Яшина Ё.Ё.", "Садовая", "", "100"), Row("9", "петров п.", "ул. Кирова 1", "3", "4")});
}

class ExportImportTest : public CliTableTest {
protected:
    void SetUp() override { Phones().WriteTo(table_); }
    // An empty table of the same layout, date and code-page byte.
    std::string EmptyTable(const std::string& name = "empty.dbf") const {
        const std::string path = dir_.File(name);
        Table().WriteTo(path);
        return path;
    }

    std::string table_ = dir_.File("phones.dbf");
};

TEST_F(ExportImportTest, ExportWritesRfc4180WithTheWindowsColumnNamesAndTheRecordNumber) {
    auto r = RunCli({"export", table_});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Телефон,Фамилия,Улица,Дом,Кв,Запись\r\n"
              "2354257 ,\"Петров, Пётр    \",Ленина      ,1   ,2  ,1\r\n"
              "1234    ,\"\"\"Ёлкин\"\" Ю.      \",пр. Мира    ,10а ,   ,2\r\n"
              "12345678,Яшина Ё.Ё.      ,Садовая     ,    ,100,3\r\n"
              "9       ,петров п.       ,ул. Кирова 1,3   ,4  ,4\r\n");
    EXPECT_EQ(r.err, "");

    r = RunCli({"export", table_, "--fio", "Пе", "--sort", "tel", "--desc", "--trim", "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Телефон\tФамилия\tУлица\tДом\tКв\tЗапись\n2354257\tПетров, Пётр\tЛенина\t1\t2\t1\n");

    r = RunCli({"export", table_, "--ext", "--tel", "12??", "--trim"});
    EXPECT_EQ(r.out,
              "Телефон,Фамилия,Улица,Дом,Кв,Запись\r\n1234,\"\"\"Ёлкин\"\" Ю.\",пр. Мира,10а,,2\r\n"
              "12345678,Яшина Ё.Ё.,Садовая,,100,3\r\n");
}

TEST_F(ExportImportTest, ExportThenImportIntoAnEmptyTableGivesTheSameBytes) {
    for (const char* format : {"csv", "tsv"}) {
        SCOPED_TRACE(format);
        const auto exported = RunCli({"export", table_, "--format", format});
        ASSERT_EQ(exported.status, 0) << exported.err;
        const std::string file = Write(std::string("phones.") + format, exported.out);
        const std::string empty = EmptyTable(std::string("empty_") + format + ".dbf");
        const auto imported = RunCli({"import", empty, file, "--format", format});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.out, "4\n");
        EXPECT_EQ(Bytes(empty), Bytes(table_));
    }
}

// A sorted, trimmed export appends in its own order, and the record number
// column is not read: new rows leave it empty.
TEST_F(ExportImportTest, ImportAppendsRowsWithOrWithoutHeaderAndRecordNumber) {
    const std::string file = Write("new.csv",
                                   "\xEF\xBB\xBF"  // a byte order mark, as spreadsheets write it
                                   "Телефон,Фамилия,Улица,Дом,Кв,Запись\r\n"
                                   "111,Новиков Н.,Лесная,5,6,\r\n"
                                   "\r\n"
                                   "222,\"Орлова, О.\",\"Мира\",7,,4\n"
                                   "333,Попов,Лесная,1,2\n");
    auto r = RunCli({"import", table_, file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3\n");
    DbfTable expected = Phones();
    expected.rows.push_back(Row("111", "Новиков Н.", "Лесная", "5", "6"));
    expected.rows.push_back(Row("222", "Орлова, О.", "Мира", "7", ""));
    expected.rows.push_back(Row("333", "Попов", "Лесная", "1", "2"));
    EXPECT_EQ(Bytes(table_), expected.Bytes());

    const std::string noHeader = Write("plain.tsv", "444\tРябов\tМира\t1\t2\n");
    r = RunCli({"import", table_, noHeader, "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    expected.rows.push_back(Row("444", "Рябов", "Мира", "1", "2"));
    EXPECT_EQ(Bytes(table_), expected.Bytes());
}

struct Refusal {
    const char* what;
    std::string file;
    std::vector<std::string> told;  // lines of the message, each must be there
};

TEST_F(ExportImportTest, ARefusedRowChangesNothingAndIsToldWithItsLineAndColumn) {
    const Refusal cases[] = {
        {"a character outside code page 1251",
         "1,Иванов,Мира,1,2\n2,Łukasz,Мира,1,2\n",
         {"строка 2, столбец «Фамилия»: знак \"Ł\" (U+0141) не входит в ASCII и русский алфавит: таблица хранит только "
          "их"}},
        {"an emoji in a later column",
         "1,Иванов,Мира,1,2\n\n3,Петров,Мира,☎,2\n",
         {"строка 3, столбец «Дом»: знак \"☎\" (U+260E)"}},
        {"broken UTF-8 (a file saved in 1251)",
         "1,\xCF\xE5\xF2\xF0\xEE\xE2,Мира,1,2\n",
         {"строка 1, столбец «Фамилия»: текст не в UTF-8"}},
        {"a line break inside a quoted value",
         "1,\"Иванов\r\nИван\",Мира,1,2\n2,Петров,Мира,1,2,x,y\n",
         {"строка 1, столбец «Фамилия»: перевод строки внутри значения", "строка 3: 7 столбцов, нужно 5"}},
        {"too few columns", "1,Иванов,Мира,1\n", {"строка 1: 4 столбца, нужно 5 (или 6"}},
        {"a value longer than its field",
         "1,Иванов-Петровский-Сидоров,Мира,1,2\n123456789,Б,В,1,2\n",
         {"строка 1, столбец «Фамилия»: 25 знаков, а поле вмещает 16",
          "строка 2, столбец «Телефон»: 9 знаков, а поле вмещает 8"}},
        {"a quote inside an unquoted value",
         "1,Ив\"анов,Мира,1,2\n",
         {"строка 1, столбец «Фамилия»: кавычка внутри значения"}},
        {"text after a closing quote",
         "1,\"Иванов\" И.,Мира,1,2\n",
         {"строка 1, столбец «Фамилия»: после закрывающей кавычки"}},
        {"a quote that never closes",
         "1,Иванов,\"Мира,1,2\n2,Петров,Мира,1,2\n",
         {"строка 1, столбец «Улица»: файл кончается внутри значения в кавычках"}},
        {"a stray quote that swallows more than 64 KiB",
         "1,Иванов,Мира,1,2\n2,Петров,\"Мира,1,2\n" +
             [] {
                 std::string rest;
                 for (int i = 3; i < 10000; ++i) rest += std::to_string(i) + ",Сидоров,Мира,1,2\n";
                 return rest;
             }(),
         {"строка 2, столбец «Улица»: кавычка, открытая в строке 2, не закрыта до конца файла: значение в кавычках "
          "длиннее 64 КиБ"}},
        // Signs of 1251 that code page 866 would read as other characters.
        {"guillemets and a dash",
         "1,Иванов «Мир» – ok,Мира,1,2\n",
         {"строка 1, столбец «Фамилия»: знак \"«\" (U+00AB) не входит в ASCII и русский алфавит: таблица хранит только "
          "их"}},
        {"more signs of 1251, one a row",
         "1,a—,x,1,2\n2,a…,x,1,2\n3,“a,x,1,2\n4,€,x,1,2\n5,Є,x,1,2\n6,Ї,x,1,2\n7,a,№ 5,1,2\n",
         {"строка 1, столбец «Фамилия»: знак \"—\" (U+2014)", "строка 2, столбец «Фамилия»: знак \"…\" (U+2026)",
          "строка 3, столбец «Фамилия»: знак \"“\" (U+201C)", "строка 4, столбец «Фамилия»: знак \"€\" (U+20AC)",
          "строка 5, столбец «Фамилия»: знак \"Є\" (U+0404)", "строка 6, столбец «Фамилия»: знак \"Ї\" (U+0407)",
          "строка 7, столбец «Улица»: знак \"№\" (U+2116)"}},
        {"control characters",
         "1\0002,a,x,1,2\nA\x01\x1a,a,x,1,2\n3,\"a\tb\",x,1,2\n4,a,x,1,\x7f\n"s,
         {"строка 1, столбец «Телефон»: управляющий знак U+0000 (нулевой байт)",
          "строка 2, столбец «Телефон»: управляющий знак U+0001 в таблицу не записывается",
          "строка 3, столбец «Фамилия»: управляющий знак U+0009 (табуляция)",
          "строка 4, столбец «Кв»: управляющий знак U+007F (удаление)"}},
        {"a stray first byte of a byte order mark",
         "\xEF"
         "1,a,x,1,2\n",
         {"строка 1, столбец «Телефон»: текст не в UTF-8"}},
        {"two of the three bytes of a byte order mark",
         "\xEF\xBB"
         "1,a,x,1,2\n",
         {"строка 1, столбец «Телефон»: текст не в UTF-8"}},
        {"a wide row, refused with its columns counted",
         "1,a,x,1,2\n" + std::string(200000, ',') + "\n",
         {"строка 2: 200001 столбец, нужно 5"}},
        {"a value no field holds",
         "1," + std::string(100000, 'a') + ",x,1,2\n",
         {"строка 1, столбец «Фамилия»: значение длиннее 65536 байт"}},
    };
    const std::string before = Bytes(table_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Write("bad.csv", c.file);
        for (const char* dryRun : {"--dry-run", ""}) {
            std::vector<std::string> args = {"import", table_, file};
            if (*dryRun) args.push_back(dryRun);
            const auto r = RunCli(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(Has(r.err, "ничего не записано")) << r.err;
            for (const auto& line : c.told) EXPECT_TRUE(Has(r.err, line)) << r.err;
            EXPECT_EQ(Bytes(table_), before);
        }
    }
}

// Rows enough for two blocks of writes, then the first one's flag and the
// count: whichever of these writes fails (a full disk, keeping part of what
// it was given), the table is cut back to what it was and the message says
// so; the next import, with room again, adds every row.
TEST_F(ExportImportTest, AFailedWriteAddsNoneOfTheRows) {
    std::string rows;
    for (int i = 0; i < 30000; ++i) rows += std::to_string(i) + ",Иванов И.И.,Мира,1,2\n";
    const std::string file = Write("many.csv", rows);
    const std::string before = Bytes(table_);
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        int writes = 0;
        platform::SetFileFaultHook([&](platform::FileStep step, std::size_t bytes) {
            if (step != platform::FileStep::Write || ++writes != failing) return platform::FileFault{};
            return platform::FileFault{ENOSPC, bytes / 2};
        });
        const auto r = RunCli({"import", table_, file});
        platform::SetFileFaultHook({});
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Has(r.err, "ничего не добавлено, таблица осталась как была")) << r.err;
        EXPECT_EQ(Bytes(table_), before);
    }
    int writes = 0;
    platform::SetFileFaultHook([&](platform::FileStep step, std::size_t) {
        writes += step == platform::FileStep::Write;
        return platform::FileFault{};
    });
    const auto r = RunCli({"import", table_, file});
    platform::SetFileFaultHook({});
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "30000\n");
    EXPECT_EQ(RunCli({"get", table_, "30004"}).out, "30004\t29999   \tИванов И.И.     \tМира        \t1   \t2  \n");
}

// "-" is standard input, as other tools read it.
TEST_F(ExportImportTest, ADashImportsStandardInput) {
    std::istringstream rows("Телефон,Фамилия,Улица,Дом,Кв\r\n5,Рябов,Мира,1,2\r\n");
    std::streambuf* const saved = std::cin.rdbuf(rows.rdbuf());
    const auto r = RunCli({"import", table_, "-"});
    std::cin.rdbuf(saved);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    DbfTable expected = Phones();
    expected.rows.push_back(Row("5", "Рябов", "Мира", "1", "2"));
    EXPECT_EQ(Bytes(table_), expected.Bytes());
}

TEST_F(ExportImportTest, AtMostTwentyFaultsAreListedAndTheRestCounted) {
    std::string file;
    for (int i = 1; i <= 25; ++i) file += std::to_string(i) + ",Łukasz,ł,1,2\n";  // two faults a row
    const auto r = RunCli({"import", table_, Write("bad.csv", file)});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "строка 10, столбец «Улица»")) << r.err;
    EXPECT_FALSE(Has(r.err, "строка 11,")) << r.err;
    EXPECT_TRUE(Has(r.err, "и ещё 30 (всего строк: 25)")) << r.err;
    EXPECT_EQ(Bytes(table_), Phones().Bytes());
}

TEST_F(ExportImportTest, TruncateCutsLongValuesAndTellsWhich) {
    const std::string file = Write("long.csv", "123456789,Иванов-Петровский-Сидоров,Мира         ,1,2\n");
    auto r = RunCli({"import", table_, file, "--dry-run", "--truncate"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(Bytes(table_), Phones().Bytes());

    r = RunCli({"import", table_, file, "--truncate"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "строка 1, столбец «Телефон»: 9 знаков, а поле вмещает 8: обрезано")) << r.err;
    EXPECT_TRUE(Has(r.err, "строка 1, столбец «Фамилия»: 25 знаков")) << r.err;
    EXPECT_FALSE(Has(r.err, "«Улица»")) << "blanks past the field are no loss: " << r.err;
    DbfTable expected = Phones();
    expected.rows.push_back(Row("12345678", "Иванов-Петровски", "Мира", "1", "2"));
    EXPECT_EQ(Bytes(table_), expected.Bytes());
}

TEST_F(ExportImportTest, ExportAndImportRefuseWhatTheyCannotCarry) {
    // TSV has no quoting for a tab inside a value.
    DbfTable withTab = Phones();
    withTab.rows[2].values[2] = "a\tb";
    withTab.WriteTo(table_);
    auto r = RunCli({"export", table_, "--format", "tsv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, "запись 3, столбец «Улица»")) << r.err;
    EXPECT_EQ(RunCli({"export", table_}).status, 0);

    // A header that counts a record fewer than the file holds: the rows go
    // after the whole records, as an append's would, and the count is set.
    DbfTable miscounted = Phones();
    miscounted.countDelta = -1;
    miscounted.WriteTo(table_);
    r = RunCli({"import", table_, Write("one.csv", "1,2,3,4,5\n")});
    EXPECT_EQ(r.status, 0) << r.err;
    DbfTable imported = Phones();
    imported.rows.push_back({{"1", "2", "3", "4", "5"}});
    EXPECT_EQ(Bytes(table_), imported.Bytes());
    miscounted = imported;

    EXPECT_EQ(RunCli({"import", table_, dir_.File("absent.csv")}).status, 3);
    EXPECT_EQ(RunCli({"import", table_}).status, 2);
    EXPECT_EQ(RunCli({"import", table_, "x.csv", "--format", "xls"}).status, 2);
    EXPECT_EQ(RunCli({"export", table_, "--format"}).status, 2);
    EXPECT_EQ(Bytes(table_), miscounted.Bytes());
}

// What `find` and `export` print for a table's found list, taken one row
// at a time: the yardstick for the rows written in blocks on several threads.
struct RowByRow {
    std::string find;
    std::string exportCsv = "Телефон,Фамилия,Улица,Дом,Кв,Запись\r\n";
};

RowByRow RowByRowOf(TBase& base, bool trim) {
    RowByRow rows;
    const auto shown = [trim](const std::string& v) {
        return cli::FromStore(trim ? v.substr(0, v.find_last_not_of(' ') + 1) : v);
    };
    TBaseRec rec;
    for (std::int32_t i = 1; i <= base.FoundCount(); ++i) {
        base.GetFound(i, rec);
        std::ostringstream line;
        cli::PrintRec(line, rec);
        rows.find += line.str();
        const std::string fio = shown(rec.FIO);
        rows.exportCsv += shown(rec.Tel) + "," + (fio.find(',') != std::string::npos ? "\"" + fio + "\"" : fio) + "," +
                          shown(rec.Ul) + "," + shown(rec.Dom) + "," + shown(rec.Kv) + "," + std::to_string(rec.RecNo) +
                          "\r\n";
    }
    return rows;
}

// A list long enough to be written by several threads, a block of rows
// each: the rows must come out whole and in the list's order, as one row at
// a time would give them.
TEST_F(ExportImportTest, LongListsComeOutInOrderAsRowByRow) {
    DbfTable t = Table();
    for (int i = 0; i < 70000; ++i)
        t.rows.push_back(
            Row(std::to_string(i * 7919 % 100000), i % 3 ? "Петров" : "Ёлкин, Ю.", "Мира", std::to_string(i % 50), ""));
    t.WriteTo(table_);
    TBase base;
    base.SetFileName(table_);
    ASSERT_EQ(base.Open(), store::stDone);
    base.Find(TBaseRec{});
    SortDir = 1;
    base.SortFound(store::skTel);
    SortDir = -1;
    const RowByRow expected = RowByRowOf(base, true);
    base.Close();

    const auto found = RunCli({"find", table_, "--sort", "tel", "--desc"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(found.out == expected.find);  // not EXPECT_EQ: a mismatch would print megabytes
    const auto exported = RunCli({"export", table_, "--sort", "tel", "--desc", "--trim"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out == expected.exportCsv);
}

// A table of many blocks of records, read and written on several threads,
// each block written when the blocks before it are: without a sort the
// rows come out in file order, the deleted records left out, as the found
// list of the same search gives them one at a time.
TEST_F(ExportImportTest, LongTablesComeOutInFileOrderAsRowByRow) {
    DbfTable t = Table();
    for (int i = 0; i < 100000; ++i)
        t.rows.push_back(Row(std::to_string(i * 7919 % 100000), i % 3 ? "Петров" : "Ёлкин, Ю.", "Мира",
                             std::to_string(i % 50), "", i % 7 == 3 ? '*' : ' '));
    t.WriteTo(table_);
    TBase base;
    base.SetFileName(table_);
    ASSERT_EQ(base.Open(), store::stDone);
    base.Find(TBaseRec{});
    const RowByRow expected = RowByRowOf(base, false);
    base.Close();

    const auto found = RunCli({"find", table_});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_TRUE(found.out == expected.find);  // not EXPECT_EQ: a mismatch would print megabytes
    const auto exported = RunCli({"export", table_});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out == expected.exportCsv);
}

// A file long enough to be read a batch of rows ahead and checked on
// several threads, with rows of long values that end a batch early: the
// rows go in in the file's order, and the faults are told with their lines
// as one row at a time would tell them.
TEST_F(ExportImportTest, LongImportsGoInInOrderAndTellFaultsAsRowByRow) {
    const std::string empty = EmptyTable();
    const std::string wide(60000, ' ');  // blanks past a field are no fault, and make a row take room
    std::string file;
    DbfTable expected = Table();
    for (int i = 1; i <= 40000; ++i) {
        const std::string tel = std::to_string(i), dom = std::to_string(i % 97);
        file += tel + ",Ёлкин Ю." + (i % 200 == 0 ? wide : "") + ",Мира," + dom + ",\r\n";
        expected.rows.push_back(Row(tel, "Ёлкин Ю.", "Мира", dom, ""));
    }
    auto r = RunCli({"import", empty, Write("long.csv", file)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "40000\n");
    EXPECT_TRUE(Bytes(empty) == expected.Bytes());  // not EXPECT_EQ: a mismatch would print megabytes

    // A fault every 1,500 rows, across the batches: the first twenty are
    // listed in order, the rest counted.
    std::string bad;
    for (int i = 1; i <= 40000; ++i) bad += std::to_string(i) + (i % 1500 == 0 ? ",Łukasz" : ",Б") + ",В,1,2\n";
    const std::string before = Bytes(empty);
    r = RunCli({"import", empty, Write("bad.csv", bad)});
    EXPECT_EQ(r.status, 1);
    std::string listed;
    for (int i = 1500; i <= 30000; i += 1500)
        listed += "  строка " + std::to_string(i) + ", столбец «Фамилия»: знак \"Ł\" (U+0141)";
    std::string told;
    for (std::size_t at = r.err.find("  строка "); at != std::string::npos; at = r.err.find("  строка ", at + 1))
        told += r.err.substr(at, r.err.find(" (U+0141)", at) + 9 - at);
    EXPECT_EQ(told, listed);
    EXPECT_TRUE(Has(r.err, "и ещё 6 (всего строк: 26)")) << r.err;
    EXPECT_TRUE(Bytes(empty) == before);
}

// A file of a few megabytes is read in parts on several threads, each part
// cut at a line end: a header after blank lines, a quoted line break that
// a cut may fall into and a quote that never closes must come out as a
// reading in order gives them, with the same lines.
struct LongFileCase {
    const char* what;
    int breakAt;     // the row whose name holds a quoted line break, 0 for none
    int foreignAt;   // the row whose name holds a letter the table cannot hold, 0 for none
    int strayQuote;  // the row whose name opens a quote that never closes, 0 for none
    std::vector<std::string> told;
};

TEST_F(ExportImportTest, ALongFileReadInPartsGivesWhatAReadingInOrderGives) {
    constexpr int kRows = 60000;
    constexpr int kBreaks = 300000;
    const LongFileCase cases[] = {
        {"every row good", 0, 0, 0, {}},
        {"a quoted line break, then a foreign letter further on",
         20000,
         45000,
         0,
         {"строка 20003, столбец «Фамилия»: перевод строки внутри значения",
          "строка 345003, столбец «Фамилия»: знак \"Ł\""}},
        {"a foreign letter, then a quote that never closes",
         0,
         10000,
         30000,
         {"строка 10003, столбец «Фамилия»: знак \"Ł\"",
          "строка 30003, столбец «Фамилия»: кавычка, открытая в строке "
          "30003, не закрыта до конца файла"}},
    };
    for (const LongFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = "\r\n\n\"Телефон\",Фамилия,Улица,Дом,Кв,Запись\r\n";  // the header on line 3
        DbfTable expected = Table();
        for (int i = 1; i <= kRows; ++i) {
            const std::string tel = std::to_string(i), dom = std::to_string(i % 97);
            const bool quoted = c.strayQuote == 0 || i < c.strayQuote;  // no later quote closes the stray one
            std::string fio = i % 3 ? "Петров" : quoted ? "\"Ёлкин, Ю.\"" : "Ёлкин Ю.";
            if (i == c.breakAt) fio = "\"Ёлкин" + std::string(kBreaks, '\n') + "Ю.\"";  // longer than a part
            if (i == c.foreignAt) fio = "Łukasz";
            if (i == c.strayQuote) fio = "\"Ёлкин";
            file += tel + "," + fio + ",Мира," + dom + ",," + tel + (i % 2 ? "\r\n" : "\n");
            expected.rows.push_back(Row(tel, i % 3 ? "Петров" : "Ёлкин, Ю.", "Мира", dom, ""));
        }
        const std::string empty = EmptyTable();
        const std::string before = Bytes(empty);
        const auto r = RunCli({"import", empty, Write("long.csv", file)});
        if (c.told.empty()) {
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, std::to_string(kRows) + "\n");
            EXPECT_TRUE(Bytes(empty) == expected.Bytes());  // not EXPECT_EQ: a mismatch would print megabytes
            continue;
        }
        EXPECT_EQ(r.status, 1);
        std::size_t at = 0;
        for (const std::string& line : c.told) {
            at = r.err.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << r.err;
        }
        EXPECT_TRUE(Bytes(empty) == before);
    }
}

}  // namespace
}  // namespace clitest
