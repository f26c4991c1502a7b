// A header that does not fit its file, or whose length does not agree with
// its field descriptors: the store opens the table for reading as before,
// and refuses every change before it writes a byte, naming the table and
// the fault. Headers that other programs write and that do fit are changed
// as always.
#include <filesystem>
#include <functional>

#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

DbfTable TwentyRows() {
    DbfTable t;
    for (int i = 1; i <= 20; ++i) t.rows.push_back(Row(std::to_string(100 + i), "Абонент"));
    return t;
}

void PatchHeaderLen(std::string& bytes, unsigned headerLen) {
    bytes[8] = static_cast<char>(headerLen & 0xFF);
    bytes[9] = static_cast<char>(headerLen >> 8);
}

struct Change {
    const char* what;
    std::function<void(TBase&)> run;
};

const Change kChanges[] = {
    {"WriteRec",
     [](TBase& b) {
         b.SeekRec(1);
         b.WriteRec(Rec("999", "Новый"));
     }},
    {"WriteRec past the last",
     [](TBase& b) {
         b.SeekRec(b.FRecCount() + 1);
         b.WriteRec(Rec("999", "Новый"));
     }},
    {"UpdateRec", [](TBase& b) { b.UpdateRec(Rec("999", "Новый", "", "", "", 1)); }},
    {"UpdateRec through an entry",
     [](TBase& b) { b.UpdateRec(Rec("999", "Новый", "", "", "", 1), Rec("101", "Абонент", "", "", "", 1)); }},
    {"AppendRec", [](TBase& b) { b.AppendRec(Rec("999", "Новый")); }},
    {"AppendRecs",
     [](TBase& b) {
         const TBaseRec recs[] = {Rec("998"), Rec("999")};
         b.AppendRecs(recs);
     }},
    {"DeleteRec", [](TBase& b) { b.DeleteRec(1); }},
    {"DeleteRec through an entry", [](TBase& b) { b.DeleteRec(Rec("101", "Абонент", "", "", "", 1)); }},
    {"Mend", [](TBase& b) { b.Mend(); }},
    {"RequireChangeable", [](TBase& b) { b.RequireChangeable("Импорт"); }},
};

struct Header {
    const char* what;
    std::function<std::string()> bytes;
    std::string fault;  // a part of the message; empty: the store changes the table
};

std::vector<Header> Headers() {
    return {
        {"header length 65535 on a file of 1834 bytes",
         [] {
             std::string b = TwentyRows().Bytes();
             PatchHeaderLen(b, 65535);
             return b;
         },
         "длина заголовка 65535 больше длины всего файла (1834)"},
        {"a sixth descriptor cut by the header length of five",
         [] {
             DbfTable t = TwentyRows();
             t.fields.push_back({"EXTRA", 4});
             t.headerLenDelta = -32;  // H = 193: record 1 would begin inside the sixth descriptor
             return t.Bytes();
         },
         "длина заголовка 193 не сходится с описаниями полей: на ней обрывается описание поля со смещения 192"},
        {"four descriptors and the terminator",
         [] {
             DbfTable t = TwentyRows();
             t.fields.pop_back();
             t.headerLenDelta = 32;  // room for the fifth descriptor the store reads
             return t.Bytes();
         },
         "описаний полей 4, а нужно пять"},
        {"five descriptors filling the header without a terminator",
         [] {
             DbfTable t = TwentyRows();
             t.headerLenDelta = -1;
             return t.Bytes();
         },
         ""},
        {"a backlink after the terminator, as FoxPro writes",
         [] {
             DbfTable t = TwentyRows();
             t.headerLenDelta = 263;
             return t.Bytes();
         },
         ""},
        {"a sixth field",
         [] {
             DbfTable t = TwentyRows();
             t.fields.push_back({"EXTRA", 4});
             return t.Bytes();
         },
         ""},
    };
}

TEST_F(StoreTest, AHeaderThatDoesNotFitIsReadAndNeverChanged) {
    for (const Header& h : Headers()) {
        for (const Change& change : kChanges) {
            SCOPED_TRACE(std::string(h.what) + ": " + change.what);
            const std::string bytes = h.bytes();
            testkit::WriteFileBytes(path_, bytes);
            TBase base;
            base.SetFileName(path_);
            ASSERT_EQ(base.Open(), store::stDone) << "the store reads the table as before";
            EXPECT_EQ(base.FRecCount(), 20);
            if (h.fault.empty()) {
                EXPECT_EQ(base.ChangeFault(), "");
                EXPECT_NO_THROW(change.run(base));
                continue;
            }
            EXPECT_NE(base.ChangeFault().find(h.fault), std::string::npos) << base.ChangeFault();
            try {
                change.run(base);
                ADD_FAILURE() << "the change was made";
            } catch (const store::ETableHeader& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("\"" + path_ + "\" можно только читать: " + h.fault), std::string::npos)
                    << message;
                EXPECT_NE(message.find("таблица не изменена"), std::string::npos) << message;
            }
            EXPECT_EQ(testkit::ReadFileBytes(path_), bytes);
            EXPECT_EQ(base.FRecCount(), 20);
        }
    }
}

// What the reads give of such tables stays as it was: the records the
// file holds after the header length, none past the file's end.
TEST_F(StoreTest, ATableReadOnlyByItsHeaderIsStillRead) {
    std::string bytes = TwentyRows().Bytes();
    PatchHeaderLen(bytes, 65535);
    testkit::WriteFileBytes(path_, bytes);
    base_ = std::make_unique<TBase>();
    base_->SetFileName(path_);
    ASSERT_EQ(base_->Open(), store::stDone);
    EXPECT_EQ(base_->Find(TBaseRec{}), 0);
    EXPECT_EQ(base_->WholeRecordsInFile(), 0);

    DbfTable cut = TwentyRows();
    cut.fields.push_back({"EXTRA", 4});
    cut.headerLenDelta = -32;
    OpenTable(cut);
    EXPECT_EQ(base_->Find(TBaseRec{}), 20);
    TBaseRec rec;
    base_->ReadRec(1, rec);
    EXPECT_EQ(rec.RecNo, 1);
}

// A file cut below its header after the table was opened: each change
// measures the file again under its lock.
TEST_F(StoreTest, AFileCutBelowItsHeaderAfterOpeningRefusesTheChange) {
    OpenTable(TwentyRows());
    ASSERT_EQ(base_->ChangeFault(), "");
    std::filesystem::resize_file(path_, 150);
    const std::string bytes = FileBytes();
    EXPECT_THROW(base_->AppendRec(Rec("999", "Новый")), store::ETableHeader);
    EXPECT_THROW(base_->Mend(), store::ETableHeader);
    EXPECT_EQ(FileBytes(), bytes);
}

}  // namespace
}  // namespace storetest
