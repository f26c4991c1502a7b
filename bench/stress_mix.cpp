// abonix-stress --mix: appenders, updaters and deleters that change their
// records through found entries (as `update` and `delete --expect` do), an
// importer (`abonix-cli import`), a `check --repair` loop and two search
// loops, each a process of its own, on one table that starts with --base
// records. Every change is stamped on a clock that all the processes share,
// before it begins and after it ends; a search, stamped before and after
// too, must have found every record that stood throughout it (appended
// before it began, its delete not begun before it ended) exactly once, in
// a version written meanwhile, and nothing that stood at no moment of it.
// A repair of the table, which is sound throughout, must find it sound and
// copy nothing. At the end the table is checked record by record against
// what each writer was told.
//
// Besides them a writer of its own records (appends, updates and deletes)
// is killed with SIGKILL at a random moment every --kill-every seconds on
// average, and started again, as long as the other writers run. Before
// each change it notes in shared memory what the change is; the next
// incarnation (after opening the table and taking the change lock, when a
// store completes or undoes what a killed change left) finds the record
// either as it was before that change or as it is after it, and carries on
// from there. A record in neither state, or twice, is a problem.
//
//   abonix-stress --mix [--base 200000] [--appenders 3] [--updaters 2] [--deleters 3]
//                       [--changes 3000] [--imports 10] [--import-rows 2000] [--kill-every 3]
//                       [--table PATH]
//
// The table begins with each deleter's own --changes / 2 records, then the
// base records: a delete there moves the last record of the table (a base
// record or a new one) to the front, past which a search may have read.
#include "stress_mix.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "store/base.h"
#include "stress_processes.h"
#include "stress_records.h"

namespace stress {

namespace {

using store::TBase;
using store::TBaseRec;

constexpr long kNever = LONG_MAX;
constexpr int kSlots = 16;                  // slot 0: the base records; then one per writing process
constexpr std::int64_t kPerSlot = 1 << 15;  // record numbers a writing process may use
constexpr int kCounters = kSlots + 4;

struct MixOptions {
    std::int64_t base = 200000;
    int appenders = 3, updaters = 2, deleters = 3;
    long changes = 3000;
    int imports = 10;
    long importRows = 2000;
    double killEvery = 3;  // seconds on average; 0: no writer is killed
    std::string table;
    int Killed() const { return killEvery > 0 ? 1 : 0; }
    // The importer writes too, and the killed writer has the last slot.
    int Writers() const { return appenders + updaters + deleters + 1 + Killed(); }
    int KilledSlot() const { return appenders + updaters + deleters + 2; }
    int FirstDeleter() const { return 1 + appenders + updaters; }
    std::int64_t Pool() const { return changes / 2; }  // each deleter's records at the table's start
};

// When a record came and went, on the shared clock; the base records stand
// throughout and have no entry.
struct Life {
    std::atomic<long> appendBegun{kNever}, appended{kNever}, deleteBegun{kNever}, deleted{kNever};
    std::atomic<int> versionBegun{0}, versionDone{0};
};

struct MixCounters {
    std::atomic<long> appends{0}, updates{0}, deletes{0}, imported{0}, refused{0};
    std::atomic<long> longestChangeUs{0}, longestImportUs{0}, longestScanUs{0}, longestRepairUs{0};
    std::atomic<long> scans{0}, baseScans{0}, checked{0}, missing{0}, doubled{0}, falseFound{0};
    std::atomic<long> repairs{0}, repairFaults{0}, repairsAfterKills{0}, problems{0};
    std::atomic<long> kills{0}, killedChanges{0}, resolvedBefore{0}, resolvedAfter{0};
};

// The change a writer is making, noted before its first write and cleared
// after its last, so that the change of a killed writer can be told apart.
enum class ChangeKind : int { None = 0, Append, Update, Delete };
struct Pending {
    std::atomic<int> kind{0};
    std::atomic<std::int64_t> number{0};
    std::atomic<int> version{0};  // an update's new version
};

struct MixShared {
    std::atomic<long> clock{1};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> used[kSlots];  // numbers each slot has used
    std::atomic<long> kills{0};
    std::atomic<bool> killedStop{false};
    Pending pending[kSlots];
    MixCounters of[kCounters];
    Life life[kSlots][kPerSlot];
};

long Tick(MixShared& s) { return s.clock.fetch_add(1); }

void Longest(std::atomic<long>& longest, std::chrono::steady_clock::time_point since) {
    const long us = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since).count());
    for (long was = longest; us > was && !longest.compare_exchange_weak(was, us);) {
    }
}

