// Tables for the store's tests: a fixture that writes a table of a chosen
// shape to a temporary folder and opens it with a fresh store, and helpers
// that give entries in readable text (UTF-8 in the test, code page 866 in
// the table).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file/io_error.h"
#include "store/base.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"

namespace storetest {

// Code page 866 bytes of UTF-8 text.
std::string Dos(const std::string& utf8);

// A row of the default five fields, given in UTF-8.
testkit::DbfRow Row(const std::string& tel, const std::string& fio, const std::string& ul = "",
                    const std::string& dom = "", const std::string& kv = "", char flag = ' ');

// Criteria or values, given in UTF-8.
store::TBaseRec Rec(const std::string& tel, const std::string& fio = "", const std::string& ul = "",
                    const std::string& dom = "", const std::string& kv = "", std::int32_t recNo = 0);

// A field value filled with blanks to its length.
std::string Padded(const std::string& dos, std::size_t len);

// Five records 101 Аникин to 105 Дьяков in the default fields, the fourth
// flagged deleted; with or without the end mark.
testkit::DbfTable FiveRows(bool endMark = true);

// The row the table writer lays out for the values of rec.
testkit::DbfRow AsRow(const store::TBaseRec& rec, char flag = ' ');

class StoreTest : public ::testing::Test {
protected:
    // Writes the table and opens a fresh store on it; Open must return 0.
    void OpenTable(const testkit::DbfTable& table);
    std::string FileBytes() const;
    std::vector<std::int32_t> FoundRecNos() const;

    testkit::TempDir dir_;
    std::string path_ = dir_.File("phones.dbf");
    testkit::DbfTable table_;
    std::unique_ptr<store::TBase> base_;
};

}  // namespace storetest
