// abonix-bench-sort-floor: the least that sorting every record of a table by
// one of the program's orders costs on one thread, as a yardstick for
// `find --sort`. The table's records are read in file order, each record's
// key of the order (phone; surname; street, house and flat) is packed with
// its record number into a few big-endian words, and the words are sorted,
// once with std::sort and once with an MSD radix sort. The keys compare as
// the store's sort compares them: the fields filled with blanks to their
// lengths, byte by byte as unsigned values (code page 866's byte order),
// ties by record number, in either direction.
//
// With --print the floor is that of the whole command: the records read for
// the keys are kept in memory, and once sorted written out as `find` lists
// them (record number and the five fields at their full width, tab-separated,
// UTF-8 by the program's own byte table), to standard output in 1 MiB writes. Send
// standard output to /dev/null, as the command is timed. The figures go to
// standard error.
//
//   abonix-bench-sort-floor TABLE [--order tel|fio|adr] [--desc] [--runs N] [--print]
//
// Run it under `taskset -c 0` for the one-core floor: it starts no threads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/store_utf8.h"
#include "file/page_buffer.h"
#include "timing.h"

namespace {

struct Options {
    std::string table;
    std::string order = "adr";
    bool desc = false;
    bool print = false;
    int runs = 5;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << (problem.empty() ? "" : problem + "\n")
              << "usage: abonix-bench-sort-floor TABLE [--order tel|fio|adr] [--desc] [--runs N] [--print]\n";
    std::exit(problem.empty() ? 0 : 2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--order" && i + 1 < argc)
            o.order = argv[++i];
        else if (a == "--runs" && i + 1 < argc)
            o.runs = std::stoi(argv[++i]);
        else if (a == "--desc")
            o.desc = true;
        else if (a == "--print")
            o.print = true;
        else if (a == "-h" || a == "--help")
            Usage("");
        else if (!a.empty() && a[0] != '-' && o.table.empty())
            o.table = a;
        else
            Usage("unknown argument " + a);
    }
    if (o.table.empty()) Usage("no table given");
    if (o.order != "tel" && o.order != "fio" && o.order != "adr") Usage("--order is tel, fio or adr");
    if (o.runs < 1) Usage("--runs must be at least 1");
    return o;
}

// The table's layout as the store takes it: the first five field
// descriptors, in the file's order, are phone, surname, street, house, flat.
struct Layout {
    std::uint32_t count = 0;
    std::uint16_t headerLen = 0;
    std::uint16_t recLen = 0;
    std::array<std::uint16_t, 5> offset{};  // in the record, after the deletion flag
    std::array<std::uint16_t, 5> len{};
};

class File {
public:
    explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY)) {
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    }
    ~File() { close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::size_t Read(unsigned char* to, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = read(fd_, to + got, n - got);
            if (r < 0) throw std::runtime_error("read failed");
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        return got;
    }

private:
    int fd_;
};

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

Layout ReadLayout(File& file) {
    unsigned char head[32 + 5 * 32];
    if (file.Read(head, sizeof head) != sizeof head) throw std::runtime_error("the table is too short");
    Layout l;
    l.count = static_cast<std::uint32_t>(head[4] | head[5] << 8 | head[6] << 16) | std::uint32_t{head[7]} << 24;
    l.headerLen = Le16(head + 8);
    l.recLen = Le16(head + 10);
    std::uint16_t at = 1;
    for (std::size_t f = 0; f < 5; ++f) {
        l.offset[f] = at;
        l.len[f] = head[32 + 32 * f + 16];
        at = static_cast<std::uint16_t>(at + l.len[f]);
    }
    if (at > l.recLen) throw std::runtime_error("the five fields do not fit a record");
    return l;
}

// A key of W words: the key's bytes from the top of word 0 on, zero bytes
// after them, and the record number in the low four bytes of the last word,
// so that comparing the words in turn compares the keys, then the numbers.
template <std::size_t W>
struct Item {
    std::array<std::uint64_t, W> w;
};

