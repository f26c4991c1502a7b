// abonix-stress: several processes change one table at once through the
// store, appending, updating and deleting their own records, while other
// processes search and read it; then every record is checked against what
// each writer was told it had written.
//
//   abonix-stress [--writers 4] [--appends 10000] [--update-every 5]
//                 [--delete-every 10] [--searchers 1] [--think-us 0]
//                 [--table PATH]
//   abonix-stress --mix ...   (stress_mix.cpp: every kind of program at once)
//
// Each writer appends its records one by one; after every update-every-th
// append it updates one of its live records (to the next version), after
// every delete-every-th it deletes one. It finds a record where it last
// saw it, or by a search when another writer's delete has moved it, and
// changes it through the found entry: a change refused because the record
// moved meanwhile is counted and tried again; --think-us pauses between
// finding the record and changing it, as a user editing it would, which
// gives the other writers time to move it. The searchers check that
// every record they see is whole. The table goes to a fresh folder in /tmp
// unless --table names one (which must not exist). Exit status 0 when
// nothing is lost, doubled, stale or torn.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "stress_mix.h"
#include "stress_processes.h"
#include "stress_records.h"

namespace {

using store::TBase;
using store::TBaseRec;
using stress::OpenTable;
using stress::RecordId;
using stress::Spawn;
using stress::WaitAll;

struct Options {
    int writers = 4;
    long appends = 10000;
    long updateEvery = 5;
    long deleteEvery = 10;
    int searchers = 1;
    long thinkUs = 0;
    std::string table;
};

constexpr int kMaxProcesses = 64;

// Counters in memory shared by all the processes.
struct Counters {
    std::atomic<long> appends{0}, updates{0}, deletes{0}, refused{0}, searchesForMoved{0};
    std::atomic<long> scans{0}, recordsSeen{0}, torn{0};
    std::atomic<long> problems{0};
};
struct Shared {
    std::atomic<bool> stop{false};
    Counters of[kMaxProcesses];
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << (problem.empty() ? "" : problem + "\n")
              << "usage: abonix-stress [--writers N] [--appends N] [--update-every K] [--delete-every K]"
                 " [--searchers N] [--think-us N] [--table PATH]\n";
    std::exit(problem.empty() ? 0 : 2);
}

Options Parse(int argc, char** argv) {
    Options o;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) Usage(args[i] + " needs a value");
            return args[++i];
        };
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            Usage("");
        else if (a == "--writers")
            o.writers = std::stoi(value());
        else if (a == "--appends")
            o.appends = std::stol(value());
        else if (a == "--update-every")
            o.updateEvery = std::stol(value());
        else if (a == "--delete-every")
            o.deleteEvery = std::stol(value());
        else if (a == "--searchers")
            o.searchers = std::stoi(value());
        else if (a == "--think-us")
            o.thinkUs = std::stol(value());
        else if (a == "--table")
            o.table = value();
        else
            Usage("unknown argument " + a);
    }
    if (o.writers < 1 || o.searchers < 0 || o.writers + o.searchers > kMaxProcesses)
        Usage("too many or too few processes");
    if (o.appends < 1 || o.updateEvery < 1 || o.deleteEvery < 1) Usage("counts must be at least 1");
    return o;
}

void Problem(Counters& c, const std::string& what) {
    if (c.problems++ < 10) std::cerr << "problem: " << what << "\n";
}

// One writer's own records that are still in the table, as far as it knows.
struct Live {
    std::int64_t number;
    int version;
    std::int32_t seenAt;  // where it was last seen
};

class Writer {
public:
    Writer(int id, const Options& o, Counters& c) : id_(id), o_(o), c_(c), random_(static_cast<unsigned>(id) + 1) {
        OpenTable(base_, o.table);
    }

    void Run() {
        for (long i = 0; i < o_.appends; ++i) {
            base_.AppendRec(stress::MakeRecord({id_, i, 0}));
            live_.push_back({i, 0, base_.FRecCount()});
            ++c_.appends;
            if (i % o_.updateEvery == o_.updateEvery - 1) Update(Pick());
            if (i % o_.deleteEvery == o_.deleteEvery - 1) Delete(Pick());
        }
        std::ofstream model(o_.table + ".writer-" + std::to_string(id_));
        for (const Live& l : live_) model << l.number << ' ' << l.version << '\n';
    }

private:
    // Half the time its newest record, which stands at the table's end, where
    // every delete of another writer takes the last record from.
    std::size_t Pick() {
        if (random_() % 2) return live_.size() - 1;
        return std::uniform_int_distribution<std::size_t>(0, live_.size() - 1)(random_);
    }

