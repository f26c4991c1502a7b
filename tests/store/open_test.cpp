// Opening and closing a table: status codes, the header checks, and the
// field layout read from the descriptors.
#include <filesystem>

#include "store_fixture.h"
#include "testkit/read_only_file.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

// Writes small tables with the fixture, opens them through `TBase`, and checks either the values
// taken from the header or the status and state a refused open leaves. The good cases compare
// counts, lengths and layout entries with the `DbfTable` that produced the file. The refusals run
// from one table, `kBadOpens`, whose entries each build one file that `Open` must reject, after
// which the same store has to open a good file. The last tests cover a write-protected file, a
// table with a sixth field, and record calls on a store that was never opened.
TEST_F(StoreTest, OpenReadsCountLengthsAndLayoutInTelSecondOrder) {
    DbfTable t;
    t.fields = {{"PHONE", 7}, {"NAME", 200}, {"STR", 25}, {"H", 4}, {"FLATNUMBER", 3}};
    t.rows = {Row("1", "A")};
    OpenTable(t);
    EXPECT_TRUE(base_->FOpen());
    EXPECT_EQ(base_->FRecCount(), 1);
    EXPECT_EQ(base_->FHeaderLen(), t.HeaderLen());
    EXPECT_EQ(base_->FRecLen(), t.RecLen());
    EXPECT_EQ(base_->FCurRec(), 1);
    const store::FieldLayoutEntries& layout = base_->FieldLayout();
    // Names keep the NULs after them.
    EXPECT_EQ(layout[store::fiTel], (store::FieldLayoutEntry{std::string("PHONE\0\0\0\0\0", 10), 7}));
    EXPECT_EQ(layout[store::fiFIO], (store::FieldLayoutEntry{std::string("NAME\0\0\0\0\0\0", 10), 200}));
    EXPECT_EQ(layout[store::fiUl], (store::FieldLayoutEntry{std::string("STR\0\0\0\0\0\0\0", 10), 25}));
    EXPECT_EQ(layout[store::fiDom], (store::FieldLayoutEntry{std::string("H\0\0\0\0\0\0\0\0\0", 10), 4}));
    // Ten letters fill the whole name slot, so this is the one name with no NUL after it.
    EXPECT_EQ(layout[store::fiKv], (store::FieldLayoutEntry{"FLATNUMBER", 3}));
}

TEST_F(StoreTest, OpeningChangesNoByteOfTheFile) {
    DbfTable t;
    t.rows = {Row("1", "A"), Row("2", "B", "", "", "", '*')};
    // The header claims 5 records where the file holds 2, so a store that wrote a corrected count
    // back on open or close would fail the comparison below.
    t.countDelta = 3;
    OpenTable(t);
    EXPECT_EQ(base_->Close(), store::stDone);
    EXPECT_EQ(FileBytes(), t.Bytes());
}

TEST_F(StoreTest, OpenWhileOpenAndSetFileNameWhileOpenChangeNothing) {
    DbfTable t;
    t.rows = {Row("1", "A")};
    OpenTable(t);
    base_->SetFileName(dir_.File("other.dbf"));
    EXPECT_EQ(base_->FFileName(), path_);
    EXPECT_EQ(base_->Open(), store::stAlreadyOpen);
    EXPECT_TRUE(base_->FOpen());
    TBaseRec rec;
    // Record 1 arrives from the original file, so the refused second `Open` neither moved the
    // position nor dropped the handle.
    base_->ReadNext(rec);
    EXPECT_EQ(rec.RecNo, 1);
    EXPECT_EQ(base_->Close(), store::stDone);
    EXPECT_EQ(base_->Close(), store::stNotOpen);
}

// Each refused table leaves the store closed, and a good table opens after it.
struct BadOpen {
    const char* what;
    std::uint8_t status;
    // Null means the store gets an empty file name; a function that does nothing gives it a name
    // with no file behind it.
    void (*make)(const std::string& path);
};

DbfTable GoodTable() {
    DbfTable t;
    t.rows = {Row("1", "A"), Row("2", "B")};
    return t;
}

// Overwrites a 16-bit header number, low byte first as dBase stores it: 256 becomes 00 01. Offset
// 8 holds the header length and offset 10 the record length. The file must already exist and reach
// past `at + 1`.
void PatchLE16(const std::string& path, std::size_t at, unsigned value) {
    std::string bytes = testkit::ReadFileBytes(path);
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
    testkit::WriteFileBytes(path, bytes);
}

