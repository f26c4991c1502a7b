// The records abonix-stress writes: every field names the writer, the
// record's number within the writer and its version, so that a record read
// back tells whose it is and whether it is whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/base.h"

namespace stress {

struct RecordId {
    int writer = 0;
    std::int64_t number = 0;
    int version = 0;
};

// Field lengths of the table: TEL 10, FIO 30, UL 30, DOM 6, KV 5.
store::TBaseRec MakeRecord(const RecordId& id);
// The id of a record read from the table, if it is one MakeRecord wrote
// whole (fields at full length, trailing blanks included).
std::optional<RecordId> ReadId(const store::TBaseRec& rec);
// A criterion that finds exactly the writer's record `number`, whatever its version.
store::TBaseRec Criterion(int writer, std::int64_t number);

// Writes an empty table with the five fields.
void CreateTable(const std::string& path);

}  // namespace stress
