// The street list of a registration: the distinct street values of a table
// in code page 1251, sorted by the user's locale with letter case ignored.
// A value equal to one in the list, case ignored, is not added, so the form
// met first stands.
#pragma once

#include <QCollator>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The locale's case-insensitive order; Russian where the system names no
// language (C or POSIX), since the streets are Russian.
QCollator StreetCollator();

class StreetList {
public:
    StreetList();

    // Every value met, byte for byte: most records repeat a street already
    // met, and this keeps them away from the collator. Open addressing in a
    // table of a power of two, at most half full: one probe for nearly
    // every record of a table.
    class SeenValues {
    public:
        // True when the value was met before; remembers it otherwise.
        bool Met(std::string_view value);
        // The values in the order they were first met.
        const std::vector<std::string>& Values() const { return values_; }

    private:
        static std::uint64_t Hash(std::string_view s);
        void Grow();

        std::vector<std::uint64_t> hashes_;
        std::vector<std::int32_t> slots_;  // index into values_, or -1
        std::vector<std::string> values_;
    };

    // Adds a street value given in code page 866, as it stands in the table.
    void AddDos(std::string_view dosValue);
    // Adds the values of a run of records, met there in that order, as
    // AddDos of each of the run's records would: only a value's first
    // record in the table counts.
    void AddDosRun(const SeenValues& run);
    // Removes the first entry when it holds nothing but blanks and control
    // characters.
    void DropBlankFirst();

    const std::vector<std::string>& Entries() const { return entries_; }

private:
    void Insert(std::string winValue);

    QCollator collator_;
    SeenValues seen_;
    std::vector<std::string> entries_;  // code page 1251
    std::vector<QString> keys_;         // the same, for the collator
};

}  // namespace ui
