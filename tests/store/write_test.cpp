// Writing records: every kind of write is checked against the whole file,
// byte for byte, as the table writer lays out the expected table.
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

// Record 3 is flagged before the write to show that an update leaves the flag byte alone: AsRow
// gets '*' for the expected row although the record passed in carries no flag.
TEST_F(StoreTest, OverwriteChangesOnlyTheRecordsFieldBytes) {
    DbfTable t = FiveRows();
    t.rows[2].flag = '*';
    OpenTable(t);
    const TBaseRec rec = Rec("777", "Новиков", "Садовая", "5", "6", 3);
    base_->UpdateRec(rec);
    DbfTable expected = t;
    expected.rows[2] = AsRow(rec, '*');  // its own flag stays; record 4's "*" stays too
    EXPECT_EQ(FileBytes(), expected.Bytes());
    // Writing record 3 leaves the position on the record after it, 4, while the count stays at 5.
    EXPECT_EQ(base_->FCurRec(), 4);
    EXPECT_EQ(base_->FRecCount(), 5);
}

// Rewriting the last record must leave the file ending in the mark, whether or not it had one.
TEST_F(StoreTest, OverwriteOfTheLastRecordKeepsOrPutsBackTheEndMark) {
    for (bool endMark : {true, false}) {
        SCOPED_TRACE(endMark ? "with end mark" : "without end mark");
        DbfTable t = FiveRows();
        t.endMark = endMark;
        OpenTable(t);
        const TBaseRec rec = Rec("555", "Ершов", "", "", "", 5);
        base_->UpdateRec(rec);
        // Built from a new FiveRows() and not from t, so the mark is expected in both passes, also
        // where t was written without it.
        DbfTable expected = FiveRows();
        expected.rows[4] = AsRow(rec);
        EXPECT_EQ(FileBytes(), expected.Bytes());
    }
}

// The widths here differ from the default ones, so the positions have to come from the table's own
// descriptors. The sixth field, NOTE, has no counterpart in TBaseRec.
TEST_F(StoreTest, ValuesAreFilledWithBlanksOrCutAtTheirFieldAndFurtherFieldsBlanked) {
    DbfTable t;
    t.fields = {{"TEL", 4}, {"FIO", 6}, {"UL", 5}, {"DOM", 3}, {"KV", 2}, {"NOTE", 4}};
    t.rows = {{{"1", "2", "3", "4", "5", "note"}}, {{"a", "b", "c", "d", "e", "keep"}}};
    OpenTable(t);
    base_->UpdateRec(TBaseRec{"123456", "abcdefgh", "", "x", "yz!", 1});
    DbfTable expected = t;
    // "123456" is cut to the 4 bytes of TEL and "yz!" to the 2 of KV. NOTE of the written record
    // becomes blank, while "keep" in record 2 must survive.
    expected.rows[0].values = {"1234", "abcdef", "", "x", "yz", ""};
    EXPECT_EQ(FileBytes(), expected.Bytes());
    TBaseRec back;
    base_->ReadRec(1, back);
    // Reading does not trim: each value comes back at its field's full width, so the empty UL is
    // five blanks and "x" in DOM gets two more.
    EXPECT_EQ(back, (TBaseRec{"1234", "abcdef", "     ", "x  ", "yz", 1}));
}

