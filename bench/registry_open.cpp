// abonix-bench-registry: what opening a key costs in a registry file with
// many sibling keys, on the per-user registry file of systems without a
// registry of their own.
//
//   abonix-bench-registry [--keys N[,N...]] [--runs R]
//
// For each N (default 5000,10000,20000,40000) it writes a registry file
// with the program's key and N keys beside each other under it into a
// temporary folder named by XDG_CONFIG_HOME, then times, R times each
// (default 5), interleaved:
//   first open     a new accessor opening the program's key: the file is read
//   open again     the same accessor opening it again, the file unchanged
//   after a change opening it once more after the file's time has moved on
//   write          one string value written (lock, read, change, replace)
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "timing.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "\\SOFTWARE\\Norvik\\Abonix";

struct Options {
    std::vector<long> keys{5000, 10000, 20000, 40000};
    int runs = 5;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << (problem.empty() ? "" : problem + "\n")
              << "usage: abonix-bench-registry [--keys N[,N...]] [--runs R]\n";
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
        if (a == "--help" || a == "-h") {
            Usage("");
        } else if (a == "--keys") {
            o.keys.clear();
            std::stringstream list(value());
            for (std::string n; std::getline(list, n, ',');) o.keys.push_back(std::stol(n));
        } else if (a == "--runs") {
            o.runs = std::stoi(value());
        } else {
            Usage("unknown argument " + a);
        }
    }
    if (o.runs < 1) Usage("--runs must be at least 1");
    return o;
}

// The program's key with its four values, and `siblings` keys of one value
// each beside one another below it, in the text that regedit exports.
std::string RegistryText(long siblings) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    text += "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix]\r\n";
    text += "\"Version\"=\"2.0.0.0\"\r\n";
    text += "\"IDBase\"=hex:";
    for (int i = 0; i < 336; ++i) text += i ? ",00" : "00";
    text += "\r\n\"Street\"=\"Ленина,Мира,8 Марта\"\r\n";
    text += "\"Option\"=hex:01,00,00,00\r\n\r\n";
    char name[32];
    for (long i = 0; i < siblings; ++i) {
        std::snprintf(name, sizeof name, "Key%06ld", i);
        text += "[HKEY_CURRENT_USER\\SOFTWARE\\Norvik\\Abonix\\Keys\\";
        text += name;
        text += "]\r\n\"Name\"=\"";
        text += name;
        text += "\"\r\n\r\n";
    }
    return text;
}

// Moves the file's modification time on, as another copy's write would.
void Touch(const std::string& path, long step) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("no file " + path);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_nsec = (times[1].tv_nsec + step) % 1'000'000'000L;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot touch " + path);
}

struct Row {
    long keys = 0;
    double mib = 0;
    bench::Times first, again, changed, write;
};

Row Measure(long keys, int runs, const std::string& folder) {
    const std::string file = folder + "/abonix/registry.reg";
    fs::create_directories(folder + "/abonix");
    std::ofstream(file, std::ios::binary) << RegistryText(keys);
    Row row;
    row.keys = keys;
    row.mib = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    for (int run = 0; run < runs; ++run) {
        platform::Registry reg;
        row.first.seconds.push_back(bench::TimeOnce([&] {
            if (!reg.OpenKey(kKey, false)) throw std::runtime_error("the key does not open");
        }));
        row.again.seconds.push_back(bench::TimeOnce([&] { reg.OpenKey(kKey, false); }));
        Touch(file, run + 1);
        row.changed.seconds.push_back(bench::TimeOnce([&] { reg.OpenKey(kKey, false); }));
        row.write.seconds.push_back(
            bench::TimeOnce([&] { reg.WriteString("Version", run % 2 ? "2.0.0.0" : "2.0.0.1"); }));
        if (auto recovery = reg.TakeRecovery()) throw std::runtime_error(recovery->Message());
    }
    return row;
}

std::string Ms(const bench::Times& t) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%.3f (%.3f-%.3f)", t.Median() * 1e3, t.Min() * 1e3, t.Max() * 1e3);
    return cell;
}

}  // namespace

int main(int argc, char** argv) try {
    const Options o = Parse(argc, argv);
    char pattern[] = "/tmp/abonix-bench-registry-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    const std::string folder = pattern;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);

    std::cout << "median (min-max) ms of " << o.runs << " runs\n\n"
              << "| sibling keys | file MiB | first open | open again | after a change | write | first open us/key |\n"
              << "|---|---|---|---|---|---|---|\n";
    for (long keys : o.keys) {
        const Row row = Measure(keys, o.runs, folder);
        char mib[32];
        char perKey[32];
        std::snprintf(mib, sizeof mib, "%.2f", row.mib);
        std::snprintf(perKey, sizeof perKey, "%.3f", row.first.Median() * 1e6 / static_cast<double>(keys));
        std::cout << "| " << keys << " | " << mib << " | " << Ms(row.first) << " | " << Ms(row.again) << " | "
                  << Ms(row.changed) << " | " << Ms(row.write) << " | " << perKey << " |\n";
    }
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::cerr << "abonix-bench-registry: " << e.what() << "\n";
    return 1;
}
