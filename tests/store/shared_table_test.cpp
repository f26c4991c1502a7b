// One table opened by several stores at once, as several copies of the
// program (or the program and another dBase tool) have it: the counts each
// change takes, the lock that makes changes wait for each other, changes
// through entries that another store has made stale, a file replaced under
// its name, and searches that never see a record half rewritten.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "store_fixture.h"
#include "testkit/wine.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

class SharedTableTest : public StoreTest {
protected:
    std::unique_ptr<TBase> AnotherStore(const std::string& path) {
        auto other = std::make_unique<TBase>();
        other->SetFileName(path);
        EXPECT_EQ(other->Open(), store::stDone);
        return other;
    }
    TBaseRec Found(std::int32_t i) {
        TBaseRec rec;
        base_->GetFound(i, rec);
        return rec;
    }
};

// Each store's own count is stale after the other's change; the changes go
// by the header's count as it is when they are made.
TEST_F(SharedTableTest, ChangesTakeTheCountTheHeaderHasWhenTheyAreMade) {
    OpenTable(FiveRows());
    auto other = AnotherStore(path_);
    const TBaseRec six = Rec("6", "Шестой"), seven = Rec("7", "Седьмой");
    base_->AppendRec(six);
    other->AppendRec(seven);  // its count said 5: record 6 is not overwritten
    EXPECT_EQ(other->FRecCount(), 7);
    EXPECT_EQ(base_->DeleteRec(2), 6);  // its count said 6: record 7 moves, none is lost
    DbfTable expected = FiveRows();
    expected.rows[1] = AsRow(seven);
    expected.rows.push_back(AsRow(six));
    EXPECT_EQ(FileBytes(), expected.Bytes());
    EXPECT_THROW(other->UpdateRec(Rec("x", "x", "", "", "", 7)), store::ERecordRange);
    EXPECT_EQ(other->FRecCount(), 6);
    EXPECT_EQ(FileBytes(), expected.Bytes());
    other->UpdateRec(Rec("66", "Шестой", "", "", "", 6));
    expected.rows[5] = AsRow(Rec("66", "Шестой"));
    EXPECT_EQ(FileBytes(), expected.Bytes());
}

TEST_F(SharedTableTest, AChangeWaitsWhileAnotherHandleHoldsTheHeaderLock) {
    OpenTable(FiveRows());
    platform::File holder;
    ASSERT_EQ(holder.Open(path_), 0);
    holder.Lock(store::kHeaderLockOffset, 1);
    std::atomic<bool> appended{false};
    std::thread change([&] {
        base_->AppendRec(Rec("6", "Шестой"));
        appended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(appended);
    EXPECT_EQ(FileBytes(), FiveRows().Bytes());
    holder.Unlock(store::kHeaderLockOffset, 1);
    change.join();
    EXPECT_TRUE(appended);
    EXPECT_EQ(base_->FRecCount(), 6);
}

struct StaleCase {
    const char* what;
    void (*meanwhile)(TBase& other);  // what another store does after the search
    std::int32_t entry;               // the found entry changed through
    bool stale;
};

TEST_F(SharedTableTest, ChangesThroughAnEntryTheRecordNoLongerHoldsAreRefused) {
    const StaleCase cases[] = {
        {"nothing changed", [](TBase&) {}, 3, false},
        {"another record changed", [](TBase& o) { o.UpdateRec(Rec("9", "Другой", "", "", "", 2)); }, 3, false},
        {"the record changed", [](TBase& o) { o.UpdateRec(Rec("103", "Васина", "", "", "", 3)); }, 3, true},
        {"the record changed by one blank", [](TBase& o) { o.UpdateRec(Rec("103", "Васин ", "", "", "1", 3)); }, 3,
         true},
        {"another record moved into its place", [](TBase& o) { o.DeleteRec(3); }, 3, true},
        {"changed and changed back",
         [](TBase& o) {
             o.UpdateRec(Rec("1", "x", "", "", "", 3));
             o.UpdateRec(Rec("103", "Васин", "", "", "", 3));
         },
         3, false},
    };
    const TBaseRec edited = Rec("333", "Правка");
    for (const auto& c : cases) {
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (deleting ? ", delete" : ", update"));
            OpenTable(FiveRows());
            auto other = AnotherStore(path_);
            ASSERT_EQ(base_->Find(TBaseRec{}), 5);
            c.meanwhile(*other);
            const std::string before = FileBytes();
            const TBaseRec found = Found(c.entry);
            try {
                if (deleting)
                    EXPECT_EQ(base_->DeleteRec(found), other->FRecCount() - 1);
                else
                    base_->UpdateRec(edited, found);
                EXPECT_FALSE(c.stale) << "not refused";
            } catch (const store::EStaleRecord& e) {
                EXPECT_TRUE(c.stale) << e.what();
                EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
                EXPECT_EQ(FileBytes(), before);
            }
            if (!c.stale && !deleting) {
                TBaseRec back;
                base_->ReadRec(c.entry, back);
                EXPECT_EQ(back.FIO, Padded(edited.FIO, 30));
            }
        }
    }
}

