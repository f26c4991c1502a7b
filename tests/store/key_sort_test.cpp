// The key sort against a plain reference: a stable sort of the same keys
// compared byte by byte as unsigned values, ties in index order. Every case
// runs on the calling thread and spread over buckets on several threads,
// in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "store/key_sort.h"

namespace storetest {
namespace {

using store::KeyColumn;
using store::KeySortOptions;
using store::SortByKey;

// Entries of `stride` bytes with the key at `offset`, as in the found list.
struct Entries {
    explicit Entries(std::size_t len) : keyLen(len) {}

    std::size_t keyLen;
    std::size_t offset = 3;
    std::vector<char> bytes;

    std::size_t Stride() const { return keyLen + offset + 2; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(bytes.size() / Stride()); }
    void Add(const std::string& key) {
        std::string entry(Stride(), '#');
        entry.replace(offset, keyLen, key.substr(0, keyLen) + std::string(keyLen - std::min(keyLen, key.size()), ' '));
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    std::string Key(std::uint32_t i) const { return std::string(bytes.data() + i * Stride() + offset, keyLen); }
    KeyColumn Column() const {
        KeyColumn c;
        c.base = bytes.data() + offset;
        c.stride = Stride();
        c.keyLen = keyLen;
        c.count = Count();
        return c;
    }
};

std::vector<std::uint32_t> Reference(const Entries& e, bool descending) {
    std::vector<std::uint32_t> order(e.Count());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = std::memcmp(e.Key(a).data(), e.Key(b).data(), e.keyLen);  // memcmp: unsigned bytes
        return descending ? c > 0 : c < 0;
    });
    return order;
}

std::string RandomKey(std::mt19937& random, std::size_t len, const std::string& alphabet) {
    std::string key(len, ' ');
    for (auto& c : key) c = alphabet[random() % alphabet.size()];
    return key;
}

struct Shape {
    const char* what;
    std::size_t keyLen;
    std::function<void(Entries&, std::mt19937&)> fill;
};

// Bytes from both halves of the code page: capitals, small letters, Ё ё.
const std::string kMixed = std::string("Aa 09") + "\x80\x9f\xa0\xaf\xe0\xef\xf0\xf1\xff";

std::vector<Shape> Shapes() {
    return {
        {"no entries", 10, [](Entries&, std::mt19937&) {}},
        {"one entry", 10, [](Entries& e, std::mt19937&) { e.Add("5"); }},
        {"empty keys", 0,
         [](Entries& e, std::mt19937&) {
             for (int i = 0; i < 500; ++i) e.Add("");
         }},
        {"random phones", 10,
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 1 + r() % 10, "0123456789"));
         }},
        {"few letters, many ties, 41-byte keys", 41,
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 41, "ab"));
         }},
        {"high bytes, key of one chunk exactly", 12,
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 12, kMixed));
         }},
        {"high bytes, a chunk and one byte", 13,
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 13, kMixed));
         }},
        {"all keys equal", 30,
         [](Entries& e, std::mt19937&) {
             for (int i = 0; i < 2000; ++i) e.Add("Петров");
         }},
        {"already sorted", 8,
         [](Entries& e, std::mt19937&) {
             for (int i = 0; i < 2000; ++i) e.Add(std::to_string(10000000 + i));
         }},
        {"reverse sorted", 8,
         [](Entries& e, std::mt19937&) {
             for (int i = 2000; i > 0; --i) e.Add(std::to_string(10000000 + i));
         }},
        {"one differing byte at the end", 255,
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 1500; ++i) e.Add(std::string(254, 'x') + kMixed[r() % kMixed.size()]);
         }},
        {"one key far more common than the rest", 20,
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(r() % 10 ? std::string("ул. Ленина") : RandomKey(r, 20, kMixed));
         }},
    };
}

TEST(KeySortTest, AgreesWithAStableReferenceSortOnEveryShape) {
    for (const Shape& shape : Shapes()) {
        Entries entries(shape.keyLen);
        std::mt19937 random(11);
        shape.fill(entries, random);
        for (bool descending : {false, true}) {
            for (unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(std::string(shape.what) + (descending ? ", descending" : ", ascending") + ", " +
                             std::to_string(threads) + " threads");
                KeySortOptions options;
                options.descending = descending;
                options.threads = threads;
                options.parallelFrom = 1;  // the bucket spread even for short lists
                EXPECT_EQ(SortByKey(entries.Column(), options), Reference(entries, descending));
            }
        }
    }
}

}  // namespace
}  // namespace storetest
