// The key sort against a plain reference: a stable sort of the same keys
// compared byte by byte as unsigned values, ties in index order. Every case
// runs on the calling thread and spread over buckets on several threads,
// in both directions; the long ones are long enough for the sorts by radix
// that one thread and a bucket of a thousand entries take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "store/base.h"
#include "store/internal/key_sort.h"

namespace storetest {
namespace {

using store::FoundKey;
using store::FoundList;
using store::KeySortOptions;
using store::SortByKey;

// A found list whose key is one field (the phone) or three (street, house
// and flat, as the address), with the other fields before and between
// them holding a few bytes or none, so that a key's fields lie at a
// different place in each entry.
struct Entries {
    explicit Entries(std::vector<std::uint16_t> parts) : partLens(std::move(parts)) {
        const std::vector<std::uint8_t> keyFields =
            partLens.size() == 1 ? std::vector<std::uint8_t>{store::fiTel}
                                 : std::vector<std::uint8_t>{store::fiUl, store::fiDom, store::fiKv};
        FoundList::FieldLens lens{};
        lens.fill(kFiller);
        for (std::size_t p = 0; p < partLens.size(); ++p) {
            lens[keyFields[p]] = partLens[p];
            key.fields[p] = keyFields[p];
            keyLen += partLens[p];
        }
        key.parts = partLens.size();
        std::uint16_t at = 0;
        for (std::size_t f = 0; f < lens.size(); ++f) {
            offsets[f] = at;
            at = static_cast<std::uint16_t>(at + lens[f]);
        }
        imageLen = at;
        list.Start(lens, offsets);
        key.list = &list;
    }

    static constexpr std::uint16_t kFiller = 3;
    std::vector<std::uint16_t> partLens;
    std::size_t keyLen = 0;
    FoundList::FieldLens offsets{};
    std::size_t imageLen = 0;
    FoundList list;
    FoundKey key;
    std::vector<std::string> keys;

