/*
 * Builds table rows and search criteria from UTF-8 text and opens a store on a table written to
 * disk. The conversion to code page 866 happens once, in Dos; Padded and AsRow take bytes already
 * converted. OpenTable must run before FoundRecNos, which reads through the store it creates.
 */
#include "store_fixture.h"

#include "text/cp1251.h"
#include "text/dos_win.h"

namespace storetest {

using store::TBase;
using store::TBaseRec;

std::string Dos(const std::string& utf8) { return WinToDos(text::Utf8ToCp1251(utf8).value()); }

testkit::DbfRow Row(const std::string& tel, const std::string& fio, const std::string& ul, const std::string& dom,
                    const std::string& kv, char flag) {
    return {{Dos(tel), Dos(fio), Dos(ul), Dos(dom), Dos(kv)}, flag};
}

TBaseRec Rec(const std::string& tel, const std::string& fio, const std::string& ul, const std::string& dom,
             const std::string& kv, std::int32_t recNo) {
    return {Dos(tel), Dos(fio), Dos(ul), Dos(dom), Dos(kv), recNo};
}

// Cuts a longer value as well as filling a shorter one: "7" with length 10 becomes "7" and nine
// blanks.
std::string Padded(const std::string& dos, std::size_t len) {
    std::string s = dos.substr(0, len);
    s.resize(len, ' ');
    return s;
}

testkit::DbfTable FiveRows(bool endMark) {
    testkit::DbfTable t;
    t.rows = {Row("101", "Аникин"), Row("102", "Борисов"), Row("103", "Васин"), Row("104", "Гусев", "", "", "", '*'),
              Row("105", "Дьяков")};
    t.endMark = endMark;
    return t;
}

testkit::DbfRow AsRow(const TBaseRec& rec, char flag) { return {{rec.Tel, rec.FIO, rec.Ul, rec.Dom, rec.Kv}, flag}; }

void StoreTest::OpenTable(const testkit::DbfTable& table) {
    table_ = table;
    table_.WriteTo(path_);
    // A new store for each table, so no found list or applied order carries over when one test
    // opens several tables.
    base_ = std::make_unique<TBase>();
    base_->SetFileName(path_);
    ASSERT_EQ(base_->Open(), store::stDone);
}

std::string StoreTest::FileBytes() const { return testkit::ReadFileBytes(path_); }

std::vector<std::int32_t> StoreTest::FoundRecNos() const {
    std::vector<std::int32_t> recNos;
    TBaseRec rec;
    // Found entries are numbered from 1, and an empty list gives an empty vector.
    for (std::int32_t i = 1; i <= base_->FoundCount(); ++i) {
        base_->GetFound(i, rec);
        recNos.push_back(rec.RecNo);
    }
    return recNos;
}

}  // namespace storetest