// An append has to give the same layout whether the new record takes the place of an end mark or
// the file stops right after its last field byte.
TEST_F(StoreTest, AppendAddsFlagFieldsEndMarkAndCount) {
    const struct {
        const char* what;
        std::size_t rows;
        bool endMark;
    } cases[] = {{"empty table", 0, true}, {"five records", 5, true}, {"five records, no end mark", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbfTable t = FiveRows();
        t.rows.resize(c.rows);
        t.endMark = c.endMark;
        OpenTable(t);
        const TBaseRec rec = Rec("200", "Жуков", "Лесная", "3", "4");
        base_->AppendRec(rec);
        DbfTable expected = t;
        // The mark is expected after every append, also in the case that began without one.
        expected.endMark = true;
        expected.rows.push_back(AsRow(rec));
        EXPECT_EQ(FileBytes(), expected.Bytes());
        EXPECT_EQ(base_->FRecCount(), static_cast<std::int32_t>(c.rows + 1));
        // The position is left beyond the last record, which is what makes a following WriteRec
        // append again.
        EXPECT_GT(base_->FCurRec(), base_->FRecCount());
        TBaseRec back;
        base_->ReadRec(base_->FRecCount(), back);
        EXPECT_EQ(back.FIO, Padded(Dos("Жуков"), 30));
    }
}

// No SeekRec comes between the calls: the append leaves the position past the end, and each
// WriteRec must leave it there again. A position left on the new record would make "eight"
// overwrite "seven" and the count stop short of 5 + 3 = 8.
TEST_F(StoreTest, WriteRecAfterAppendAppendsAgain) {
    OpenTable(FiveRows());
    base_->AppendRec(Rec("6", "six"));
    base_->WriteRec(Rec("7", "seven"));
    base_->WriteRec(Rec("8", "eight"));
    DbfTable expected = FiveRows();
    expected.rows.push_back(Row("6", "six"));
    expected.rows.push_back(Row("7", "seven"));
    expected.rows.push_back(Row("8", "eight"));
    EXPECT_EQ(FileBytes(), expected.Bytes());
    EXPECT_EQ(base_->FRecCount(), 8);
}

// A delete fills the gap with the last record, so the order of records is not kept and the moved
// one gets a new number. Deleting 2 of 5 puts old record 5 at number 2, and the result is the new
// count, 4.
TEST_F(StoreTest, DeleteMovesTheLastRecordWithItsFlagAndCutsTheFile) {
    const struct {
        const char* what;
        std::int32_t n;
    } cases[] = {{"first", 1}, {"middle", 2}, {"flagged", 4}, {"last", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbfTable t = FiveRows();
        // The flag on the last record shows that the whole record moves, flag byte included, and
        // not just its fields.
        t.rows[4].flag = '*';
        t.rows[0].flag = '*';
        OpenTable(t);
        EXPECT_EQ(base_->DeleteRec(c.n), 4);
        DbfTable expected = t;
        // Deleting record 5 itself moves nothing; the file is only cut.
        if (c.n < 5) expected.rows[c.n - 1] = t.rows[4];
        expected.rows.pop_back();
        EXPECT_EQ(FileBytes(), expected.Bytes());
        EXPECT_EQ(base_->FRecCount(), 4);
        EXPECT_GT(base_->FCurRec(), base_->FRecCount());
    }
}

// With no other record to move, the file shrinks to the 193 header bytes of the default fields
// plus the end mark, 194 in all.
TEST_F(StoreTest, DeleteOfTheOnlyRecordLeavesHeaderAndEndMark) {
    DbfTable t;
    t.rows = {Row("1", "A")};
    OpenTable(t);
    EXPECT_EQ(base_->DeleteRec(1), 0);
    DbfTable expected = t;
    expected.rows.clear();
    EXPECT_EQ(FileBytes(), expected.Bytes());
    EXPECT_EQ(FileBytes().size(), t.HeaderLen() + 1u);
}

// Here the last byte of the file belongs to record 5. A delete that took it for the end mark would
// move a record short of one byte, so the place of the last record must follow from the header and
// record lengths. The mark is there afterwards.
TEST_F(StoreTest, DeleteInATableWithoutEndMarkLosesNoRecord) {
    DbfTable t = FiveRows();
    t.endMark = false;
    OpenTable(t);
    EXPECT_EQ(base_->DeleteRec(2), 4);
    DbfTable expected = FiveRows();
    expected.rows[1] = expected.rows[4];
    expected.rows.pop_back();
    EXPECT_EQ(FileBytes(), expected.Bytes());
}

// A record number outside the table changes nothing, keeps the count, and says so.
TEST_F(StoreTest, RecordNumbersOutsideTheTableAreRefused) {
    const struct {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing; the table comes in
        // as the argument.
        void (*op)(TBase&);
    } cases[] = {
        {"update 0", [](TBase& b) { b.UpdateRec(Rec("9", "x", "", "", "", 0)); }},
        {"update count + 1", [](TBase& b) { b.UpdateRec(Rec("9", "x", "", "", "", 6)); }},
        {"update -1", [](TBase& b) { b.UpdateRec(Rec("9", "x", "", "", "", -1)); }},
        {"delete 0", [](TBase& b) { b.DeleteRec(0); }},
        {"delete count + 1", [](TBase& b) { b.DeleteRec(6); }},
        {"load 0", [](TBase& b) { b.LoadOne(0); }},
        {"load count + 1", [](TBase& b) { b.LoadOne(6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a newly written table, so a change let through by one cannot hide
        // in the next.
        OpenTable(FiveRows());
        EXPECT_THROW(c.op(*base_), store::ERecordRange);
        EXPECT_EQ(FileBytes(), FiveRows().Bytes());
        EXPECT_EQ(base_->FRecCount(), 5);
    }
}

// The header counts more records than the file holds (a table cut short, or
// a count another program left wrong). The table has the records whose
// field bytes are all in the file: an append goes right after the last of
// them, a change of a record beyond them is refused with nothing written,
// and an append or delete writes the count the file then holds.
TEST_F(StoreTest, ChangesKeepToTheRecordsTheFileHolds) {
    // Handed to each change as an argument, because lambdas that capture something would not
    // convert to the function pointer below.
    const TBaseRec added = Rec("200", "Жуков", "Лесная", "3", "4");
    const struct {
        const char* what;
        std::size_t rows;
        // Header count minus real records: 19 rows with 11 give a header that says 30.
        std::int32_t countDelta;
        bool endMark;
        void (*change)(TBase&, const TBaseRec&);
        std::size_t rowsAfter;  // the first rows that stay, then `moved` and `appended`
        int moved;              // row (from 0) that took the place of row 0, or -1
        bool appended;
    } cases[] = {
        {"count 6 on 5 records, append", 5, 1, true, [](TBase& b, const TBaseRec& r) { b.AppendRec(r); }, 5, -1, true},
        {"count 50,000,000 on 5 records, append", 5, 50'000'000 - 5, true,
         [](TBase& b, const TBaseRec& r) { b.AppendRec(r); }, 5, -1, true},
        {"count 30 on a file cut after 19 records, delete 19", 19, 11, false,
         [](TBase& b, const TBaseRec&) { EXPECT_EQ(b.DeleteRec(19), 18); }, 18, -1, false},
        {"count 30 on a file cut after 19 records, delete 1", 19, 11, false,
         [](TBase& b, const TBaseRec&) { EXPECT_EQ(b.DeleteRec(1), 18); }, 18, 18, false},
        {"count 7 on 5 records, WriteRec after the last", 5, 2, true,
         [](TBase& b, const TBaseRec& r) {
             // One past the counted 7, so WriteRec appends; the record must still land as number
             // 6, right behind the fifth, and not at the place of number 8.
             b.SeekRec(8);
             b.WriteRec(r);
         },
         5, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbfTable t;
        // Each row gets its own TEL, from "100" on, so that a wrong record moved by a delete shows
        // in the bytes.
        for (std::size_t i = 0; i < c.rows; ++i) t.rows.push_back(Row(std::to_string(100 + i), "Запись"));
        t.countDelta = c.countDelta;
        t.endMark = c.endMark;
        OpenTable(t);
        c.change(*base_, added);
        DbfTable expected = t;
        // After the change the header must agree with the file: deleting one of the 19 held
        // records writes 18, not 29.
        expected.countDelta = 0;
        expected.endMark = true;
        expected.rows.resize(c.rowsAfter);
        // Taken from t, since the resize has already dropped it from expected: row 18 is gone once
        // only 18 rows, 0 to 17, are left.
        if (c.moved >= 0) expected.rows[0] = t.rows[static_cast<std::size_t>(c.moved)];
        if (c.appended) expected.rows.push_back(AsRow(added));
        EXPECT_EQ(FileBytes(), expected.Bytes());
        EXPECT_EQ(base_->FRecCount(), static_cast<std::int32_t>(expected.rows.size()));
    }
}

// Numbers 6 and 30 are the first and last that the header counts but the file does not hold, so a
// check against the header's count alone would let both through.
TEST_F(StoreTest, ChangesOfCountedRecordsTheFileDoesNotHoldAreRefused) {
    DbfTable t = FiveRows();
    t.countDelta = 25;  // count 30 on 5 records
    t.endMark = false;
    const struct {
        const char* what;
        void (*op)(TBase&);
    } cases[] = {
        {"update 6", [](TBase& b) { b.UpdateRec(Rec("1", "x", "", "", "", 6)); }},
        {"update 30", [](TBase& b) { b.UpdateRec(Rec("1", "x", "", "", "", 30)); }},
        {"delete 6", [](TBase& b) { b.DeleteRec(6); }},
        {"delete 30", [](TBase& b) { b.DeleteRec(30); }},
        {"WriteRec at 6",
         [](TBase& b) {
             // Position 6 lies within the counted 30, so WriteRec means a change of record 6 here
             // and is refused, unlike a position past the count, where it appends.
             b.SeekRec(6);
             b.WriteRec(Rec("1", "x"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(t);
        // Caught by hand because the message matters too: it has to name the file and say that the
        // table was not changed.
        try {
            c.op(*base_);
            ADD_FAILURE() << "not refused";
        } catch (const store::ERecordRange& e) {
            EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("таблица не изменена"), std::string::npos) << e.what();
        }
        EXPECT_EQ(FileBytes(), t.Bytes());
        EXPECT_EQ(base_->FRecCount(), 5);  // the count follows the records the table has
    }
}

TEST_F(StoreTest, LoadOneMakesTheFoundListHoldExactlyThatRecord) {
    OpenTable(FiveRows());
    // A search comes first, so that LoadOne has to replace an earlier result and not just fill an
    // empty list.
    base_->Find(TBaseRec{});
    EXPECT_EQ(base_->LoadOne(4), 1);
    ASSERT_EQ(base_->FoundCount(), 1);
    TBaseRec rec;
    base_->GetFound(1, rec);
    EXPECT_EQ(rec.RecNo, 4);
    EXPECT_EQ(rec.FIO, Padded(Dos("Гусев"), 30));
    // Asking past the end of the found list clears the record passed in, which still held record
    // 4.
    base_->GetFound(2, rec);
    EXPECT_EQ(rec, TBaseRec{});
}

// Byte positions past 2 GiB: a sparse table of 30 million records whose
// last record is written and read back.
TEST_F(StoreTest, PositionsPastTwoGibibytesAreComputedInSixtyFourBits) {
    DbfTable t = FiveRows();
    t.rows.resize(1);
    // One real row plus this difference makes the header count 30,000,000.
    t.countDelta = 30'000'000 - 1;
    t.endMark = false;
    t.WriteTo(path_);
    // A record takes 82 bytes, so the size is 193 + 2,460,000,000 + 1, beyond the 2,147,483,647 a
    // signed 32-bit position can reach. The last 1 is room for the end mark.
    const std::int64_t size = t.HeaderLen() + std::int64_t{30'000'000} * t.RecLen() + 1;
    {
        platform::File sparse;
        ASSERT_EQ(sparse.Open(path_), 0);
        sparse.Seek(size);
        sparse.Truncate();  // cutting past the end makes the file that long
        sparse.Close();
    }
    TBase base;
    base.SetFileName(path_);
    ASSERT_EQ(base.Open(), store::stDone);
    base.UpdateRec(Rec("4294967296", "Далёкий", "", "", "", 30'000'000));
    TBaseRec back;
    base.ReadRec(30'000'000, back);
    EXPECT_EQ(back.FIO, Padded(Dos("Далёкий"), 30));
    base.ReadRec(1, back);
    EXPECT_EQ(back.FIO, Padded(Dos("Аникин"), 30));
    EXPECT_EQ(base.FileSize(), size);
    base.Close();
    // Read without TBase: a position computed wrongly in the same way for writing and reading
    // would still give the record back.
    platform::File check;
    ASSERT_EQ(check.Open(path_), 0);
    // The last record starts at size - 1 - RecLen with its flag byte, so size - RecLen is the
    // first byte of TEL.
    check.Seek(size - t.RecLen());
    char tel[10];
    ASSERT_EQ(check.Read(tel, 10), 10u);
    EXPECT_EQ(std::string(tel, 10), "4294967296");
}

// Only bytes 4 to 7, the record count, are left out of the comparison. The bytes before them and
// everything from the header length to the end of the descriptors must survive an update, an
// append and a delete.
TEST_F(StoreTest, NoWriteTouchesHeaderBytesOtherThanTheCountOrAnyDescriptor) {
    DbfTable t = FiveRows();
    OpenTable(t);
    const std::string before = FileBytes().substr(0, t.HeaderLen());
    base_->UpdateRec(Rec("1", "x", "", "", "", 2));
    base_->AppendRec(Rec("2", "y"));
    base_->DeleteRec(1);
    const std::string after = FileBytes().substr(0, t.HeaderLen());
    EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
    EXPECT_EQ(after.substr(8), before.substr(8));
}

}  // namespace
}  // namespace storetest