    bool Holds(const TBaseRec& rec, const Live& l) {
        const auto id = stress::ReadId(rec);
        return id && id->writer == id_ && id->number == l.number && id->version == l.version;
    }

    // The record as the table holds it now, where it was last seen or by a
    // search; nothing when it is lost (a problem, reported).
    std::optional<TBaseRec> Locate(Live& l) {
        TBaseRec rec;
        if (l.seenAt >= 1) {
            base_.ReadRec(l.seenAt, rec);
            if (rec.RecNo == l.seenAt && Holds(rec, l)) return rec;
        }
        ++c_.searchesForMoved;
        const std::int32_t found = base_.Find(stress::Criterion(id_, l.number));
        base_.GetFound(1, rec);
        if (found != 1 || !Holds(rec, l)) {
            Problem(c_, "writer " + std::to_string(id_) + " record " + std::to_string(l.number) + " version " +
                            std::to_string(l.version) + " found " + std::to_string(found) + " times");
            return std::nullopt;
        }
        l.seenAt = rec.RecNo;
        return rec;
    }

    void Think() const {
        if (o_.thinkUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(o_.thinkUs));
    }

    void Update(std::size_t k) {
        Live& l = live_[k];
        for (;;) {
            const std::optional<TBaseRec> found = Locate(l);
            if (!found) return;
            Think();
            try {
                base_.UpdateRec(stress::MakeRecord({id_, l.number, l.version + 1}), *found);
                ++l.version;
                ++c_.updates;
                return;
            } catch (const store::EStaleRecord&) {
                ++c_.refused;
            } catch (const store::ERecordRange&) {
                ++c_.refused;
            }
        }
    }

    void Delete(std::size_t k) {
        for (;;) {
            const std::optional<TBaseRec> found = Locate(live_[k]);
            if (!found) return;
            Think();
            try {
                base_.DeleteRec(*found);
                live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(k));  // keeps the newest last
                ++c_.deletes;
                return;
            } catch (const store::EStaleRecord&) {
                ++c_.refused;
            } catch (const store::ERecordRange&) {
                ++c_.refused;
            }
        }
    }

    int id_;
    const Options& o_;
    Counters& c_;
    std::mt19937 random_;
    TBase base_;
    std::vector<Live> live_;
};

void Search(const Options& o, Shared& shared, Counters& c) {
    TBase base;
    OpenTable(base, o.table);
    for (long round = 0; !shared.stop; ++round) {
        const std::int32_t n = base.Find(TBaseRec{});
        for (std::int32_t i = 1; i <= n; ++i) {
            TBaseRec rec;
            base.GetFound(i, rec);
            if (stress::ReadId(rec)) continue;
            ++c.torn;
            Problem(c, "a search saw record " + std::to_string(i) + " torn: " + rec.FIO);
        }
        c.recordsSeen += n;
        ++c.scans;
        if (round % 4 != 3) continue;
        base.SeekRec(1);
        while (base.FCurRec() <= base.FRecCount()) {
            TBaseRec rec;
            base.ReadNext(rec);
            if (rec.RecNo == 0) continue;
            ++c.recordsSeen;
            if (stress::ReadId(rec)) continue;
            ++c.torn;
            Problem(c, "a sequential read saw a record torn: " + rec.FIO);
        }
        ++c.scans;
    }
}