void Problem(MixCounters& c, const std::string& what) {
    if (c.problems++ < 10) std::cerr << "problem: " << what << "\n";
}

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << (problem.empty() ? "" : problem + "\n")
              << "usage: abonix-stress --mix [--base N] [--appenders N] [--updaters N] [--deleters N]"
                 " [--changes N] [--imports N] [--import-rows N] [--kill-every SECONDS] [--table PATH]\n";
    std::exit(problem.empty() ? 0 : 2);
}

MixOptions Parse(int argc, char** argv) {
    MixOptions o;
    const std::vector<std::string> args(argv, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) Usage(args[i] + " needs a value");
            return args[++i];
        };
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            Usage("");
        else if (a == "--base")
            o.base = std::stoll(value());
        else if (a == "--appenders")
            o.appenders = std::stoi(value());
        else if (a == "--updaters")
            o.updaters = std::stoi(value());
        else if (a == "--deleters")
            o.deleters = std::stoi(value());
        else if (a == "--changes")
            o.changes = std::stol(value());
        else if (a == "--imports")
            o.imports = std::stoi(value());
        else if (a == "--import-rows")
            o.importRows = std::stol(value());
        else if (a == "--kill-every")
            o.killEvery = std::stod(value());
        else if (a == "--table")
            o.table = value();
        else
            Usage("unknown argument " + a);
    }
    if (o.appenders < 0 || o.updaters < 0 || o.deleters < 0 || o.Writers() >= kSlots) Usage("too many writers");
    if (o.base < 0 || o.base > 99'999'999 || o.changes < 1 || o.imports < 0 || o.importRows < 1 || o.killEvery < 0)
        Usage("bad counts");
    if (o.changes * 2 + 1000 > kPerSlot || o.imports * o.importRows > kPerSlot)
        Usage("too many records for one process");
    return o;
}

// One process that changes the table through the store, in slot `slot`.
class MixWriter {
public:
    MixWriter(int slot, const MixOptions& o, MixShared& s)
        : slot_(slot),
          o_(o),
          s_(s),
          c_(s.of[slot]),
          random_(static_cast<unsigned>(slot) * 7919u + static_cast<unsigned>(s.kills)) {
        OpenTable(base_, o.table);
    }

    void Appender() {
        for (long i = 0; i < o_.changes; ++i) Append(i);
    }
    void Updater() {
        constexpr long kOwn = 300;
        for (long i = 0; i < kOwn; ++i) Append(i);
        for (long i = 0; i < o_.changes; ++i) Update(Pick());
    }
    // Killed at any moment; each incarnation first settles what the one
    // before it left, then changes its own records until told to stop.
    void Killable() {
        Settle(base_, slot_, s_, c_);  // first: it notes the version or the delete the records are rebuilt from
        Rebuild();
        for (long i = 0; !s_.killedStop; ++i) {
            const int pick = std::uniform_int_distribution<int>(0, 99)(random_);
            if (live_.empty() || (pick < 40 && s_.used[slot_] < kPerSlot - 1))
                Append(s_.used[slot_]);
            else if (pick < 75)
                Update(Pick());
            else
                Delete(Pick());
            ++c_.killedChanges;
        }
    }

