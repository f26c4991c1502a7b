// abonix-cli import: the rows of a CSV or TSV text table appended to a
// table. Every row is checked before anything is written, so a file with a
// refused row changes nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "cli/cli_support.h"
#include "cli/plural.h"
#include "cli/text_read.h"
#include "text/cp1251.h"

namespace cli {

using store::TBase;
using store::TBaseRec;

namespace {

constexpr std::size_t kListedAtMost = 20;
constexpr std::size_t kBatch = 1 << 14;  // records handed to the store at once
// The columns in the export's order and the fields they go to.
const store::TFieldIndex kColumnField[5] = {store::fiTel, store::fiFIO, store::fiUl, store::fiDom, store::fiKv};
std::string TBaseRec::*const kRecField[5] = {&TBaseRec::Tel, &TBaseRec::FIO, &TBaseRec::Ul, &TBaseRec::Dom,
                                             &TBaseRec::Kv};

struct ImportOptions {
    std::string table;
    std::string file;
    TextFormat format = TextFormat::Csv;
    bool truncate = false;
    bool dryRun = false;
};

ImportOptions ParseImportOptions(const std::vector<std::string>& args) {
    ImportOptions o;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--truncate") {
            o.truncate = true;
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--format") {
            if (++i == args.size()) throw UsageError("после --format нужен формат: csv или tsv");
            const auto format = TextFormatNamed(args[i]);
            if (!format) throw UsageError("неизвестный формат \"" + args[i] + "\": нужен csv или tsv");
            o.format = *format;
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("неизвестный ключ \"" + a + "\"");
        } else {
            names.push_back(a);
        }
    }
    if (names.size() < 2) throw UsageError(names.empty() ? "не указаны таблица и файл" : "не указан файл");
    if (names.size() > 2) throw UsageError("лишний аргумент \"" + names[2] + "\"");
    o.table = names[0];
    o.file = names[1];
    return o;
}

// What is wrong with the rows, at most kListedAtMost of it told.
class Faults {
public:
    void Add(const TextRow& row, std::size_t column, const std::string& what) {
        if (row.line != lastLine_) ++rows_;
        lastLine_ = row.line;
        if (++count_ > kListedAtMost) return;
        std::string line = "строка " + std::to_string(row.line);
        if (column < 6) line += std::string(", столбец «") + kColumnNames[column] + "»";
        listed_.push_back(line + ": " + what);
    }
    std::size_t Count() const { return count_; }
    void Print(std::ostream& err, const std::string& prefix) const {
        for (const auto& line : listed_) err << prefix << line << "\n";
        if (count_ > kListedAtMost)
            err << prefix << "и ещё " << count_ - kListedAtMost << " (всего строк: " << rows_ << ")\n";
    }

private:
    std::vector<std::string> listed_;
    std::size_t count_ = 0;
    std::size_t rows_ = 0;
    std::size_t lastLine_ = 0;
};

std::string FaultText(RowFault fault) {
    switch (fault) {
        case RowFault::QuoteInValue: return "кавычка внутри значения, которое не взято в кавычки";
        case RowFault::TextAfterQuote: return "после закрывающей кавычки текст до запятой";
        case RowFault::LineBreakInValue: return "перевод строки внутри значения: поле таблицы его не вмещает";
        case RowFault::NoClosingQuote: return "файл кончается внутри значения в кавычках";
        case RowFault::None: break;
    }
    return {};
}

std::string CharText(char32_t bad) {
    if (bad == 0xFFFD) return "текст не в UTF-8";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
    const bool printable = bad >= 0x20 && bad != 0x7F && !(bad >= 0x80 && bad < 0xA0);
    // Built by appending: GCC 12 warns (-Wrestrict) about inserting into a temporary.
    std::string out = "знак ";
    if (printable) {
        out += '"';
        out += text::CodePointToUtf8(bad);
        out += "\" ";
    }
    out += '(';
    out += code;
    out += ") не входит в кодовую страницу 1251";
    return out;
}

bool IsHeader(const TextRow& row) {
    if (row.cells.size() != 5 && row.cells.size() != 6) return false;
    for (std::size_t c = 0; c < row.cells.size(); ++c)
        if (row.cells[c] != kColumnNames[c]) return false;
    return true;
}

// The rows' five values in code page 866, one after the other, each cut to
// its field; a row's values end at ends[5 * row + column].
struct Values {
    std::string bytes;
    std::vector<std::size_t> ends;
    std::size_t Rows() const { return ends.size() / 5; }
};

class RowChecker {
public:
    RowChecker(const store::TFieldLayout& layout, bool truncate) : layout_(layout), truncate_(truncate) {}