// Every record in the table is one a writer has, once, in the version it
// last wrote; every record a writer has is there.
long Verify(const Options& o, Counters& c) {
    std::map<std::pair<int, std::int64_t>, int> expected;
    for (int w = 0; w < o.writers; ++w) {
        std::ifstream model(o.table + ".writer-" + std::to_string(w));
        std::int64_t number = 0;
        int version = 0;
        while (model >> number >> version) expected[{w, number}] = version;
    }
    TBase base;
    OpenTable(base, o.table);
    const std::int32_t n = base.Find(TBaseRec{});
    std::map<std::pair<int, std::int64_t>, int> seen;
    for (std::int32_t i = 1; i <= n; ++i) {
        TBaseRec rec;
        base.GetFound(i, rec);
        const auto id = stress::ReadId(rec);
        if (!id) {
            Problem(c, "record " + std::to_string(i) + " is not whole: " + rec.FIO);
            continue;
        }
        const auto key = std::make_pair(id->writer, id->number);
        ++seen[key];
        const auto it = expected.find(key);
        if (it == expected.end())
            Problem(c, "record " + std::to_string(i) + " was deleted or never written: " + rec.FIO);
        else if (it->second != id->version)
            Problem(c, "record " + std::to_string(i) + " has version " + std::to_string(id->version) + ", not " +
                           std::to_string(it->second));
    }
    for (const auto& [key, version] : expected) {
        const int times = seen.count(key) ? seen[key] : 0;
        if (times != 1)
            Problem(c, "writer " + std::to_string(key.first) + " record " + std::to_string(key.second) + " is there " +
                           std::to_string(times) + " times");
    }
    if (base.FRecCount() != n || base.WholeRecordsInFile() != n || !base.EndMarkInPlace())
        Problem(c, "the header counts " + std::to_string(base.FRecCount()) + " records, the file holds " +
                       std::to_string(base.WholeRecordsInFile()));
    std::cout << "records in the table: " << n << " (the writers hold " << expected.size() << ")\n";
    return n;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc > 1 && std::string(argv[1]) == "--mix") return stress::RunMix(argc - 2, argv + 2);
    Options o = Parse(argc, argv);
    std::filesystem::path folder;
    if (o.table.empty()) {
        char pattern[] = "/tmp/abonix-stress-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder in /tmp");
        folder = pattern;
        o.table = (folder / "stress.dbf").string();
    } else if (std::filesystem::exists(o.table)) {
        Usage(o.table + " exists already");
    }
    stress::CreateTable(o.table);

    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map shared memory");
    Shared& shared = *new (memory) Shared;

    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> writers, searchers;
    for (int w = 0; w < o.writers; ++w) writers.push_back(Spawn([&, w] { Writer(w, o, shared.of[w]).Run(); }));
    for (int s = 0; s < o.searchers; ++s)
        searchers.push_back(Spawn([&, s] { Search(o, shared, shared.of[o.writers + s]); }));
    int failed = WaitAll(writers);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shared.stop = true;
    failed += WaitAll(searchers);

    Counters total;
    for (int p = 0; p < o.writers + o.searchers; ++p) {
        const Counters& c = shared.of[p];
        total.appends += c.appends;
        total.updates += c.updates;
        total.deletes += c.deletes;
        total.refused += c.refused;
        total.searchesForMoved += c.searchesForMoved;
        total.scans += c.scans;
        total.recordsSeen += c.recordsSeen;
        total.torn += c.torn;
        total.problems += c.problems;
    }
    const long changes = total.appends + total.updates + total.deletes;
    std::cout << o.writers << " writers x " << o.appends << " appends, an update after every " << o.updateEvery
              << "th, a delete after every " << o.deleteEvery << "th, " << o.thinkUs
              << " us between finding and changing; " << o.searchers << " searchers\n"
              << "appends " << total.appends << ", updates " << total.updates << ", deletes " << total.deletes << " in "
              << seconds << " s (" << static_cast<long>(static_cast<double>(changes) / seconds) << " changes/s)\n"
              << "changes through a found entry refused because the record had moved or changed, and retried: "
              << total.refused << "; searches for moved records: " << total.searchesForMoved << "\n"
              << "searcher scans " << total.scans << ", records checked " << total.recordsSeen << ", torn "
              << total.torn << "\n";
    Verify(o, total);
    std::cout << "processes failed: " << failed << ", problems: " << total.problems << "\n";
    if (!folder.empty()) std::filesystem::remove_all(folder);
    return failed == 0 && total.problems == 0 ? 0 : 1;
} catch (const std::exception& e) {
    std::cerr << "abonix-stress: " << e.what() << "\n";
    return 1;
}
