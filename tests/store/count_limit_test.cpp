// The record count's one limit, dbf::kMostRecords: every append that would
// go past it is refused and leaves the file as it was, whichever way the
// records come (one, a block, a run). The tables are sparse files of tiny
// records, so that two thousand million of them take no room on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "store/base.h"
#include "store/internal/dbf_layout.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"

namespace {

using store::TBase;
using store::TBaseRec;
using store::dbf::kMostRecords;

// A table that counts and holds `count` records of six bytes (the five
// fields one byte each), all in a hole of the file but the header and the
// end mark.
void WriteSparseTable(const std::string& path, std::int32_t count) {
    testkit::DbfTable t;
    t.fields = {{"TEL", 1}, {"FIO", 1}, {"UL", 1}, {"DOM", 1}, {"KV", 1}};
    t.countDelta = count;
    t.endMark = false;
    t.WriteTo(path);
    const std::int64_t end = t.HeaderLen() + static_cast<std::int64_t>(count) * t.RecLen();
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(end));
    std::ofstream(path, std::ios::binary | std::ios::app).put(0x1A);
}

std::string Tail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(-64, std::ios::end);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Append {
    const char* what;
    std::function<void(TBase&, int)> add;  // adds that many records
};

const TBaseRec kRec{"1", "2", "3", "4", "5", 0};

TEST(CountLimit, AnAppendPastTheLastCountableRecordIsRefusedAndWritesNothing) {
    const Append ways[] = {
        {"one at a time",
         [](TBase& t, int n) {
             for (int i = 0; i < n; ++i) t.AppendRec(kRec);
         }},
        {"a block", [](TBase& t, int n) { t.AppendRecs(std::vector<TBaseRec>(static_cast<std::size_t>(n), kRec)); }},
        {"a run",
         [](TBase& t, int n) {
             TBase::AppendRun run(t);
             for (int i = 0; i < n; ++i) run.Add(kRec);
             run.Commit();
         }},
    };
    testkit::TempDir dir;
    const std::string path = dir.File("big.dbf");
    for (const Append& way : ways) {
        SCOPED_TRACE(way.what);
        WriteSparseTable(path, kMostRecords - 1);
        TBase table;
        table.SetFileName(path);
        ASSERT_EQ(table.Open(), store::stDone);
        way.add(table, 1);  // the last number there is
        EXPECT_EQ(table.FRecCount(), kMostRecords);
        const auto size = std::filesystem::file_size(path);
        const std::string tail = Tail(path);
        for (int more : {1, 2}) {
            EXPECT_THROW(way.add(table, more), store::ERecordRange);
            EXPECT_EQ(std::filesystem::file_size(path), size);
            EXPECT_EQ(Tail(path), tail);
        }
        table.Close();
        ASSERT_EQ(table.Open(), store::stDone);
        EXPECT_EQ(table.FRecCount(), kMostRecords);
        EXPECT_EQ(table.RoomToAppend(), 0);
        table.Close();
    }
}

}  // namespace