// Sizes here sit just past a limit. The fixed header part and five descriptors take 32 + 5 * 32 =
// 192 bytes, so 191 is one short. The default record takes 1 flag byte + 10 + 30 + 30 + 6 + 5 =
// 82, so 81 cannot hold its fields.
const BadOpen kBadOpens[] = {
    {"empty name", store::stNoFileName, nullptr},
    {"missing file", store::stNoSuchFile, [](const std::string&) {}},
    {"folder", store::stNoSuchFile, [](const std::string& p) { std::filesystem::create_directory(p); }},
    {"100-byte file", store::stCannotOpen,
     [](const std::string& p) { testkit::WriteFileBytes(p, std::string(100, 'x')); }},
    {"191-byte file", store::stCannotOpen,
     [](const std::string& p) { testkit::WriteFileBytes(p, GoodTable().Bytes().substr(0, 191)); }},
    {"record length 256", store::stCannotOpen,
     [](const std::string& p) {
         GoodTable().WriteTo(p);
         PatchLE16(p, 10, 256);
     }},
    {"record length 1", store::stCannotOpen,
     [](const std::string& p) {
         GoodTable().WriteTo(p);
         PatchLE16(p, 10, 1);
     }},
    {"fields longer than the record", store::stCannotOpen,
     [](const std::string& p) {
         GoodTable().WriteTo(p);
         PatchLE16(p, 10, 81);
     }},
    {"decimal-count byte makes a field too long", store::stCannotOpen,
     [](const std::string& p) {
         DbfTable t = GoodTable();
         // The length is read as 16 bits, giving 261. With the header's record length at 313 - 256
         // = 57, the fields would fit if only the low byte counted; the high byte is what makes
         // them too long.
         t.fields[1].len = 0x0105;  // 5 in the length byte, 1 in the decimal-count byte
         t.recLenDelta = -0x0100;   // the header's record length counts a 5-byte field
         t.WriteTo(p);
     }},
    {"header too short for five descriptors", store::stCannotOpen,
     [](const std::string& p) {
         GoodTable().WriteTo(p);
         PatchLE16(p, 8, 191);
     }},
    {"negative record count", store::stCannotOpen,
     [](const std::string& p) {
         DbfTable t = GoodTable();
         // Two rows minus three puts -1 in the header.
         t.countDelta = -3;
         t.WriteTo(p);
     }},
};

TEST_F(StoreTest, RefusedTablesLeaveTheStoreClosedAndUnchanged) {
    for (const BadOpen& bad : kBadOpens) {
        SCOPED_TRACE(bad.what);
        const std::string path = bad.make ? dir_.File(std::string(bad.what) + ".dbf") : std::string();
        if (bad.make) bad.make(path);
        const std::string before = platform::File::Exists(path) ? testkit::ReadFileBytes(path) : "";
        // A fresh store for each case, so no state carries over from the one before.
        TBase base;
        base.SetFileName(path);
        EXPECT_EQ(base.Open(), bad.status);
        EXPECT_FALSE(base.FOpen());
        if (platform::File::Exists(path)) {
            EXPECT_EQ(testkit::ReadFileBytes(path), before);
        }
        EXPECT_EQ(base.Close(), store::stNotOpen);

        // The same `base` is reused on purpose: a handle or name left from the refusal would make
        // this second open fail.
        GoodTable().WriteTo(path_);
        base.SetFileName(path_);
        EXPECT_EQ(base.Open(), store::stDone);
        EXPECT_EQ(base.FRecCount(), 2);
    }
}

TEST_F(StoreTest, ReadOnlyFileIsStatusThree) {
    GoodTable().WriteTo(path_);
    testkit::ReadOnlyFile readOnly(path_);
    // Some users, such as root, can write despite the file's permissions; the open would then
    // succeed and the test would prove nothing.
    if (!readOnly.Works()) GTEST_SKIP() << "no way to make a file read-only for this user here";
    TBase base;
    base.SetFileName(path_);
    EXPECT_EQ(base.Open(), store::stCannotOpen);
    EXPECT_FALSE(base.FOpen());
}

TEST_F(StoreTest, SixFieldTableOpensWithTheFirstFiveAsItsLayout) {
    DbfTable t;
    // Added after the five default fields, so it lengthens the record without shifting the others.
    t.fields.push_back({"NOTE", 8});
    t.rows = {{{Dos("1"), Dos("A"), "", "", "", "extra"}}};
    OpenTable(t);
    // 5 is the fifth field's own length; 8 would mean the extra field had taken its place.
    EXPECT_EQ(base_->FieldLayout()[store::fiKv].Len, 5);
    EXPECT_EQ(base_->FRecLen(), 82 + 8);
}

// `Open` and `Close` answer with status codes, but record calls have no such result and must
// throw. Record number 1 is used where a number is needed, so that the error comes from the closed
// file and not from a number out of range.
TEST_F(StoreTest, ClosedStoreRaisesTheFileLayersErrorForEveryRecordOperation) {
    TBase base;
    TBaseRec rec;
    EXPECT_THROW(base.SeekRec(1), platform::IoError);
    EXPECT_THROW(base.ReadNext(rec), platform::IoError);
    EXPECT_THROW(base.ReadRec(1, rec), platform::IoError);
    EXPECT_THROW(base.WriteRec(rec), platform::IoError);
    EXPECT_THROW(base.UpdateRec(Rec("1", "A", "", "", "", 1)), platform::IoError);
    EXPECT_THROW(base.AppendRec(rec), platform::IoError);
    EXPECT_THROW(base.DeleteRec(1), platform::IoError);
    EXPECT_THROW(base.LoadOne(1), platform::IoError);
    EXPECT_THROW(base.Find(rec), platform::IoError);
}

}  // namespace
}  // namespace storetest
