// Mending: every damaged shape becomes the sound table of the records the
// file holds whole, flags and field bytes as they were.
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

// Records two and four carry the deletion flag, so a mend that dropped or cleared a flag, in the
// middle or at the end, would show in the bytes.
DbfTable FourRows() {
    DbfTable t;
    t.rows = {Row("101", "Аникин"), Row("102", "Борисов", "", "", "", '*'), Row("103", "Васин"),
              Row("104", "Гусев", "Лесная", "1", "2", '*')};
    return t;
}

TEST_F(StoreTest, MendLeavesTheSoundTableOfTheWholeRecords) {
    // Twenty bytes of a fifth record. The end mark takes the place of the first, so 19 are
    // reported cut; by the same reckoning a single wrong byte is overwritten and none are cut.
    const std::string cut = testkit::RecordBytes(FourRows(), Row("105", "Дьяков")).substr(0, 20);
    const struct {
        const char* what;
        std::int32_t countDelta;
        bool endMark;
        std::string trailer;
        // In order: the count found in the header, the count left there, whether an end mark was
        // put, and the bytes cut.
        store::MendResult result;
    } cases[] = {
        {"count one more", 1, true, "", {5, 4, false, 0}},
        {"count one less", -1, true, "", {3, 4, false, 0}},
        {"count zero", -4, true, "", {0, 4, false, 0}},
        {"no end mark", 0, false, "", {4, 4, true, 0}},
        {"a wrong byte for the end mark", 0, false, "#", {4, 4, true, 0}},
        {"bytes after the end mark", 0, true, "tail", {4, 4, false, 4}},
        {"end marks padding the table past whole records", 0, true, std::string(300, '\x1A'), {4, 4, false, 300}},
        {"end marks padding it, the count one less", -1, true, std::string(300, '\x1A'), {3, 4, false, 300}},
        {"a cut record", 0, false, cut, {4, 4, true, 19}},
        {"a cut record and the count with it", 1, false, cut, {5, 4, true, 19}},
        {"sound already", 0, true, "", {4, 4, false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbfTable t = FourRows();
        t.countDelta = c.countDelta;
        t.endMark = c.endMark;
        t.trailer = c.trailer;
        OpenTable(t);
        const store::MendResult result = base_->Mend();
        EXPECT_EQ(result.oldCount, c.result.oldCount);
        EXPECT_EQ(result.newCount, c.result.newCount);
        EXPECT_EQ(result.endMarkPut, c.result.endMarkPut);
        EXPECT_EQ(result.bytesCut, c.result.bytesCut);
        EXPECT_EQ(FileBytes(), FourRows().Bytes());
        // The open store's own count must follow the file without a reopening.
        EXPECT_EQ(base_->FRecCount(), 4);
        // The store goes on from the mended table.
        base_->AppendRec(Rec("106", "Ершов"));
        // The new record must go right after the fourth, where the end mark stood, and raise the
        // count to five.
        DbfTable appended = FourRows();
        appended.rows.push_back(Row("106", "Ершов"));
        EXPECT_EQ(FileBytes(), appended.Bytes());
    }
}

// Byte 29 and nothing else, and only where the table states no code page.
TEST_F(StoreTest, MarkCodePage866StatesItOnlyWhereNoneIsStated) {
    // 0x00 states no code page and gets 0x26; the other two already state one, so the call returns
    // false and the file stays as it was.
    for (const int driver : {0x00, 0x65, 0xC9}) {
        SCOPED_TRACE(driver);
        std::string bytes = FourRows().Bytes();
        bytes[29] = static_cast<char>(driver);
        testkit::WriteFileBytes(path_, bytes);
        base_ = std::make_unique<TBase>();
        base_->SetFileName(path_);
        ASSERT_EQ(base_->Open(), store::stDone);
        EXPECT_EQ(base_->MarkCodePage866(), driver == 0);
        // Changing just this byte of the expected copy makes the whole-file comparison show that
        // nothing else was touched.
        if (driver == 0) bytes[29] = 0x26;
        EXPECT_EQ(FileBytes(), bytes);
        EXPECT_EQ(base_->FRecCount(), 4);
    }
}

}  // namespace
}  // namespace storetest
