// The search options that find and export share: the five criteria, the
// extended phone search and the order of the found entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/base.h"

namespace cli {

struct SearchOptions {
    store::TBaseRec criteria;  // code page 866
    bool ext = false;
    std::optional<std::uint8_t> sort;
    bool desc = false;
};

// Takes args[i], and the value after it, when it is a search option, and
// moves i onto its last argument; false when args[i] is no search option.
bool TakeSearchOption(const std::vector<std::string>& args, std::size_t& i, SearchOptions& search);

// Runs the search on the open table and orders what it found.
std::int32_t RunSearch(store::TBase& table, const SearchOptions& search);

}  // namespace cli