    // What a killed writer's change left, as it stands under the change
    // lock: the record found as before the change or as after it.
    static void Settle(TBase& base, int slot, MixShared& s, MixCounters& c) {
        Pending& p = s.pending[slot];
        const auto kind = static_cast<ChangeKind>(p.kind.load());
        if (kind == ChangeKind::None) return;
        const std::int64_t number = p.number;
        Life& life = s.life[slot][number];
        base.LockChanges();
        const std::int32_t found = base.Find(Criterion(slot, number));
        std::optional<RecordId> id;
        if (found == 1) {
            TBaseRec rec;
            base.GetFound(1, rec);
            id = ReadId(rec);
        }
        base.UnlockChanges();
        const auto told = [&](bool after) { ++(after ? c.resolvedAfter : c.resolvedBefore); };
        const std::string what = "killed writer's record " + std::to_string(number) + " ";
        if (found > 1 || (found == 1 && !id)) {
            Problem(c, what + "found " + std::to_string(found) + " times or not whole");
        } else if (kind == ChangeKind::Append) {
            if (found == 1 && id->version == 0) life.appended = Tick(s);
            if (found == 1 && id->version != 0) Problem(c, what + "appended in version " + std::to_string(id->version));
            told(found == 1);
        } else if (kind == ChangeKind::Update) {
            if (found == 0)
                Problem(c, what + "gone after an update");
            else if (id->version == p.version)
                life.versionDone = p.version.load();
            else if (id->version != life.versionDone)
                Problem(c, what + "in version " + std::to_string(id->version));
            if (found == 1) told(id->version == p.version);
        } else {
            if (found == 0)
                life.deleted = Tick(s);
            else
                life.deleteBegun = kNever;  // it stands: no delete is under way
            if (found == 1 && id->version != life.versionDone) Problem(c, what + "in another version after a delete");
            told(found == 0);
        }
        p.kind = static_cast<int>(ChangeKind::None);
    }

    void Deleter() {
        const std::int64_t pool = o_.Pool();
        const auto first = static_cast<std::int32_t>((slot_ - o_.FirstDeleter()) * pool) + 1;
        for (std::int64_t n = 0; n < pool; ++n) live_.push_back({n, 0, first + static_cast<std::int32_t>(n)});
        for (long i = 0; i < o_.changes; ++i) {
            Append(pool + i);
            if (i % 2 == 1) Delete(Pick());
        }
    }

private:
    struct Live {
        std::int64_t number;
        int version;
        std::int32_t seenAt;
    };

    Life& LifeOf(std::int64_t number) { return s_.life[slot_][number]; }

    void Note(ChangeKind kind, std::int64_t number, int version = 0) {
        Pending& p = s_.pending[slot_];
        p.number = number;
        p.version = version;
        p.kind = static_cast<int>(kind);
    }
    void Noted() { s_.pending[slot_].kind = static_cast<int>(ChangeKind::None); }

    // The records a killed incarnation left standing, as the shared notes have them.
    void Rebuild() {
        live_.clear();
        for (std::int64_t n = 0; n < s_.used[slot_]; ++n) {
            const Life& l = LifeOf(n);
            if (l.appended != kNever && l.deleted == kNever) live_.push_back({n, l.versionDone, 0});
        }
    }

    template <typename Change>
    void Timed(Change change) {
        const auto start = std::chrono::steady_clock::now();
        change();
        Longest(c_.longestChangeUs, start);
    }

    void Append(std::int64_t number) {
        s_.used[slot_] = number + 1;
        LifeOf(number).appendBegun = Tick(s_);
        Note(ChangeKind::Append, number);
        Timed([&] { base_.AppendRec(MakeRecord({slot_, number, 0})); });
        LifeOf(number).appended = Tick(s_);
        Noted();
        live_.push_back({number, 0, base_.FRecCount()});
        ++c_.appends;
    }

    std::size_t Pick() { return std::uniform_int_distribution<std::size_t>(0, live_.size() - 1)(random_); }

    bool Holds(const TBaseRec& rec, const Live& l) {
        const auto id = ReadId(rec);
        return id && id->writer == slot_ && id->number == l.number && id->version == l.version;
    }

    std::optional<TBaseRec> Locate(Live& l) {
        TBaseRec rec;
        if (l.seenAt >= 1 && l.seenAt <= base_.FRecCount()) {
            base_.ReadRec(l.seenAt, rec);
            if (rec.RecNo == l.seenAt && Holds(rec, l)) return rec;
        }
        const std::int32_t found = base_.Find(Criterion(slot_, l.number));
        base_.GetFound(1, rec);
        if (found != 1 || !Holds(rec, l)) {
            Problem(c_, "writer " + std::to_string(slot_) + " record " + std::to_string(l.number) + " found " +
                            std::to_string(found) + " times");
            return std::nullopt;
        }
        l.seenAt = rec.RecNo;
        return rec;
    }

