// Twelve entries: more than the grid shows at once, so that its columns
// make room for the vertical scroll bar when it lists them all. The table
// of the windows' pictures and of the places compared between systems.
#pragma once

#include <string>

#include "testkit/dbf_writer.h"
#include "text/cp1251.h"
#include "text/dos_win.h"

namespace uitest {

inline testkit::DbfTable TwelveEntries() {
    const auto dos = [](const char* utf8) { return WinToDos(*text::Utf8ToCp1251(utf8)); };
    testkit::DbfTable table;
    const char* rows[][5] = {
        {"2345601", "Петров А.И.", "Ленина", "12", "3"},   {"2345602", "Петрова Н.С.", "Мира", "5а", "17"},
        {"2345603", "Сидоров В.В.", "Садовая", "1", "1"},  {"2345604", "Иванов П.П.", "Ленина", "14", "44"},
        {"2345605", "Кузнецов Е.Г.", "Мира", "7", "2"},    {"2345606", "Смирнова О.Л.", "Садовая", "3", "12"},
        {"2345607", "Попов Д.А.", "Гагарина", "22", "8"},  {"2345608", "Васильев К.М.", "Ленина", "16", "30"},
        {"2345609", "Новикова Т.Р.", "Мира", "9", "5"},    {"2345610", "Фёдоров Ю.Б.", "Гагарина", "2", "61"},
        {"2345611", "Морозов С.Е.", "Садовая", "11", "9"}, {"2345612", "Волкова Л.Ф.", "Ленина", "20", "7"},
    };
    for (const auto& r : rows) table.rows.push_back({{dos(r[0]), dos(r[1]), dos(r[2]), dos(r[3]), dos(r[4])}});
    return table;
}

}  // namespace uitest