    void Check(const TextRow& row, Values& values) {
        if (row.fault != RowFault::None) {  // where the row's cells end is not sure then
            faults.Add(row, row.faultCell, FaultText(row.fault));
            return;
        }
        const std::size_t columns = row.cells.size();
        if (columns != 5 && columns != 6) {
            faults.Add(row, 6, Counted(static_cast<std::int64_t>(columns), "столбец", "столбца", "столбцов") +
                                   ", нужно 5 (или 6 с номером записи, который не читается)");
            return;
        }
        // After a refusal the values are not used: nothing is written.
        for (std::size_t c = 0; c < 5; ++c) {
            char32_t bad = 0;
            const std::size_t from = values.bytes.size();
            if (AppendToStore(values.bytes, row.cells[c], &bad))
                FitField(row, c, values.bytes, from);
            else
                faults.Add(row, c, CharText(bad));
            values.ends.push_back(values.bytes.size());
        }
    }

    Faults faults;
    Faults cut;

private:
    // A value longer than its field is refused, or cut with --truncate;
    // blanks at its end that the field has no room for go silently, as the
    // field is filled with blanks anyway.
    void FitField(const TextRow& row, std::size_t c, std::string& bytes, std::size_t from) {
        const std::size_t len = layout_[kColumnField[c]].Len;
        if (bytes.size() - from <= len) return;
        const std::size_t textEnd = bytes.find_last_not_of(' ');
        const std::size_t textLen = textEnd == std::string::npos || textEnd < from ? 0 : textEnd + 1 - from;
        if (textLen > len) {
            const std::string what = Counted(static_cast<std::int64_t>(textLen), "знак", "знака", "знаков") +
                                     ", а поле вмещает " + std::to_string(len);
            if (!truncate_) {
                faults.Add(row, c, what);
                return;
            }
            cut.Add(row, c, what + ": обрезано");
        }
        bytes.resize(from + len);
    }

    const store::TFieldLayout& layout_;
    bool truncate_;
};

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void AppendAll(TBase& table, const Values& values) {
    std::vector<TBaseRec> batch;
    std::size_t begin = 0;
    for (std::size_t first = 0; first < values.Rows(); first += kBatch) {
        const std::size_t count = std::min(kBatch, values.Rows() - first);
        batch.resize(count);
        for (std::size_t r = 0; r < count; ++r) {
            for (std::size_t c = 0; c < 5; ++c) {
                const std::size_t end = values.ends[5 * (first + r) + c];
                (batch[r].*kRecField[c]).assign(values.bytes, begin, end - begin);
                begin = end;
            }
        }
        table.AppendRecs(batch);
    }
}

}  // namespace

int CmdImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ImportOptions o = ParseImportOptions(args);
    const std::string prefix = "abonix-cli import: ";
    std::error_code error;
    if (!std::filesystem::is_regular_file(PathOf(o.file), error)) throw OpenError("файла \"" + o.file + "\" нет");
    std::ifstream in(PathOf(o.file), std::ios::binary);
    if (!in) throw OpenError("файл \"" + o.file + "\" не читается");
    OpenTable table(o.table);
    const std::int32_t records = table->FRecCount();
    if (records != table->WholeRecordsInFile()) {
        err << prefix << "в заголовке таблицы \"" << o.table << "\" записей " << records << ", а целых записей в файле "
            << table->WholeRecordsInFile() << "; сначала поправьте таблицу: abonix-cli check --repair \"" << o.table
            << "\". Ничего не записано.\n";
        return kFindings;
    }

    TextReader reader(in, o.format);
    RowChecker checker(table->FieldLayout(), o.truncate);
    Values values;
    TextRow row;
    bool first = true;
    while (reader.Next(row)) {
        const bool header = first && IsHeader(row);
        first = false;
        if (!header) checker.Check(row, values);
    }
    if (reader.Failed()) throw std::runtime_error("файл \"" + o.file + "\" не дочитан: ошибка чтения");

    if (checker.faults.Count() > 0) {
        err << prefix << "в файле \"" << o.file << "\" строки, которые таблица не примет; ничего не записано:\n";
        checker.faults.Print(err, "  ");
        return kFindings;
    }
    if (checker.cut.Count() > 0) {
        err << prefix << (o.dryRun ? "при записи будут обрезаны значения:\n" : "обрезаны значения:\n");
        checker.cut.Print(err, "  ");
    }
    const std::size_t rows = values.Rows();
    if (rows > static_cast<std::size_t>(table->RoomToAppend()))
        throw store::ERecordRange("в таблице \"" + o.table + "\" " + std::to_string(records) + " записей, ещё " +
                                  std::to_string(rows) + " не помещаются в счётчик записей; ничего не записано");
    if (!o.dryRun) {
        try {
            AppendAll(*table, values);
        } catch (const std::exception& e) {
            err << prefix << "добавлено записей: " << table->FRecCount() - records << " из " << rows
                << ", остальные не записаны (abonix-cli check \"" << o.table << "\" проверит таблицу)\n";
            throw;
        }
    }
    out << rows << "\n";
    return kDone;
}

}  // namespace cli