template <std::size_t W>
bool Before(const Item<W>& a, const Item<W>& b) {
    for (std::size_t i = 0; i + 1 < W; ++i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
    return a.w[W - 1] < b.w[W - 1];
}

// The byte at `depth` from the top of the key words (the record number included).
template <std::size_t W>
unsigned ByteAt(const Item<W>& item, std::size_t depth) {
    return static_cast<unsigned>(item.w[depth / 8] >> (56 - 8 * (depth % 8))) & 0xFF;
}

template <std::size_t W>
void InsertionSort(Item<W>* first, Item<W>* last) {
    for (Item<W>* i = first + 1; i < last; ++i) {
        const Item<W> v = *i;
        Item<W>* j = i;
        for (; j > first && Before(v, j[-1]); --j) *j = j[-1];
        *j = v;
    }
}

// Most significant byte first, out of place: a range is spread by its byte
// at `depth` into `buffer` and back, a bucket of one value goes a level
// deeper at once without moving, small ranges are sorted by insertion.
template <std::size_t W>
void RadixSort(Item<W>* items, Item<W>* buffer, std::size_t n, std::size_t depth) {
    constexpr std::size_t kBytes = W * 8;
    while (true) {
        if (n < 48) {
            InsertionSort(items, items + n);
            return;
        }
        if (depth >= kBytes) return;
        // A whole word the range shares is stepped over in one pass.
        if (depth % 8 == 0) {
            const std::uint64_t word = items[0].w[depth / 8];
            bool same = true;
            for (std::size_t i = 1; i < n && same; ++i) same = items[i].w[depth / 8] == word;
            if (same) {
                depth += 8;
                continue;
            }
        }
        std::array<std::size_t, 256> count{};
        for (std::size_t i = 0; i < n; ++i) ++count[ByteAt(items[i], depth)];
        std::size_t values = 0;
        for (std::size_t c : count) values += c != 0;
        if (values == 1) {
            ++depth;
            continue;
        }
        std::array<std::size_t, 256> start{};
        for (std::size_t b = 1; b < 256; ++b) start[b] = start[b - 1] + count[b - 1];
        std::array<std::size_t, 256> next = start;
        for (std::size_t i = 0; i < n; ++i) buffer[next[ByteAt(items[i], depth)]++] = items[i];
        std::memcpy(static_cast<void*>(items), buffer, n * sizeof(Item<W>));
        for (std::size_t b = 0; b < 256; ++b)
            if (count[b] > 1) RadixSort(items + start[b], buffer + start[b], count[b], depth + 1);
        return;
    }
}

// The records read for the keys, kept for printing: in huge pages, as the
// program keeps its found list, since taken at random small pages would
// cost a page walk per record.
struct KeptRecords {
    Layout layout;
    platform::PageBuffer bytes;
};

// Writes the records in the items' order as `find` lists them.
template <std::size_t W>
void PrintSorted(const std::vector<Item<W>>& items, const KeptRecords& kept) {
    const Layout& l = kept.layout;
    const unsigned char* const records = reinterpret_cast<const unsigned char*>(kept.bytes.Data());
    const cli::Utf8OfStoreBytes& utf8 = cli::DosByteToUtf8();
    std::size_t widest = 12;
    for (std::uint16_t len : l.len) widest += 1 + len * cli::kUtf8PerStoreByte;
    std::vector<char> out(std::size_t{1} << 20);
    std::size_t used = 0;
    const auto flush = [&] {
        for (std::size_t done = 0; done < used;) {
            const ssize_t w = write(STDOUT_FILENO, out.data() + done, used - done);
            if (w <= 0) throw std::runtime_error("cannot write the output");
            done += static_cast<std::size_t>(w);
        }
        used = 0;
    };
    // Records taken at random are asked for this many rows ahead, so that
    // their cache misses overlap instead of coming one after another.
    constexpr std::size_t kAhead = 16;
    const auto recordOf = [&](const Item<W>& item) {
        return records + std::size_t{static_cast<std::uint32_t>(item.w[W - 1]) - 1} * l.recLen;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i + kAhead < items.size()) {
            const unsigned char* ahead = recordOf(items[i + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + l.recLen - 1);
        }
        const Item<W>& item = items[i];
        if (out.size() - used < widest + cli::kPutSlack) flush();
        const std::uint32_t recNo = static_cast<std::uint32_t>(item.w[W - 1]);
        const unsigned char* rec = recordOf(item);
        char* at = std::to_chars(out.data() + used, out.data() + out.size(), recNo).ptr;
        for (std::size_t f = 0; f < 5; ++f) {
            *at++ = '\t';
            // A field's closing blanks are one byte each in UTF-8 too: written at once.
            const char* field = reinterpret_cast<const char*>(rec + l.offset[f]);
            std::size_t shown = l.len[f];
            while (shown > 0 && field[shown - 1] == ' ') --shown;
            at = cli::PutFromStore(at, std::string_view(field, shown), utf8);
            std::memset(at, ' ', l.len[f] - shown);
            at += l.len[f] - shown;
        }
        *at++ = '\n';
        used = static_cast<std::size_t>(at - out.data());
    }
    flush();
}

struct Figures {
    bench::Times read, stdSort, radix, print;
    bool agree = true;
};

template <std::size_t W>
void RunOrder(const Options& o, const std::vector<std::size_t>& fields, Figures& fig) {
    for (int run = 0; run < o.runs; ++run) {
        std::vector<Item<W>> items;
        KeptRecords kept;
        std::size_t keyLen = 0;
        fig.read.seconds.push_back(bench::TimeOnce([&] {
            File file(o.table);
            const Layout l = ReadLayout(file);
            kept.layout = l;
            for (std::size_t f : fields) keyLen += l.len[f];
            if (keyLen + 4 > W * 8) throw std::runtime_error("the key does not fit the item");
            items.resize(l.count);
            std::vector<unsigned char> skip(l.headerLen - (32 + 5 * 32));
            file.Read(skip.data(), skip.size());
            const std::size_t perBlock = (1u << 20) / l.recLen;
            std::vector<unsigned char> block(perBlock * l.recLen);
            const std::uint64_t flip = o.desc ? ~std::uint64_t{0} : 0;
            // Printing needs every record again: then they are read at once into
            // the pages that keep them, and the keys taken from there.
            if (o.print) kept.bytes.Reserve(std::size_t{l.count} * l.recLen);
            std::size_t done = 0;
            while (done < l.count) {
                const std::size_t want = std::min<std::size_t>(perBlock, l.count - done);
                unsigned char* const to =
                    o.print ? reinterpret_cast<unsigned char*>(kept.bytes.Extend(want * l.recLen)) : block.data();
                if (file.Read(to, want * l.recLen) != want * l.recLen) throw std::runtime_error("the table ends early");
                for (std::size_t r = 0; r < want; ++r) {
                    const unsigned char* rec = to + r * l.recLen;
                    unsigned char bytes[W * 8] = {};
                    std::size_t at = 0;
                    for (std::size_t f : fields) {
                        std::memcpy(bytes + at, rec + l.offset[f], l.len[f]);
                        at += l.len[f];
                    }
                    Item<W>& item = items[done + r];
                    for (std::size_t i = 0; i < W; ++i) {
                        std::uint64_t v;
                        std::memcpy(&v, bytes + i * 8, 8);
                        item.w[i] = __builtin_bswap64(v) ^ flip;
                    }
                    // The key's zero bytes after its end, flipped or not, are the same in
                    // every item; the low four bytes take the record number.
                    item.w[W - 1] =
                        (item.w[W - 1] & ~std::uint64_t{0xFFFFFFFF}) | static_cast<std::uint32_t>(done + r + 1);
                }
                done += want;
            }
        }));
        std::vector<Item<W>> copy = items;
        fig.stdSort.seconds.push_back(bench::TimeOnce([&] { std::sort(copy.begin(), copy.end(), Before<W>); }));
        std::vector<Item<W>> buffer;
        fig.radix.seconds.push_back(bench::TimeOnce([&] {
            buffer.resize(items.size());
            RadixSort(items.data(), buffer.data(), items.size(), 0);
        }));
        for (std::size_t i = 0; i < items.size() && fig.agree; ++i) fig.agree = items[i].w == copy[i].w;
        if (o.print) fig.print.seconds.push_back(bench::TimeOnce([&] { PrintSorted(items, kept); }));
    }
}

}  // namespace

