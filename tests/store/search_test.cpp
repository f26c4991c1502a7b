// The searches: which records a criteria record finds, by prefix and by
// phone pattern, over tables of every shape the store accepts.
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBaseRec;
using testkit::DbfTable;

DbfTable People() {
    DbfTable t;
    t.rows = {
        Row("1234", "Петров А.А.", "Ленина", "1", "5"),   // 1
        Row("1294", "Песков Б.Б.", "Ленина", "12", "7"),  // 2
        Row("1324", "петров в.в.", "Мира", "1", "50"),    // 3
        Row("2", "Иванов", "Кирова", "9", ""),            // 4
        Row("21", "Пе", "Ленина", "10", "", '*'),         // 5, flagged deleted elsewhere
        Row("?12", "Знак?", "Садовая", "1/2", "1"),       // 6
    };
    return t;
}

struct FindCase {
    const char* what;
    TBaseRec criteria;
    bool ext;
    std::vector<std::int32_t> found;
};

TEST_F(StoreTest, FindAndFindExtReturnTheMatchingRecordsInFileOrder) {
    const FindCase cases[] = {
        {"no criteria: every record", {}, false, {1, 2, 3, 4, 5, 6}},
        {"surname prefix, case matters", Rec("", "Пе"), false, {1, 2, 5}},
        {"small letters", Rec("", "пе"), false, {3}},
        {"two criteria", Rec("12", "Пе"), false, {1, 2}},
        {"street and house", Rec("", "", "Ленина", "1"), false, {1, 2, 5}},
        {"house 1 followed by a blank", Rec("", "", "", "1 "), false, {1, 3}},
        {"criterion as long as its field", TBaseRec{"", Padded(Dos("Пе"), 30), "", "", "", 0}, false, {5}},
        {"criterion longer than its field", TBaseRec{"", Padded(Dos("Пе"), 31), "", "", "", 0}, false, {}},
        {"nothing matches", Rec("", "Я"), false, {}},
        {"flat prefix", Rec("", "", "", "", "5"), false, {1, 3}},
        {"plain search takes ? literally", Rec("?"), false, {6}},
        {"pattern 12?4", Rec("12?4"), true, {1, 2}},
        {"one question mark matches any phone", Rec("?"), true, {1, 2, 3, 4, 5, 6}},
        {"question marks match the blanks after a short phone", Rec("2?"), true, {4, 5}},
        {"pattern as long as the field", Rec("1?????????"), true, {1, 2, 3}},
        {"pattern longer than the field", Rec("1??????????"), true, {}},
        {"question mark outside the phone is literal", Rec("", "Знак?"), true, {6}},
        {"question mark in the surname finds no other letter", Rec("", "Пе?"), true, {}},
    };
    OpenTable(People());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t count = c.ext ? base_->FindExt(c.criteria) : base_->Find(c.criteria);
        EXPECT_EQ(count, static_cast<std::int32_t>(c.found.size()));
        EXPECT_EQ(FoundRecNos(), c.found);
        // Counting finds as many, in place: the list the search left stays.
        EXPECT_EQ(c.ext ? base_->CountExt(c.criteria) : base_->Count(c.criteria), count);
        EXPECT_EQ(FoundRecNos(), c.found);
    }
}

// A count reads the file as it is, as a search would, and so do searches
// that fill the room an earlier, larger list left: no entry of an earlier
// search shows through.
TEST_F(StoreTest, CountsAndSearchesInTheRoomOfEarlierListsSeeTheFileAsItIsNow) {
    OpenTable(People());
    EXPECT_EQ(base_->Count(TBaseRec{}), 6);
    EXPECT_EQ(base_->Find(TBaseRec{}), 6);
    base_->UpdateRec(Rec("1234", "Петров А.А.", "Ленина", "1", "6", 1));
    base_->DeleteRec(2);
    EXPECT_EQ(base_->Count(TBaseRec{}), 5);
    EXPECT_EQ(base_->Count(Rec("", "Пе")), 2);
    EXPECT_EQ(base_->Find(Rec("", "Пе")), 2);
    EXPECT_EQ(FoundRecNos(), (std::vector<std::int32_t>{1, 5}));
    TBaseRec rec;
    base_->GetFound(1, rec);
    EXPECT_EQ(rec.Kv, Padded("6", 5));
    base_->GetFound(3, rec);
    EXPECT_EQ(rec, TBaseRec{});
    EXPECT_EQ(base_->Find(TBaseRec{}), 5);
    base_->GetFound(2, rec);
    EXPECT_EQ(rec.Tel, Padded("?12", 10)) << "the last record took the deleted one's place";
}

TEST_F(StoreTest, FoundEntriesHoldTheRecordsAsReadBack) {
    OpenTable(People());
    ASSERT_EQ(base_->Find(Rec("", "Пе")), 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
        TBaseRec found, read;
        base_->GetFound(i, found);
        base_->ReadRec(found.RecNo, read);
        EXPECT_EQ(found, read);
    }
    TBaseRec past = Rec("x", "y", "", "", "", 9);
    base_->GetFound(4, past);
    EXPECT_EQ(past, TBaseRec{});
    base_->GetFound(0, past);
    EXPECT_EQ(past, TBaseRec{});
}

