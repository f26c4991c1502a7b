/*
 * Builds the sorted street list from raw table values. A value passes two filters: SeenValues
 * drops exact byte repeats before any conversion, then Insert converts the rest for the collator
 * and drops those it finds equal to an entry. entries_ and keys_ are parallel, so each insertion
 * or removal must touch both at the same index.
 */
#include "ui/street_list.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/dos_win.h"
#include "ui/widgets/text_1251.h"

namespace ui {

QCollator StreetCollator() {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::Russian, QLocale::Russia);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Eight bytes a step: a street field is some thirty bytes, read for every
// record of the table.
std::uint64_t StreetList::SeenValues::Hash(std::string_view s) {
    // Seeding with the length tells apart values whose tails pack to the same number, such as "a"
    // and a zero byte followed by "a".
    std::uint64_t h = s.size() * 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    for (; i < s.size(); ++i) tail = (tail << 8) | static_cast<unsigned char>(s[i]);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

bool StreetList::SeenValues::Met(std::string_view value) {
    if (slots_.empty()) Grow();
    const std::uint64_t h = Hash(value);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const std::int32_t slot = slots_[i];
        if (slot < 0) {
            slots_[i] = static_cast<std::int32_t>(values_.size());
            hashes_[i] = h;
            values_.emplace_back(value);
            // The 33rd value makes 66 > 64, so 64 slots become 128. The free slots this leaves are
            // what ends the probing loop above.
            if (values_.size() * 2 > slots_.size()) Grow();
            return false;
        }
        if (hashes_[i] == h && values_[static_cast<std::size_t>(slot)] == value) return true;
    }
}

void StreetList::SeenValues::Grow() {
    const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
    std::vector<std::int32_t> places(size, -1);
    std::vector<std::uint64_t> hashes(size, 0);
    for (std::size_t v = 0; v < values_.size(); ++v) {
        const std::uint64_t h = Hash(values_[v]);
        // The stored values are distinct, so only a free place is sought, with no comparison.
        std::size_t i = h & (size - 1);
        while (places[i] >= 0) i = (i + 1) & (size - 1);
        places[i] = static_cast<std::int32_t>(v);
        hashes[i] = h;
    }
    slots_.swap(places);
    hashes_.swap(hashes);
}

StreetList::StreetList() : collator_(StreetCollator()) {}

void StreetList::AddDos(std::string_view dosValue) {
    if (seen_.Met(dosValue)) return;
    Insert(text::DosToWin(dosValue));
}

void StreetList::AddDosRun(const SeenValues& run) {
    for (const std::string& value : run.Values()) AddDos(value);
}

void StreetList::Insert(std::string winValue) {
    QString key = widgets::FromWin(winValue);
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [&](const QString& a, const QString& b) { return collator_.compare(a, b) < 0; });
    if (at != keys_.end() && collator_.compare(*at, key) == 0) return;
    // Taken before the insertion into keys_, which invalidates the iterator.
    const auto index = at - keys_.begin();
    keys_.insert(at, std::move(key));
    entries_.insert(entries_.begin() + index, std::move(winValue));
}

void StreetList::DropBlankFirst() {
    if (entries_.empty()) return;
    const std::string& first = entries_.front();
    // An empty entry counts as blank too. Without the cast, Cyrillic letters would be negative
    // where char is signed and pass as blanks.
    const bool blank =
        std::all_of(first.begin(), first.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (!blank) return;
    entries_.erase(entries_.begin());
    keys_.erase(keys_.begin());
}

}  // namespace ui
