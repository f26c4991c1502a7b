/*
 * Writes the collected timings to a stream as a Markdown table. PrintReport puts out a heading
 * with the table's size and the run count, then a row for cat and one for each case. It takes
 * cat's median once and hands it to Row, which divides by it for the ratio column.
 */
#include "report.h"

#include <cstdio>

namespace bench {

using store::TBase;

namespace {

std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string Ms(double seconds) { return Format("%.2f", seconds * 1000); }

std::string Padded(const std::string& s, std::size_t width) {
    // Widths count bytes; every name here is ASCII.
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

void Row(std::ostream& out, const std::string& name, const Times& t, double cat, const std::string& count,
         const std::string& peak) {
    // Without a positive cat time the ratio prints as 0.00 rather than dividing by zero; a median
    // of 30 ms against 12 ms for cat gives 2.50.
    out << "| " << Padded(name, 34) << " | " << Ms(t.Median()) << " | " << Ms(t.Min()) << " | " << Ms(t.Max()) << " | "
        << Format("%.2f", cat > 0 ? t.Median() / cat : 0) << " | " << count << " | " << peak << " |\n";
}

}  // namespace

void PrintReport(std::ostream& out, const std::string& table, TBase& base, const std::string& fio,
                 const std::string& tel, const std::vector<StoreCase>& cases, const Results& results) {
    const double cat = results.cat.Median();
    out << "Table " << table << ": " << base.FRecCount() << " records of " << base.FRecLen() << " bytes, "
        << Format("%.1f", static_cast<double>(base.FileSize()) / (1 << 20)) << " MiB; " << results.cat.seconds.size()
        << " runs each, interleaved\n"
        << "FIO prefix \"" << fio << "\", TEL pattern \"" << tel << "\"\n\n"
        << "| case | median ms | min ms | max ms | x cat | count | peak RSS MiB |\n"
        << "|---|---|---|---|---|---|---|\n";
    Row(out, "cat TABLE > /dev/null", results.cat, cat, "", "");
    // Cases and results are paired by index alone, so both vectors must keep the same order and
    // length.
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const CaseResult& r = results.cases[c];
        Row(out, cases[c].name, r.times, cat, std::to_string(r.count), Format("%.0f", r.peakMiBAfter));
    }
}

}  // namespace bench