// The found list keeps a field without its closing blanks: only blanks
// may go, and every other byte, one below the blank or in the upper half
// of the code page, a blank within or before the value, comes back where
// it was; so do fields that are all blanks or have none. Short tables are
// scanned by one thread, long ones in runs on several.
TEST_F(StoreTest, FoundEntriesKeepEveryByteOfTheirFields) {
    const std::vector<testkit::DbfRow> odd = {
        {{std::string("12\0", 3), "  a b", std::string("\xff"), "", std::string(5, '\x1f')}},
        {{"1234567890", std::string(30, 'x'), std::string(29, ' ') + "y", "1 \t", ""}},
        {{"", "", "", "", ""}},
        {{" ", std::string("\xf1 \0 ", 4), std::string("ab\x00", 3), "     5", "4"}},
    };
    for (const int records : {4, 150000}) {
        SCOPED_TRACE(records);
        testkit::DbfTable table;
        for (int i = 0; i < records; ++i) table.rows.push_back(odd[static_cast<std::size_t>(i) % odd.size()]);
        OpenTable(table);
        ASSERT_EQ(base_->Find(TBaseRec{}), records);
        TBaseRec found, read;
        for (std::int32_t i = 1; i <= records; ++i) {
            base_->GetFound(i, found);
            base_->ReadRec(i, read);
            ASSERT_EQ(found, read) << i;
        }
        ASSERT_EQ(base_->Find(Rec("1234567890")), records / 4);  // every fourth: runs with holes between
        for (std::int32_t i = 1; i <= base_->FoundCount(); ++i) {
            base_->GetFound(i, found);
            base_->ReadRec(found.RecNo, read);
            ASSERT_EQ(found, read) << i;
        }
    }
}

struct ShapeCase {
    const char* what;
    std::int32_t countDelta;
    bool endMark;
    std::string trailer;
    std::int32_t everyRecord;
};

// The scan is bounded by the file, not by the count in the header; past
// the counted records, a record whose flag is the end mark ends the table.
TEST_F(StoreTest, FindWithoutCriteriaCountsEveryWholeRecordInTheFile) {
    const DbfTable base = People();
    const std::string extra = testkit::RecordBytes(base, Row("999", "После метки"));
    const ShapeCase cases[] = {
        {"count matches", 0, true, "", 6},
        {"header says more", 4, true, "", 6},
        {"header says less", -2, true, "", 6},
        {"no end mark", 0, false, "", 6},
        {"a whole record after the end mark", 0, true, extra.substr(1) + " ", 6},
        {"a record cut short after the end mark", 0, true, extra.substr(1, 20), 6},
        {"end marks padding the table to a block", 0, true, std::string(300, '\x1A'), 6},
        {"header says less, end marks after the records", -2, true, std::string(300, '\x1A'), 6},
        {"records after the count, their flags blank", -1, false, extra + "\x1A", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbfTable t = People();
        t.countDelta = c.countDelta;
        t.endMark = c.endMark;
        t.trailer = c.trailer;
        OpenTable(t);
        EXPECT_EQ(base_->Find(TBaseRec{}), c.everyRecord);
        EXPECT_EQ(base_->FCurRec(), c.everyRecord + 2);
        // A search never changes the count; a count short of the whole
        // records was raised to them when the table was opened.
        EXPECT_EQ(base_->FRecCount(), std::max(6 + c.countDelta, c.everyRecord));
    }
}

TEST_F(StoreTest, EmptyTableFindsNothing) {
    DbfTable t;
    OpenTable(t);
    EXPECT_EQ(base_->Find(TBaseRec{}), 0);
    EXPECT_EQ(base_->FoundCount(), 0);
}

TEST_F(StoreTest, FoundEntriesDoNotChangeWhenTheFileChangesOrTheTableCloses) {
    OpenTable(People());
    base_->Find(Rec("", "Иванов"));
    base_->UpdateRec(Rec("0", "Другой", "", "", "", 4));
    TBaseRec rec;
    base_->GetFound(1, rec);
    EXPECT_EQ(rec.FIO, Padded(Dos("Иванов"), 30));

    // Another table, with other field lengths, opened in the same store.
    ASSERT_EQ(base_->Close(), store::stDone);
    DbfTable other;
    other.fields = {{"T", 3}, {"F", 4}, {"U", 2}, {"D", 1}, {"K", 1}};
    other.rows = {{{"abc", "defg", "hi", "j", "k"}}};
    other.WriteTo(dir_.File("other.dbf"));
    base_->SetFileName(dir_.File("other.dbf"));
    ASSERT_EQ(base_->Open(), store::stDone);
    base_->GetFound(1, rec);
    EXPECT_EQ(rec.FIO, Padded(Dos("Иванов"), 30));
    EXPECT_EQ(rec.Ul, Padded(Dos("Кирова"), 30));
    base_->SortFound(store::skAdr);
    EXPECT_EQ(base_->Find(TBaseRec{}), 1);
    base_->GetFound(1, rec);
    EXPECT_EQ(rec, (TBaseRec{"abc", "defg", "hi", "j", "k", 1}));
}

TEST_F(StoreTest, SearchOnAClosedStoreFailsWithTheListAlreadyEmptied) {
    OpenTable(People());
    ASSERT_EQ(base_->Find(TBaseRec{}), 6);
    ASSERT_EQ(base_->Close(), store::stDone);
    EXPECT_THROW(base_->Find(TBaseRec{}), platform::IoError);
    EXPECT_EQ(base_->FoundCount(), 0);
}

TEST_F(StoreTest, SearchAcrossManyScanBlocksFindsEveryMatch) {
    DbfTable t;
    for (int i = 1; i <= 40000; ++i) t.rows.push_back(Row(std::to_string(i), i % 1000 == 0 ? "Тысяча" : "Прочий"));
    t.endMark = false;
    OpenTable(t);
    ASSERT_EQ(base_->Find(Rec("", "Тысяча")), 40);
    const auto recNos = FoundRecNos();
    for (int k = 0; k < 40; ++k) EXPECT_EQ(recNos[k], (k + 1) * 1000);
    EXPECT_EQ(base_->Find(TBaseRec{}), 40000);
}

}  // namespace
}  // namespace storetest
