/*
 * Builds the list of named closures that the benchmark times. The find, count, sort and read cases
 * share the table object passed in, and with it one found list and one current record, while
 * opening and checking go by path. A table that fails to open or to be checked throws, so no time
 * is reported for it.
 */
#include "store_cases.h"

#include <stdexcept>

#include "store/table_check.h"

namespace bench {

using store::TBase;
using store::TBaseRec;

namespace {

std::int64_t OpenAndClose(const std::string& path) {
    // A table object of its own leaves the shared one open while this case opens and closes the
    // file.
    TBase base;
    base.SetFileName(path);
    if (base.Open() != store::stDone) throw std::runtime_error("the table " + path + " does not open");
    const std::int64_t count = base.FRecCount();
    base.Close();
    return count;
}

// The records the check read, so that a check that stopped early shows.
std::int64_t CheckWholeTable(const std::string& path) {
    store::TableCheck check;
    if (store::CheckTable(path, check) != store::CheckStatus::Done)
        throw std::runtime_error("the table " + path + " is not checked");
    return check.wholeRecords;
}

std::int64_t ReadWholeTable(TBase& base) {
    std::int64_t read = 0;
    TBaseRec rec;
    base.SeekRec(1);
    // The end depends on ReadNext moving the current record on: with 3 records the body runs at 1,
    // 2 and 3, and 4 ends it.
    while (base.FCurRec() <= base.FRecCount()) {
        base.ReadNext(rec);
        ++read;
    }
    return read;
}

// Without the untimed Find before the work, a second run would be given the list already sorted by
// the first.
StoreCase SortCase(TBase& base, const std::string& name, std::uint8_t kind) {
    // Each sort starts from the match-all list in file order.
    return {name, [&base] { base.Find(TBaseRec{}); },
            [&base, kind] {
                base.SortFound(kind);
                return std::int64_t{base.FoundCount()};
            }};
}

}  // namespace

// The closures copy the path and criteria, which may be gone by the time they run, but hold base
// by reference, so it must outlive the returned list.
std::vector<StoreCase> StoreCases(TBase& base, const std::string& path, const Criteria& criteria) {
    TBaseRec byFio;
    byFio.FIO = criteria.fioPrefix;
    TBaseRec byTel;
    byTel.Tel = criteria.telPattern;
    return {
        {"Open + Close", {}, [path] { return OpenAndClose(path); }},
        {"Find, FIO prefix", {}, [&base, byFio] { return std::int64_t{base.Find(byFio)}; }},
        {"Find, five empty criteria", {}, [&base] { return std::int64_t{base.Find(TBaseRec{})}; }},
        {"FindExt, TEL pattern", {}, [&base, byTel] { return std::int64_t{base.FindExt(byTel)}; }},
        SortCase(base, "SortFound by tel (all records)", store::skTel),
        SortCase(base, "SortFound by fio (all records)", store::skFIO),
        SortCase(base, "SortFound by adr (all records)", store::skAdr),
        {"SeekRec(1) + ReadNext to the end", {}, [&base] { return ReadWholeTable(base); }},
        {"Count, FIO prefix", {}, [&base, byFio] { return std::int64_t{base.Count(byFio)}; }},
        {"CountExt, TEL pattern", {}, [&base, byTel] { return std::int64_t{base.CountExt(byTel)}; }},
        {"CheckTable (check)", {}, [path] { return CheckWholeTable(path); }},
    };
}

}  // namespace bench