    void Update(std::size_t k) {
        Live& l = live_[k];
        for (;;) {
            const std::optional<TBaseRec> found = Locate(l);
            if (!found) return;
            LifeOf(l.number).versionBegun = l.version + 1;
            Note(ChangeKind::Update, l.number, l.version + 1);
            try {
                Timed([&] { base_.UpdateRec(MakeRecord({slot_, l.number, l.version + 1}), *found); });
                LifeOf(l.number).versionDone = ++l.version;
                Noted();
                ++c_.updates;
                return;
            } catch (const store::EStaleRecord&) {
                ++c_.refused;
            } catch (const store::ERecordRange&) {
                ++c_.refused;
            }
            Noted();
        }
    }

    void Delete(std::size_t k) {
        Live& l = live_[k];
        for (;;) {
            const std::optional<TBaseRec> found = Locate(l);
            if (!found) return;
            if (LifeOf(l.number).deleteBegun == kNever) LifeOf(l.number).deleteBegun = Tick(s_);
            Note(ChangeKind::Delete, l.number);
            try {
                Timed([&] { base_.DeleteRec(*found); });
                LifeOf(l.number).deleted = Tick(s_);
                Noted();
                live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(k));
                ++c_.deletes;
                return;
            } catch (const store::EStaleRecord&) {
                ++c_.refused;
            } catch (const store::ERecordRange&) {
                ++c_.refused;
            }
        }
    }

    int slot_;
    const MixOptions& o_;
    MixShared& s_;
    MixCounters& c_;
    std::mt19937 random_;
    TBase base_;
    std::vector<Live> live_;
};

std::string Trimmed(const std::string& value) { return value.substr(0, value.find_last_not_of(' ') + 1); }

// abonix-cli import of --import-rows new records, --imports times.
void Importer(int slot, const MixOptions& o, MixShared& s) {
    MixCounters& c = s.of[slot];
    const std::string csv = o.table + ".import.csv";
    for (int round = 0; round < o.imports; ++round) {
        const std::int64_t first = std::int64_t{round} * o.importRows;
        {
            std::ofstream out(csv, std::ios::binary | std::ios::trunc);
            out << "Телефон,Фамилия,Улица,Дом,Кв,Запись\r\n";
            for (std::int64_t n = first; n < first + o.importRows; ++n) {
                const TBaseRec rec = MakeRecord({slot, n, 0});
                out << Trimmed(rec.Tel) << ',' << Trimmed(rec.FIO) << ',' << Trimmed(rec.Ul) << ',' << Trimmed(rec.Dom)
                    << ',' << Trimmed(rec.Kv) << ",\r\n";
            }
        }
        s.used[slot] = first + o.importRows;
        const long begun = Tick(s);
        for (std::int64_t n = first; n < first + o.importRows; ++n) s.life[slot][n].appendBegun = begun;
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const int status = cli::Run({"import", o.table, csv}, out, err);
        Longest(c.longestImportUs, start);
        if (status != 0) {
            Problem(c, "import exited " + std::to_string(status) + ": " + err.str());
            return;
        }
        const long done = Tick(s);
        for (std::int64_t n = first; n < first + o.importRows; ++n) s.life[slot][n].appended = done;
        c.imported += o.importRows;
    }
    std::filesystem::remove(csv);
}

// The table is sound throughout: every repair must say so and copy nothing.
void Repairer(int index, const MixOptions& o, MixShared& s) {
    MixCounters& c = s.of[index];
    long killsBefore = 0;  // when the repair before this one began
    while (!s.stop) {
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const long kills = s.kills;
        const int status = cli::Run({"check", o.table, "--repair"}, out, err);
        Longest(c.longestRepairUs, start);
        ++c.repairs;
        const bool killedSince = s.kills > killsBefore;
        killsBefore = kills;
        if (status == 0 && out.str().find("Копия") == std::string::npos) continue;
        // A writer killed in the middle of a change may leave what a repair mends.
        if (killedSince && status != 3 && status != 4) {
            ++c.repairsAfterKills;
            continue;
        }
        ++c.repairFaults;
        Problem(c, "check --repair exited " + std::to_string(status) + ":\n" + out.str() + err.str());
    }
}

// Searches every record and the base records only, by turns, and checks
// each search against the clock.
class Searcher {
public:
    Searcher(int index, const MixOptions& o, MixShared& s)
        : o_(o),
          s_(s),
          c_(s.of[index]),
          versions_(kSlots * kPerSlot),
          seen_(kSlots * kPerSlot),
          baseSeen_(static_cast<std::size_t>(o.base)) {
        OpenTable(base_, o.table);
    }

