// The criteria of a search as the scan and the narrowing test them,
// private to the store.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "store/base.h"

namespace store {

inline constexpr char kAnyChar = '?';

// The non-empty criteria, in the order Tel, FIO, Ul, Dom, Kv, each with
// where its field lies in the record image.
struct TBase::Criteria {
    struct Test {
        std::string value;
        std::size_t offset;
        std::size_t fieldLen;
        bool pattern;  // '?' matches any byte
        FieldIndex field;
    };
    std::vector<Test> tests;
    bool impossible = false;  // a criterion longer than its field: nothing can match

    bool Matches(const char* image) const {
        for (const Test& t : tests) {
            const char* field = image + t.offset;
            // Most records differ in the first byte: that test needs no call.
            const bool pass = t.pattern
                                  ? MatchTelPattern(t.value, field, t.fieldLen)
                                  : field[0] == t.value[0] && std::memcmp(field, t.value.data(), t.value.size()) == 0;
            if (!pass) return false;
        }
        return true;
    }
};

}  // namespace store
