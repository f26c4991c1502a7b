// Narrowing the found list: a search whose criteria extend the last one's
// gives exactly the list, in the same order, that a read of the table
// gives, for added letters in every field and for the phone pattern's
// question marks; anything else reads the table.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "file/file.h"
#include "store_fixture.h"

namespace storetest {
namespace {

using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

// A few thousand records whose fields share prefixes in every way the
// criteria can meet them: surnames of both letter cases, streets that
// begin alike, houses 1 and 12, phones with common beginnings, short
// fields left blank.
DbfTable Generated() {
    static const char* const kSurnames[] = {"Петров", "Петрова", "Петренко", "Песков", "петров", "Пе",
                                            "Иванов", "Иванова", "Ёлкин",    "Яшин",   "Юдин",   "?ков"};
    static const char* const kInitials[] = {"А.А.", "А.Б.", "В.", ""};
    static const char* const kStreets[] = {"Ленина", "Ленинградская", "Лесная", "Мира", "мира", ""};
    static const char* const kHouses[] = {"1", "12", "1а", "2", "10", ""};
    DbfTable t;
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int i = 0; i < 4000; ++i) {
        const std::string tel = std::to_string(20 + next(3)) + std::to_string(next(1000));
        std::string fio = kSurnames[next(12)];
        const std::string initials = kInitials[next(4)];
        if (!initials.empty()) fio += " " + initials;
        t.rows.push_back(Row(next(10) == 0 ? tel.substr(0, 2) : tel, fio, kStreets[next(6)], kHouses[next(6)],
                             next(3) == 0 ? "" : std::to_string(next(60))));
    }
    return t;
}

std::vector<TBaseRec> Entries(const TBase& base) {
    std::vector<TBaseRec> entries(static_cast<std::size_t>(base.FoundCount()));
    for (std::int32_t i = 1; i <= base.FoundCount(); ++i) base.GetFound(i, entries[static_cast<std::size_t>(i - 1)]);
    return entries;
}

std::int32_t Search(TBase& base, const TBaseRec& criteria, bool ext) {
    return ext ? base.FindExt(criteria) : base.Find(criteria);
}

constexpr int kUnsorted = 3;

class NarrowTest : public StoreTest {
protected:
    // A stamp as recent as a change could leave unchanged is never trusted:
    // the table must have stood still a few seconds before narrowing.
    void OpenQuietTable() {
        OpenTable(Generated());
        WaitQuiet();
    }
    void WaitQuiet() {
        platform::File file;
        ASSERT_EQ(file.OpenToRead(path_), 0);
        while (platform::File::Recent(file.Stamp())) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // The list a store that never searched before gives.
    std::vector<TBaseRec> FreshList(const TBaseRec& criteria, bool ext, int sort) {
        TBase fresh;
        fresh.SetFileName(path_);
        EXPECT_EQ(fresh.Open(), store::stDone);
        Search(fresh, criteria, ext);
        fresh.SortFound(static_cast<std::uint8_t>(sort));
        return Entries(fresh);
    }
};

struct NarrowCase {
    const char* what;
    TBaseRec before;
    bool beforeExt;
    TBaseRec after;
    bool afterExt;
    int sort;        // applied after each search, as the window does
    bool turnRound;  // the order reversed between the two searches
    bool narrows;
};

TEST_F(NarrowTest, NarrowedListIsExactlyTheListOfAFreshSearch) {
    const NarrowCase cases[] = {
        {"a letter added to the surname", Rec("", "П"), false, Rec("", "Пе"), false, kUnsorted, false, true},
        {"surname to a whole word", Rec("", "Петро"), false, Rec("", "Петров"), false, kUnsorted, false, true},
        {"a blank after the surname", Rec("", "Пе"), false, Rec("", "Пе "), false, kUnsorted, false, true},
        {"small letters stay apart", Rec("", "п"), false, Rec("", "пе"), false, kUnsorted, false, true},
        {"a digit added to the phone", Rec("2"), false, Rec("21"), false, kUnsorted, false, true},
        {"a blank after a short phone", Rec("21"), false, Rec("21 "), false, kUnsorted, false, true},
        {"a letter added to the street", Rec("", "", "Лен"), false, Rec("", "", "Лени"), false, kUnsorted, false, true},
        {"street as picked from the list, blanks and all", Rec("", "", "Ленина"), false,
         TBaseRec{"", "", Padded(Dos("Ленина"), 30), "", "", 0}, false, kUnsorted, false, true},
        {"house 1 then house 1 alone", Rec("", "", "", "1"), false, Rec("", "", "", "1 "), false, kUnsorted, false,
         true},
        {"a digit added to the flat", Rec("", "", "", "", "1"), false, Rec("", "", "", "", "12"), false, kUnsorted,
         false, true},
        {"flat longer than its field", Rec("", "", "", "", "12345"), false, Rec("", "", "", "", "123456"), false,
         kUnsorted, false, true},
        {"a second field begins", Rec("", "Пе"), false, Rec("2", "Пе"), false, kUnsorted, false, true},
        {"from no criteria at all", Rec(""), false, Rec("", "Ю"), false, kUnsorted, false, true},
        {"question mark added to the pattern", Rec("2"), true, Rec("2?"), true, kUnsorted, false, true},
        {"digit after question marks", Rec("2??"), true, Rec("2??5"), true, kUnsorted, false, true},
        {"question marks over the blanks of a short phone", Rec("21"), true, Rec("21??"), true, kUnsorted, false, true},
        {"question mark in the surname is a letter", Rec("", "?"), true, Rec("", "?к"), true, kUnsorted, false, true},
        {"plain search takes the question mark as it is", Rec("2"), false, Rec("2?"), false, kUnsorted, false, true},
        {"kept order by surname", Rec("", "П"), false, Rec("", "Пет"), false, 1, false, true},
        {"kept order by address", Rec("", "", "Л"), false, Rec("", "", "Ле"), false, 2, false, true},
        {"kept order by phone", Rec("2"), false, Rec("20"), false, 0, false, true},
        {"order turned round", Rec("", "П"), false, Rec("", "Пе"), false, 1, true, true},
        {"shortened", Rec("", "Пет"), false, Rec("", "Пе"), false, kUnsorted, false, false},
        {"a letter changed", Rec("", "Пе"), false, Rec("", "Пё"), false, kUnsorted, false, false},
        {"a letter put in front", Rec("", "етров"), false, Rec("", "Петров"), false, kUnsorted, false, false},
        {"plain to extended", Rec("2"), false, Rec("2?"), true, kUnsorted, false, false},
        {"extended to plain", Rec("2"), true, Rec("21"), false, kUnsorted, false, false},
        {"a field emptied", Rec("2", "Пе"), false, Rec("", "Пет"), false, kUnsorted, false, false},
    };
    OpenQuietTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store::SortDir = -1;
        Search(*base_, c.before, c.beforeExt);
        base_->SortFound(static_cast<std::uint8_t>(c.sort));
        if (c.turnRound) {
            store::SortDir = 1;
            base_->SortFound(static_cast<std::uint8_t>(c.sort));
        }
        const std::int32_t count = Search(*base_, c.after, c.afterExt);
        EXPECT_EQ(base_->LastFindNarrowed(), c.narrows);
        // A search lists its hits in file order until they are sorted.
        EXPECT_EQ(Entries(*base_), FreshList(c.after, c.afterExt, kUnsorted));
        base_->SortFound(static_cast<std::uint8_t>(c.sort));
        EXPECT_EQ(count, base_->FoundCount());
        EXPECT_EQ(Entries(*base_), FreshList(c.after, c.afterExt, c.sort));
    }
    store::SortDir = -1;
}

// A narrowed list in kept order still answers another order, and again the
// order it kept, as a fresh list would.
TEST_F(NarrowTest, NarrowedListSortsByAnyOrderAsAFreshOne) {
    OpenQuietTable();
    base_->Find(Rec("", "П"));
    base_->SortFound(store::skFIO);
    base_->Find(Rec("", "Пе"));
    ASSERT_TRUE(base_->LastFindNarrowed());
    base_->SortFound(store::skAdr);
    EXPECT_EQ(Entries(*base_), FreshList(Rec("", "Пе"), false, store::skAdr));
    base_->Find(Rec("", "Пет"));
    ASSERT_TRUE(base_->LastFindNarrowed());
    base_->SortFound(store::skFIO);
    EXPECT_EQ(Entries(*base_), FreshList(Rec("", "Пет"), false, store::skFIO));
}

// A long list that holds much of the table is read again rather than
// tested entry by entry; once it is short, narrowing goes on.
TEST_F(NarrowTest, ALongListOfMuchOfTheTableIsReadAgain) {
    DbfTable t;
    for (int i = 0; i < 70000; ++i) t.rows.push_back(Row(std::to_string(i), i % 16 == 0 ? "Яшин" : "Петров"));
    OpenTable(t);
    WaitQuiet();
    base_->Find(Rec(""));
    EXPECT_EQ(base_->Find(Rec("", "Я")), 70000 / 16);
    EXPECT_FALSE(base_->LastFindNarrowed());
    EXPECT_EQ(base_->Find(Rec("", "Яш")), 70000 / 16);
    EXPECT_TRUE(base_->LastFindNarrowed());
}

// A change in between, by this store or another, sends the next search to
// the table, which then shows the change.
TEST_F(NarrowTest, ChangeInBetweenReadsTheTable) {
    OpenTable(Generated());
    for (const bool byAnother : {false, true}) {
        SCOPED_TRACE(byAnother ? "changed by another store" : "changed by this one");
        WaitQuiet();
        base_->Find(Rec("", "Ю"));
        TBaseRec entry;
        base_->GetFound(1, entry);
        TBaseRec changed = entry;
        changed.FIO = Dos(byAnother ? "Юрьев" : "Юрин");
        if (byAnother) {
            TBase other;
            other.SetFileName(path_);
            ASSERT_EQ(other.Open(), store::stDone);
            other.UpdateRec(changed, entry);
        } else {
            base_->UpdateRec(changed, entry);
        }
        base_->Find(Rec("", "Юр"));
        EXPECT_FALSE(base_->LastFindNarrowed());
        EXPECT_EQ(Entries(*base_), FreshList(Rec("", "Юр"), false, kUnsorted));
        EXPECT_GE(base_->FoundCount(), 1);
    }
}

}  // namespace
}  // namespace storetest