    void Run() {
        for (long round = 0; !s_.stop; ++round) Scan(round % 2 == 1);
    }

private:
    std::size_t Index(int slot, std::int64_t n) const { return static_cast<std::size_t>(slot) * kPerSlot + n; }

    void Scan(bool baseOnly) {
        const int writers = o_.Writers();
        for (int slot = 1; slot <= writers; ++slot)
            for (std::int64_t n = 0; n < s_.used[slot]; ++n) versions_[Index(slot, n)] = s_.life[slot][n].versionDone;
        const long s0 = Tick(s_);
        const auto start = std::chrono::steady_clock::now();
        const std::int32_t found = base_.Find(baseOnly ? BaseCriterion() : TBaseRec{});
        Longest(c_.longestScanUs, start);
        const long s1 = Tick(s_);
        std::fill(seen_.begin(), seen_.end(), 0);
        std::fill(baseSeen_.begin(), baseSeen_.end(), 0);
        TBaseRec rec;
        for (std::int32_t i = 1; i <= found; ++i) {
            base_.GetFound(i, rec);
            if (!Stood(rec, baseOnly, s0, s1)) False("entry " + std::to_string(i) + ": " + rec.Tel + " " + rec.Ul);
        }
        for (std::int64_t n = 0; n < o_.base; ++n) Count(baseSeen_[static_cast<std::size_t>(n)], true, "base", n);
        if (!baseOnly) {
            for (int slot = 1; slot <= writers; ++slot) {
                for (std::int64_t n = 0; n < s_.used[slot]; ++n) {
                    const Life& l = s_.life[slot][n];
                    const bool throughout = l.appended <= s0 && l.deleteBegun > s1;
                    Count(seen_[Index(slot, n)], throughout, "writer " + std::to_string(slot), n);
                }
            }
        }
        c_.checked += found;
        ++(baseOnly ? c_.baseScans : c_.scans);
    }

    // The base records' phones begin with their writer's number, 00.
    static TBaseRec BaseCriterion() {
        TBaseRec criteria;
        criteria.Tel = "00";
        return criteria;
    }

    // Whether a found entry is a record that stood at some moment of the
    // search, in a version written by then and not replaced before it began.
    bool Stood(const TBaseRec& rec, bool baseOnly, long s0, long s1) {
        const auto id = ReadId(rec);
        if (!id) return false;
        if (id->writer == 0) {
            if (id->number >= o_.base || id->version != 0) return false;
            ++baseSeen_[static_cast<std::size_t>(id->number)];
            return true;
        }
        if (baseOnly || id->writer > o_.Writers() || id->number < 0 || id->number >= s_.used[id->writer]) return false;
        const Life& l = s_.life[id->writer][id->number];
        ++seen_[Index(id->writer, id->number)];
        return l.appendBegun < s1 && l.deleted > s0 && id->version >= versions_[Index(id->writer, id->number)] &&
               id->version <= l.versionBegun;
    }

    void False(const std::string& what) {
        ++c_.falseFound;
        Problem(c_, "a search found what did not stand: " + what);
    }

    void Count(unsigned char times, bool throughout, const std::string& whose, std::int64_t n) {
        if (times > 1) {
            c_.doubled += times - 1;
            Problem(c_, "a search found " + whose + " record " + std::to_string(n) + " " + std::to_string(times) +
                            " times");
        } else if (times == 0 && throughout) {
            ++c_.missing;
            Problem(c_, "a search missed " + whose + " record " + std::to_string(n));
        }
    }

    const MixOptions& o_;
    MixShared& s_;
    MixCounters& c_;
    TBase base_;
    std::vector<int> versions_;  // versions written before the search began
    std::vector<unsigned char> seen_, baseSeen_;
};