// Entries as a script gives them, without the blanks that fill the fields.
TEST_F(SharedTableTest, AnEntryMatchesWithOrWithoutItsFillingBlanks) {
    OpenTable(FiveRows());
    base_->UpdateRec(Rec("3", "Третий", "", "", "", 3), Rec("103", "Васин", "", "", "", 3));
    EXPECT_THROW(base_->DeleteRec(Rec("3", "Третий", "", "", "", 2)), store::EStaleRecord);
    EXPECT_THROW(base_->DeleteRec(Rec("3", "Третий" + std::string(30, ' '), "", "", "", 3)), store::EStaleRecord);
    EXPECT_EQ(base_->DeleteRec(Rec("3", "Третий", "", "", "", 3)), 4);
}

struct Replacement {
    const char* what;
    bool (*replace)(const std::string& folder, const std::string& path);  // false: not possible here
};

bool MoveFolderAndPutANewTableThere(const std::string& folder, const std::string& path) {
    std::error_code refused;
    std::filesystem::rename(folder, folder + ".old", refused);
    if (refused) return false;  // Windows keeps the folder of an open file
    std::filesystem::create_directory(folder);
    FiveRows().WriteTo(path);
    return true;
}

bool RenameAnotherFileOverIt(const std::string& folder, const std::string& path) {
    FiveRows().WriteTo(folder + "/saved.tmp");
    std::error_code refused;
    std::filesystem::rename(folder + "/saved.tmp", path, refused);
    return !refused;  // Windows refuses while the table is open
}

bool DeleteIt(const std::string&, const std::string& path) {
    // Windows takes the name away at once or reports the delete pending
    // until the last handle closes; Wine does neither, so a deleted open
    // table cannot be told from one still there.
    if (testkit::UnderWine()) return false;
    std::error_code refused;
    return std::filesystem::remove(path, refused) && !refused;
}