    std::uint32_t Count() const { return static_cast<std::uint32_t>(keys.size()); }
    void Add(const std::string& k) {
        std::string padded = k.substr(0, keyLen);
        padded.resize(keyLen, ' ');
        std::string image(imageLen, ' ');
        const std::size_t filled = keys.size() % (kFiller + 1);  // bytes of each other field, 0 to all
        for (std::size_t f = 0; f < 5; ++f)
            if (std::find(key.fields.begin(), key.fields.begin() + key.parts, f) == key.fields.begin() + key.parts)
                image.replace(offsets[f], filled, filled, '#');
        std::size_t from = 0;
        for (std::size_t p = 0; p < partLens.size(); ++p) {
            image.replace(offsets[key.fields[p]], partLens[p], padded.substr(from, partLens[p]));
            from += partLens[p];
        }
        list.Reserve(1);
        list.Add(image.data(), static_cast<std::int32_t>(keys.size() + 1));
        keys.push_back(padded);
    }
    std::string Key(std::uint32_t i) const { return keys[i]; }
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

std::string Padded(std::string text, std::size_t len) {
    text.resize(len, ' ');
    return text;
}

struct Shape {
    const char* what;
    std::vector<std::uint16_t> parts;  // the key's fields' lengths
    std::function<void(Entries&, std::mt19937&)> fill;
};

// Bytes from both halves of the code page: capitals, small letters, Ё ё;
// and bytes below the blank, which a field's closing blanks must not
// be taken for.
const std::string kMixed = std::string("Aa 09\x00\x1f", 7) + "\x80\x9f\xa0\xaf\xe0\xef\xf0\xf1\xff";

// A street, house and flat as a phone book has them in code page 866:
// streets that differ only by Ё and ё or by a kind before the name, houses
// 1, 1а, 10 (a letter and a digit after the same digit), blank houses and
// flats.
std::string Address(std::mt19937& r) {
    static const std::string streets[] = {"\x85\xab\xae\xe7\xad\xa0\xef",  // Елочная
                                          "\xf0\xab\xae\xe7\xad\xa0\xef",  // Ёлочная
                                          "\x85\xab\xae\xe7\xad\xa0\xef ",
                                          "\xe3\xab. \x8b\xa5\xad\xa8\xad\xa0",  // ул. Ленина
                                          "\x8b\xa5\xad\xa8\xad\xa0",            // Ленина
                                          "\x8b\xa5\xad\xa8\xad\xa3\xe0\xa0\xa4\xe1\xaa\xa0\xef",
                                          "\x81\xa5\xe0\xf1\xa7\xae\xa2\xa0\xef",  // Берёзовая
                                          ""};
    static const std::string houses[] = {"1", "1\xa0", "10", "2", "", "12/3", "1 "};  // 1а
    static const std::string flats[] = {"", "1", "10", "9", "100"};
    return Padded(streets[r() % std::size(streets)], 30) + Padded(houses[r() % std::size(houses)], 6) +
           Padded(flats[r() % std::size(flats)], 5);
}

std::vector<Shape> Shapes() {
    return {
        {"no entries", {10}, [](Entries&, std::mt19937&) {}},
        {"one entry", {10}, [](Entries& e, std::mt19937&) { e.Add("5"); }},
        {"empty keys",
         {0},
         [](Entries& e, std::mt19937&) {
             for (int i = 0; i < 500; ++i) e.Add("");
         }},
        {"random phones",
         {10},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 1 + r() % 10, "0123456789"));
         }},
        {"few letters, many ties, 41-byte keys",
         {41},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 41, "ab"));
         }},
        {"high bytes, key of one chunk exactly",
         {12},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 12, kMixed));
         }},
        {"high bytes, a chunk and one byte",
         {13},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(RandomKey(r, 13, kMixed));
         }},
        {"all keys equal",
         {30},
         [](Entries& e, std::mt19937&) {
             for (int i = 0; i < 2000; ++i) e.Add("Петров");
         }},
        {"already sorted",
         {8},
         [](Entries& e, std::mt19937&) {
             for (int i = 0; i < 2000; ++i) e.Add(std::to_string(10000000 + i));
         }},
        {"reverse sorted",
         {8},
         [](Entries& e, std::mt19937&) {
             for (int i = 2000; i > 0; --i) e.Add(std::to_string(10000000 + i));
         }},
        {"one differing byte at the end",
         {255},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 1500; ++i) e.Add(std::string(254, 'x') + kMixed[r() % kMixed.size()]);
         }},
        {"addresses: street, house and flat, blanks within",
         {30, 6, 5},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i)
                 e.Add(Padded(RandomKey(r, 1 + r() % 4, "ab"), 30) + Padded(RandomKey(r, r() % 3, "1 /"), 6) +
                       Padded(RandomKey(r, r() % 6, kMixed), 5));
         }},
        {"many addresses, most of them shared, Ё and ё, blank houses",
         {30, 6, 5},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 40000; ++i) e.Add(Address(r));
         }},
        {"many phones, few of them shared",
         {10},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 40000; ++i) e.Add(RandomKey(r, 5 + r() % 6, "0123456789"));
         }},
        {"one key far more common than the rest",
         {20},
         [](Entries& e, std::mt19937& r) {
             for (int i = 0; i < 3000; ++i) e.Add(r() % 10 ? std::string("ул. Ленина") : RandomKey(r, 20, kMixed));
         }},
    };
}

TEST(KeySortTest, AgreesWithAStableReferenceSortOnEveryShape) {
    for (const Shape& shape : Shapes()) {
        Entries entries(shape.parts);
        std::mt19937 random(11);
        shape.fill(entries, random);
        for (bool descending : {false, true}) {
            for (unsigned threads : {1u, 2u, 4u}) {
                SCOPED_TRACE(std::string(shape.what) + (descending ? ", descending" : ", ascending") + ", " +
                             std::to_string(threads) + " threads");
                KeySortOptions options;
                options.descending = descending;
                options.threads = threads;
                options.parallelFrom = 1;  // the bucket spread even for short lists
                EXPECT_EQ(SortByKey(entries.key, options).ToVector(), Reference(entries, descending));
            }
        }
    }
}

}  // namespace
}  // namespace storetest