int main(int argc, char** argv) try {
    const Options o = Parse(argc, argv);
    Figures fig;
    if (o.order == "tel")
        RunOrder<2>(o, {0}, fig);  // 10 bytes and the number: 14 of 16
    else if (o.order == "fio")
        RunOrder<5>(o, {1}, fig);  // 30 and 4 of 40
    else
        RunOrder<6>(o, {2, 3, 4}, fig);  // 41 and 4 of 48
    const double best = std::min(fig.stdSort.Median(), fig.radix.Median());
    std::fprintf(stderr, "table %s, order %s%s, %d runs, median ms (min-max)\n", o.table.c_str(), o.order.c_str(),
                 o.desc ? " descending" : "", o.runs);
    const auto row = [](const char* what, const bench::Times& t) {
        std::fprintf(stderr, "%-28s %9.1f (%.1f-%.1f)\n", what, t.Median() * 1e3, t.Min() * 1e3, t.Max() * 1e3);
    };
    row("read + packed keys", fig.read);
    row("std::sort of the keys", fig.stdSort);
    row("MSD radix sort of the keys", fig.radix);
    std::fprintf(stderr, "%-28s %9.1f\n", "floor (read + best sort)", (fig.read.Median() + best) * 1e3);
    if (o.print) {
        row("printing in sorted order", fig.print);
        std::fprintf(stderr, "%-28s %9.1f\n", "floor of the whole command",
                     (fig.read.Median() + best + fig.print.Median()) * 1e3);
    }
    std::fprintf(stderr, "peak RSS %.0f MiB; the two sorts %s\n", bench::PeakRssMiB(),
                 fig.agree ? "agree" : "DISAGREE");
    return fig.agree ? 0 : 1;
} catch (const std::exception& e) {
    std::cerr << "abonix-bench-sort-floor: " << e.what() << "\n";
    return 1;
}