TEST_F(SharedTableTest, AFileReplacedOrDeletedUnderItsNameIsRefusedBeforeEveryChangeAndSearch) {
    const Replacement replacements[] = {
        {"folder moved, a new table in its place", MoveFolderAndPutANewTableThere},
        {"another file renamed over it", RenameAnotherFileOverIt},
        {"deleted", DeleteIt},
    };
    const struct {
        const char* what;
        void (*op)(TBase&);
    } ops[] = {
        {"UpdateRec", [](TBase& b) { b.UpdateRec(Rec("1", "x", "", "", "", 1)); }},
        {"UpdateRec through an entry",
         [](TBase& b) { b.UpdateRec(Rec("1", "x"), Rec("101", "Аникин", "", "", "", 1)); }},
        {"WriteRec",
         [](TBase& b) {
             b.SeekRec(2);
             b.WriteRec(Rec("1", "x"));
         }},
        {"AppendRec", [](TBase& b) { b.AppendRec(Rec("1", "x")); }},
        {"DeleteRec", [](TBase& b) { b.DeleteRec(1); }},
        {"DeleteRec through an entry", [](TBase& b) { b.DeleteRec(Rec("101", "Аникин", "", "", "", 1)); }},
        {"Find", [](TBase& b) { b.Find(TBaseRec{}); }},
        {"FindExt", [](TBase& b) { b.FindExt(Rec("1?")); }},
        {"LoadOne", [](TBase& b) { b.LoadOne(1); }},
    };
    const std::string folder = dir_.File("tables");
    for (const auto& r : replacements) {
        for (const auto& op : ops) {
            SCOPED_TRACE(std::string(r.what) + ", " + op.what);
            std::filesystem::remove_all(folder);
            std::filesystem::remove_all(folder + ".old");
            std::filesystem::create_directory(folder);
            path_ = folder + "/phones.dbf";
            OpenTable(FiveRows());
            if (!r.replace(folder, path_)) {
                base_.reset();
                continue;
            }
            try {
                op.op(*base_);
                ADD_FAILURE() << "not refused";
            } catch (const store::ETableReplaced& e) {
                EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
            }
            const std::string old = folder + ".old/phones.dbf";
            if (std::filesystem::exists(old)) {
                EXPECT_EQ(testkit::ReadFileBytes(old), FiveRows().Bytes());
            }
            if (std::filesystem::exists(path_)) {
                EXPECT_EQ(FileBytes(), FiveRows().Bytes());
            }
            // The window can give the table up and open the one under the name.
            EXPECT_EQ(base_->Close(), store::stDone);
            if (std::filesystem::exists(path_)) {
                EXPECT_EQ(base_->Open(), store::stDone);
                EXPECT_EQ(base_->Find(TBaseRec{}), 5);
            }
            base_.reset();
        }
    }
}

// Every record is written as ten letters A in all five fields or ten B;
// another store rewrites records from one to the other as fast as it can,
// while this one searches and reads: each entry it sees is all A or all B.
bool Whole(const TBaseRec& rec) {
    const char letter = rec.Tel.empty() ? 'A' : rec.Tel[0];
    for (const std::string* field : {&rec.Tel, &rec.FIO, &rec.Ul, &rec.Dom, &rec.Kv})
        if (field->find_first_not_of(letter) != std::string::npos) return false;
    return true;
}

TEST_F(SharedTableTest, SearchesAndReadsNeverSeeARecordHalfRewritten) {
    DbfTable t;
    t.fields = {{"TEL", 40}, {"FIO", 40}, {"UL", 40}, {"DOM", 40}, {"KV", 40}};
    const std::string a(40, 'A'), b(40, 'B');
    constexpr std::int32_t kRecords = 2000;
    for (std::int32_t i = 0; i < kRecords; ++i) t.rows.push_back({{a, a, a, a, a}});
    OpenTable(t);
    std::atomic<bool> stop{false};
    std::atomic<long> rewrites{0};
    std::thread writer([&] {
        auto other = AnotherStore(path_);
        for (std::uint32_t k = 1; !stop; ++k) {
            const std::string& v = (k / kRecords) % 2 ? a : b;
            other->UpdateRec(TBaseRec{v, v, v, v, v, static_cast<std::int32_t>(k * 7919 % kRecords) + 1});
            ++rewrites;
        }
    });
    long torn = 0, seen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(base_->Find(TBaseRec{}), kRecords);
        for (std::int32_t i = 1; i <= kRecords; ++i) torn += !Whole(Found(i));
        base_->SeekRec(1);
        while (base_->FCurRec() <= base_->FRecCount()) {
            TBaseRec rec;
            base_->ReadNext(rec);
            torn += !Whole(rec);
        }
        seen += 2 * kRecords;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << seen << " records seen while " << rewrites << " were rewritten";
    EXPECT_GT(rewrites, 0);
}

}  // namespace
}  // namespace storetest
