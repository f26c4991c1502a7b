// abonix-bench: times the store's operations on one phone-book table beside
// `cat TABLE > /dev/null` of the same file, the cost of merely reading it.
//
//   abonix-bench TABLE [--runs N] [--fio PREFIX] [--tel PATTERN] [--only TEXT]
//   abonix-bench TABLE --generate RECORDS [--generator PATH] ...
//
// --only keeps the cases whose name holds TEXT (say "SortFound"); a sort's
// list of every record is made all the same, untimed. With --generate the
// table is first written by the phone-book generator (unless a file of that
// name exists already). Text arguments are UTF-8.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "report.h"
#include "store_cases.h"
#include "text/cp1251.h"
#include "text/dos_win.h"
#include "timing.h"

namespace {

using store::TBase;

constexpr const char* kDefaultGenerator = ABONIX_TABLE_GENERATOR;  // data/make_phonebook.py of this tree

struct Options {
    std::string table;
    long generate = 0;  // records to generate; 0: the table exists
    std::string generator = kDefaultGenerator;
    int runs = 5;
    std::string fio = "Пет";
    std::string tel = "12?4";
    std::string only;  // empty: every case
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << (problem.empty() ? "" : problem + "\n")
              << "usage: abonix-bench TABLE [--generate RECORDS] [--generator PATH] [--runs N]"
                 " [--fio PREFIX] [--tel PATTERN] [--only TEXT]\n";
    std::exit(problem.empty() ? 0 : 2);
}

Options Parse(int argc, char** argv) {
    Options o;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) Usage(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h")
            Usage("");
        else if (a == "--generate")
            o.generate = std::stol(value());
        else if (a == "--generator")
            o.generator = value();
        else if (a == "--runs")
            o.runs = std::stoi(value());
        else if (a == "--fio")
            o.fio = value();
        else if (a == "--tel")
            o.tel = value();
        else if (a == "--only")
            o.only = value();
        else if (!a.empty() && a[0] != '-' && o.table.empty())
            o.table = a;
        else
            Usage("unknown argument " + a);
    }
    if (o.table.empty()) Usage("no table given");
    if (o.runs < 1) Usage("--runs must be at least 1");
    return o;
}

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void Generate(const Options& o) {
    if (std::FILE* f = std::fopen(o.table.c_str(), "rb")) {
        std::fclose(f);
        std::cerr << "using the existing " << o.table << "\n";
        return;
    }
    const std::string command =
        "python3 " + Quoted(o.generator) + " " + Quoted(o.table) + " --records " + std::to_string(o.generate);
    std::cerr << "generating: " << command << "\n";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the generator failed");
}

std::string ToTable(const std::string& utf8) {
    const auto win = text::Utf8ToCp1251(utf8);
    if (!win) throw std::runtime_error("code page 1251 cannot hold " + utf8);
    return WinToDos(*win);
}

}  // namespace

int main(int argc, char** argv) try {
    const Options o = Parse(argc, argv);
    if (o.generate > 0) Generate(o);

    TBase base;
    base.SetFileName(o.table);
    if (base.Open() != store::stDone) throw std::runtime_error("the table " + o.table + " does not open");
    std::vector<bench::StoreCase> cases = bench::StoreCases(base, o.table, {ToTable(o.fio), ToTable(o.tel)});
    std::erase_if(cases, [&](const bench::StoreCase& c) { return c.name.find(o.only) == std::string::npos; });

    bench::Results results(cases.size());
    bench::TimeCat(o.table);  // once untimed, so that every run finds the file in the page cache
    // Interleaved: every run goes through cat and all the cases once.
    for (int run = 0; run < o.runs; ++run) {
        results.cat.seconds.push_back(bench::TimeCat(o.table));
        for (std::size_t c = 0; c < cases.size(); ++c) {
            if (cases[c].prepare) cases[c].prepare();
            std::int64_t count = 0;
            results.cases[c].times.seconds.push_back(bench::TimeOnce([&] { count = cases[c].work(); }));
            results.cases[c].count = count;
            if (run == 0) results.cases[c].peakMiBAfter = bench::PeakRssMiB();
        }
    }
    bench::PrintReport(std::cout, o.table, base, o.fio, o.tel, cases, results);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "abonix-bench: " << e.what() << "\n";
    return 1;
}