// The deleters' records first, standing from the start, then the base.
void WriteStart(const MixOptions& o, MixShared& s) {
    CreateTable(o.table);
    TBase base;
    OpenTable(base, o.table);
    std::vector<TBaseRec> recs;
    for (int slot = o.FirstDeleter(); slot < o.FirstDeleter() + o.deleters; ++slot) {
        for (std::int64_t n = 0; n < o.Pool(); ++n) {
            recs.push_back(MakeRecord({slot, n, 0}));
            s.life[slot][n].appendBegun = 0;
            s.life[slot][n].appended = 0;
        }
        s.used[slot] = o.Pool();
    }
    for (std::int64_t n = 0; n < o.base; ++n) recs.push_back(MakeRecord({0, n, 0}));
    base.AppendRecs(recs);
}

// Every record once, whole, live and in its last version; every live one there.
long VerifyTable(const MixOptions& o, MixShared& s, MixCounters& c) {
    TBase base;
    OpenTable(base, o.table);
    const std::int32_t n = base.Find(TBaseRec{});
    std::vector<unsigned char> seen(kSlots * kPerSlot), baseSeen(static_cast<std::size_t>(o.base));
    TBaseRec rec;
    for (std::int32_t i = 1; i <= n; ++i) {
        base.GetFound(i, rec);
        const auto id = ReadId(rec);
        if (!id || id->writer > o.Writers() || id->number < 0 ||
            id->number >= (id->writer == 0 ? o.base : s.used[id->writer].load())) {
            Problem(c, "record " + std::to_string(i) + " is not one written: " + rec.Tel + " " + rec.Ul);
            continue;
        }
        if (id->writer == 0) {
            ++baseSeen[static_cast<std::size_t>(id->number)];
            continue;
        }
        const Life& l = s.life[id->writer][id->number];
        ++seen[static_cast<std::size_t>(id->writer) * kPerSlot + id->number];
        if (l.appended == kNever || l.deleted != kNever || id->version != l.versionDone)
            Problem(c, "record " + std::to_string(i) + " was deleted, never written or is stale: " + rec.Tel);
    }
    long expected = static_cast<long>(o.base);
    for (std::int64_t k = 0; k < o.base; ++k)
        if (baseSeen[static_cast<std::size_t>(k)] != 1) Problem(c, "base record " + std::to_string(k) + " not once");
    for (int slot = 1; slot <= o.Writers(); ++slot) {
        for (std::int64_t k = 0; k < s.used[slot]; ++k) {
            const Life& l = s.life[slot][k];
            const bool live = l.appended != kNever && l.deleted == kNever;
            expected += live;
            if (seen[static_cast<std::size_t>(slot) * kPerSlot + k] != (live ? 1 : 0))
                Problem(c, "writer " + std::to_string(slot) + " record " + std::to_string(k) + " is there " +
                               std::to_string(seen[static_cast<std::size_t>(slot) * kPerSlot + k]) + " times");
        }
    }
    if (base.FRecCount() != n || base.WholeRecordsInFile() != n || !base.EndMarkInPlace())
        Problem(c, "the header counts " + std::to_string(base.FRecCount()) + " records, the file holds " +
                       std::to_string(base.WholeRecordsInFile()));
    if (std::filesystem::exists(o.table + ".bak") && c.repairsAfterKills == 0)
        Problem(c, "a repair made a copy of the sound table");
    std::cout << "final table: " << n << " records, " << expected << " expected\n";
    return n;
}

// Asked without reaping it, so that WaitAll still gets its status.
bool Running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

double Ms(long us) { return static_cast<double>(us) / 1000.0; }

}  // namespace

