// Ordering the found list: byte order of code page 866, both directions,
// and agreement with a plain reference sort on many entries.
#include <algorithm>
#include <random>

#include "store_fixture.h"

namespace storetest {
namespace {

using store::SortDir;
using store::TBase;
using store::TBaseRec;
using testkit::DbfTable;

// Shares the steps of the sort tests: a table is opened, searched and sorted, then the found list
// is read back in its present order as keys or record numbers.
class SortTest : public StoreTest {
protected:
    // SortDir belongs to the store's namespace, not to base_, so a value of 1 would outlast the
    // test that set it. Some tests sort ascending without setting it and need the -1.
    void TearDown() override { SortDir = -1; }

    // Joining street, house and flat compares like field after field only because the values come
    // back filled with blanks to fixed lengths.
    std::vector<std::string> Keys(std::uint8_t kind) const {
        std::vector<std::string> keys;
        TBaseRec rec;
        for (std::int32_t i = 1; i <= base_->FoundCount(); ++i) {
            base_->GetFound(i, rec);
            keys.push_back(kind == store::skTel ? rec.Tel : kind == store::skFIO ? rec.FIO : rec.Ul + rec.Dom + rec.Kv);
        }
        return keys;
    }

    std::vector<std::string> Trimmed(std::uint8_t kind) const {
        auto keys = Keys(kind);
        // For a key of blanks alone the search gives npos, and npos + 1 is 0, so the whole key is
        // erased.
        for (auto& k : keys) k.erase(k.find_last_not_of(' ') + 1);
        return keys;
    }
};

struct SortCase {
    const char* what;
    std::uint8_t kind;
    std::int32_t dir;
    std::vector<std::string> rows;      // the key field's value per record (UTF-8)
    std::vector<std::string> expected;  // in order, code page 866, blanks trimmed
};

DbfTable WithKeys(std::uint8_t kind, const std::vector<std::string>& values) {
    DbfTable t;
    for (const auto& v : values) {
        if (kind == store::skTel) t.rows.push_back(Row(v, "x"));
        if (kind == store::skFIO) t.rows.push_back(Row("1", v));
        if (kind == store::skAdr) {
            // "Ленина|10" gives street "Ленина" and house "10". An address without the bar would
            // land whole in both fields.
            const auto bar = v.find('|');
            t.rows.push_back(Row("1", "x", v.substr(0, bar), v.substr(bar + 1)));
        }
    }
    return t;
}

TEST_F(SortTest, OrdersAreByteOrderOfCodePage866InEitherDirection) {
    // The blank that fills a field (0x20) sorts below the digits, so "2" comes before "21". In
    // code page 866 Я is 0x9F, а is 0xA0, Ё is 0xF0 and ё is 0xF1, which puts Ё after the small
    // letters.
    const SortCase cases[] = {
        {"phones left-aligned", store::skTel, -1, {"21", "2", "1234"}, {"1234", "2", "21"}},
        {"phones descending", store::skTel, +1, {"2", "1234", "21"}, {"21", "2", "1234"}},
        {"capitals, then small letters, then Ё ё",
         store::skFIO,
         -1,
         {"ёж", "Ёлкин", "Яшин", "абрамов", "Юдин"},
         {"Юдин", "Яшин", "абрамов", "Ёлкин", "ёж"}},
        {"surnames descending", store::skFIO, +1, {"Юдин", "Ёлкин", "Яшин"}, {"Ёлкин", "Яшин", "Юдин"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable(WithKeys(c.kind, c.rows));
        base_->Find(TBaseRec{});
        SortDir = c.dir;
        base_->SortFound(c.kind);
        std::vector<std::string> expected;
        for (const auto& e : c.expected) expected.push_back(Dos(e));
        EXPECT_EQ(Trimmed(c.kind), expected);
    }
}

TEST_F(SortTest, AddressOrdersByStreetThenHouseAsLeftAlignedText) {
    OpenTable(WithKeys(store::skAdr, {"Ленина|9", "Кирова|2", "Ленина|10", "Ленина|1"}));
    base_->Find(TBaseRec{});
    base_->SortFound(store::skAdr);
    // Кирова (record 2) comes first, then the houses of Ленина as text: "1" (4), "10" (3), "9"
    // (1). Order by number would put 9 before 10.
    EXPECT_EQ(FoundRecNos(), (std::vector<std::int32_t>{2, 4, 3, 1}));
    SortDir = 1;
    base_->SortFound(store::skAdr);
    EXPECT_EQ(FoundRecNos(), (std::vector<std::int32_t>{1, 3, 4, 2}));
}

TEST_F(SortTest, UnknownKindAndListsBeforeAnySearchAreLeftAlone) {
    TBase fresh;
    fresh.SortFound(store::skTel);
    EXPECT_EQ(fresh.FoundCount(), 0);
    OpenTable(WithKeys(store::skTel, {"3", "1", "2"}));
    base_->SortFound(store::skTel);
    base_->Find(TBaseRec{});
    // Neither 3 nor 255 is a known kind. File order must remain: a sort by phone, even one carried
    // over from before the search, would give 2, 3, 1.
    base_->SortFound(3);
    base_->SortFound(255);
    EXPECT_EQ(FoundRecNos(), (std::vector<std::int32_t>{1, 2, 3}));
}

// Many entries with long shared beginnings, so that the first eight bytes
// rarely decide: the order must still be that of a plain string sort, and
// each entry must keep its own record number.
TEST_F(SortTest, ManyEntriesSortAsAReferenceSortDoes) {
    std::mt19937 random(7);
    const std::vector<std::string> streets = {"Ленина", "Ленинградская", "Лесная", "ул. Мира", "ул. Мира-2"};
    DbfTable t;
    for (int i = 0; i < 5000; ++i) {
        // Up to ten characters, the full width of the field, with the first five the same in every
        // phone.
        const std::string tel = "55512" + std::to_string(random() % 100000);
        const std::string fio = (random() % 2 ? "Петров " : "Петровский ") + std::string(1, char('A' + random() % 26));
        t.rows.push_back(Row(tel, fio, streets[random() % streets.size()], std::to_string(random() % 30),
                             std::to_string(random() % 9)));
    }
    OpenTable(t);
    base_->Find(TBaseRec{});
    for (std::uint8_t kind : {store::skTel, store::skFIO, store::skAdr}) {
        for (std::int32_t dir : {-1, 1}) {
            SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(dir));
            SortDir = dir;
            base_->SortFound(kind);
            // The expected list is made from the found list's own keys, so it proves the order but
            // not that a key still belongs to its record; the loop below checks that on every 97th
            // entry. std::string compares bytes as unsigned, so Cyrillic sorts after ASCII here
            // too.
            auto expected = Keys(kind);
            if (dir < 0)
                std::sort(expected.begin(), expected.end());
            else
                std::sort(expected.begin(), expected.end(), std::greater<>());
            ASSERT_EQ(Keys(kind), expected);
            TBaseRec found, read;
            for (std::int32_t i = 1; i <= base_->FoundCount(); i += 97) {
                base_->GetFound(i, found);
                base_->ReadRec(found.RecNo, read);
                ASSERT_EQ(found, read);
            }
        }
    }
}

// The order just applied, chosen in the other direction, turns the list
// round; a list found anew, even of the same entries, is sorted anew.
TEST_F(SortTest, TheOtherDirectionOfTheSameOrderReversesTheList) {
    OpenTable(WithKeys(store::skTel, {"3", "1", "2", "2", "5"}));
    base_->Find(TBaseRec{});
    base_->SortFound(store::skTel);
    const auto ascending = FoundRecNos();
    SortDir = 1;
    base_->SortFound(store::skTel);
    // The two equal phones must change places as well: if ascending gave 2, 3, 4, 1, 5, this is 5,
    // 1, 4, 3, 2, where a stable descending sort would leave 3 before 4.
    EXPECT_EQ(FoundRecNos(), std::vector<std::int32_t>(ascending.rbegin(), ascending.rend()));
    base_->SortFound(store::skTel);  // the same order again changes nothing
    EXPECT_EQ(FoundRecNos(), std::vector<std::int32_t>(ascending.rbegin(), ascending.rend()));

    TBaseRec changed;
    base_->ReadRec(1, changed);
    changed.Tel = Dos("9");
    base_->UpdateRec(changed);
    base_->Find(TBaseRec{});
    SortDir = -1;
    base_->SortFound(store::skTel);
    SortDir = 1;
    // The new search puts the list back in file order: 9, 1, 2, 2, 5. Merely reversing that would
    // give 5, 2, 2, 1, 9, so the expected result needs a real sort.
    base_->Find(TBaseRec{});
    base_->SortFound(store::skTel);
    EXPECT_EQ(Trimmed(store::skTel), (std::vector<std::string>{"9", "5", "2", "2", "1"}));
}

}  // namespace
}  // namespace storetest