int RunMix(int argc, char** argv) {
    MixOptions o = Parse(argc, argv);
    std::filesystem::path folder;
    if (o.table.empty()) {
        char pattern[] = "/tmp/abonix-stress-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder in /tmp");
        folder = pattern;
        o.table = (folder / "stress.dbf").string();
    } else if (std::filesystem::exists(o.table)) {
        Usage(o.table + " exists already");
    }
    void* memory = mmap(nullptr, sizeof(MixShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map shared memory");
    MixShared& shared = *new (memory) MixShared;
    WriteStart(o, shared);

    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> writers, loops;
    int slot = 1;
    for (int i = 0; i < o.appenders; ++i, ++slot)
        writers.push_back(Spawn([&, slot] { MixWriter(slot, o, shared).Appender(); }));
    for (int i = 0; i < o.updaters; ++i, ++slot)
        writers.push_back(Spawn([&, slot] { MixWriter(slot, o, shared).Updater(); }));
    for (int i = 0; i < o.deleters; ++i, ++slot)
        writers.push_back(Spawn([&, slot] { MixWriter(slot, o, shared).Deleter(); }));
    const int importerSlot = slot;
    writers.push_back(Spawn([&] { Importer(importerSlot, o, shared); }));
    loops.push_back(Spawn([&] { Repairer(kSlots, o, shared); }));
    for (int k = 0; k < 2; ++k) loops.push_back(Spawn([&, k] { Searcher(kSlots + 1 + k, o, shared).Run(); }));
    std::optional<pid_t> killed;
    const int killedSlot = o.KilledSlot();
    const auto startKilled = [&] { killed = Spawn([&] { MixWriter(killedSlot, o, shared).Killable(); }); };
    if (o.Killed()) {
        startKilled();
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> wait(0.2 * o.killEvery, 1.8 * o.killEvery);
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait(random));
            bool writing = true;
            while (writing && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                writing = false;
                for (pid_t pid : writers) writing = writing || Running(pid);
            }
            if (!writing) break;
            kill(*killed, SIGKILL);
            waitpid(*killed, nullptr, 0);
            ++shared.kills;
            startKilled();
        }
        shared.killedStop = true;  // its last incarnation ends of itself, its last change made
    }
    int failed = WaitAll(writers);
    if (killed) failed += WaitAll({*killed});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shared.stop = true;
    failed += WaitAll(loops);

    MixCounters total;
    for (const MixCounters& c : shared.of) {
        total.appends += c.appends;
        total.updates += c.updates;
        total.deletes += c.deletes;
        total.imported += c.imported;
        total.refused += c.refused;
        for (auto [sum, part] :
             {std::pair{&total.longestChangeUs, &c.longestChangeUs},
              std::pair{&total.longestImportUs, &c.longestImportUs}, std::pair{&total.longestScanUs, &c.longestScanUs},
              std::pair{&total.longestRepairUs, &c.longestRepairUs}})
            *sum = std::max(sum->load(), part->load());
        total.scans += c.scans;
        total.baseScans += c.baseScans;
        total.checked += c.checked;
        total.missing += c.missing;
        total.doubled += c.doubled;
        total.falseFound += c.falseFound;
        total.repairs += c.repairs;
        total.repairFaults += c.repairFaults;
        total.repairsAfterKills += c.repairsAfterKills;
        total.killedChanges += c.killedChanges;
        total.resolvedBefore += c.resolvedBefore;
        total.resolvedAfter += c.resolvedAfter;
        total.problems += c.problems;
    }
    std::cout << writers.size() + loops.size() << " processes: " << o.appenders << " appenders, " << o.updaters
              << " updaters, " << o.deleters << " deleters (changes through found entries), 1 importer (" << o.imports
              << " x " << o.importRows << " rows), 1 check --repair loop, 2 search loops; " << o.base
              << " base records\n"
              << "appends " << total.appends << ", updates " << total.updates << ", deletes " << total.deletes
              << ", imported " << total.imported << " in " << seconds << " s; refused as stale and retried "
              << total.refused << "\n"
              << "longest change (its lock wait included) " << Ms(total.longestChangeUs) << " ms; longest import "
              << Ms(total.longestImportUs) << " ms; longest search " << Ms(total.longestScanUs)
              << " ms; longest check --repair " << Ms(total.longestRepairUs) << " ms\n"
              << "searches: " << total.scans << " of every record, " << total.baseScans << " of the base records; "
              << "entries checked " << total.checked << ": missing " << total.missing << ", doubled " << total.doubled
              << ", false findings " << total.falseFound << "\n"
              << "check --repair runs " << total.repairs << ", of them reporting the sound table damaged or copying it "
              << total.repairFaults << ", mending after a kill " << total.repairsAfterKills << "\n"
              << "killed writer: " << shared.kills << " kills, " << total.killedChanges
              << " changes begun; killed changes found as before " << total.resolvedBefore << ", as after "
              << total.resolvedAfter << "\n";
    VerifyTable(o, shared, total);
    std::cout << "processes failed: " << failed << ", problems: " << total.problems << "\n";
    if (!folder.empty()) std::filesystem::remove_all(folder);
    return failed == 0 && total.problems == 0 ? 0 : 1;
}

}  // namespace stress
