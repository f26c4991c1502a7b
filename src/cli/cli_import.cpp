// abonix-cli import: the rows of a CSV or TSV text table appended to a
// table, all of them or none. One pass reads, checks and writes: the rows go
// past the table's end under the change lock, which the import holds to its
// end, and only when every row is good does the table take them in. A
// refused row, a failed write or a failed read cuts the table back to what
// it was. Nothing of the file is kept but a chunk of a megabyte a core, so
// an import takes the same memory for any size of file.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/cli_support.h"
#include "cli/plural.h"
#include "cli/text_chunks.h"
#include "cli/text_read.h"
#include "file/io_error.h"
#include "store/on_threads.h"
#include "text/cp1251.h"

namespace cli {

using store::TBase;
using store::TBaseRec;

namespace {

constexpr std::size_t kListedAtMost = 20;
constexpr std::size_t kColumnsKept = kColumnCount;

struct ImportOptions {
    std::string table;
    std::string file;  // "-": standard input
    TextFormat format = TextFormat::Csv;
    bool truncate = false;
    bool dryRun = false;
};

ImportOptions ParseImportOptions(const Args& args) {
    ImportOptions o;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!args.IsOption(i)) {
            names.push_back(a);
        } else if (a == "--truncate") {
            o.truncate = true;
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--format") {
            if (++i == args.size()) throw UsageError("после --format нужен формат: csv или tsv");
            const auto format = TextFormatNamed(args[i]);
            if (!format) throw UsageError("неизвестный формат \"" + args[i] + "\": нужен csv или tsv");
            o.format = *format;
        } else {
            throw UsageError("неизвестный ключ \"" + a + "\"");
        }
    }
    if (names.size() < 2) throw UsageError(names.empty() ? "не указаны таблица и файл" : "не указан файл");
    if (names.size() > 2) throw UsageError("лишний аргумент \"" + names[2] + "\"");
    o.table = names[0];
    o.file = names[1];
    return o;
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The cause of a failed open of the C library, in words.
std::string OpenReason(int code) {
    if (code == 0) return "файл не читается";
#ifdef _WIN32
    return std::generic_category().message(code);
#else
    return platform::IoError::Reason(code);
#endif
}

// The file to import, or standard input for "-" as other tools read it.
class Input {
public:
    explicit Input(const std::string& name) : name_(name) {
        if (name == "-") {
#ifdef _WIN32
            _setmode(_fileno(stdin), _O_BINARY);  // CR LF as the file has it
#endif
            return;
        }
        std::error_code error;
        if (std::filesystem::is_directory(PathOf(name), error))
            throw OpenError("файл \"" + name + "\" не открыт: это папка, а не файл");
        errno = 0;
        file_.open(PathOf(name), std::ios::binary);
        if (!file_) throw OpenError("файл \"" + name + "\" не открыт: " + OpenReason(errno));
    }
    std::istream& Stream() { return name_ == "-" ? std::cin : file_; }
    std::string Shown() const { return name_ == "-" ? "стандартный ввод" : "файл \"" + name_ + "\""; }

private:
    std::string name_;
    std::ifstream file_;
};

// What is wrong with the rows, at most kListedAtMost of it told.
class Faults {
public:
    void Add(std::size_t rowLine, std::size_t column, const std::string& what) {
        if (rowLine != lastLine_) ++rows_;
        lastLine_ = rowLine;
        if (++count_ > kListedAtMost) return;
        std::string line = "строка " + std::to_string(rowLine);
        if (column < kColumnCount) line += std::string(", столбец «") + ColumnName(column) + "»";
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

std::string FaultText(const TextRow& row) {
    switch (row.fault) {
        case RowFault::QuoteInValue: return "кавычка внутри значения, которое не взято в кавычки";
        case RowFault::TextAfterQuote: return "после закрывающей кавычки текст до запятой";
        case RowFault::LineBreakInValue: return "перевод строки внутри значения: поле таблицы его не вмещает";
        case RowFault::NoClosingQuote: return "файл кончается внутри значения в кавычках";
        case RowFault::LongUnclosedQuote:
            return "кавычка, открытая в строке " + std::to_string(row.faultLine) +
                   ", не закрыта до конца файла: значение в кавычках длиннее " + std::to_string(kLongestValue / 1024) +
                   " КиБ";
        case RowFault::ValueTooLong:
            return "значение длиннее " + std::to_string(kLongestValue) + " байт: поле таблицы его не вмещает";
        case RowFault::None: break;
    }
    return {};
}

bool IsHeader(const TextRow& row) {
    if (row.columns != store::kFieldCount && row.columns != kColumnCount) return false;
    for (std::size_t c = 0; c < row.columns; ++c)
        if (row.cells[c] != ColumnName(c)) return false;
    return true;
}

// What a check found in one row: the faults and the values cut, each with
// its column.
struct RowNotes {
    std::vector<std::pair<std::size_t, std::string>> faults;
    std::vector<std::pair<std::size_t, std::string>> cuts;
    void Clear() {
        faults.clear();
        cuts.clear();
    }
};

class RowChecker {
public:
    RowChecker(const store::FieldLayoutEntries& layout, bool truncate) : layout_(layout), truncate_(truncate) {}

    // The row's five values in code page 866 into rec, each cut to its
    // field; false, with the faults in notes, when the row cannot go in.
    // Touches nothing but rec and notes, so that rows are checked on
    // several threads at once.
    bool Check(const TextRow& row, TBaseRec& rec, RowNotes& notes) const {
        notes.Clear();
        if (row.fault != RowFault::None) {  // where the row's cells end is not sure then
            notes.faults.emplace_back(row.faultCell, FaultText(row));
            return false;
        }
        if (row.columns != store::kFieldCount && row.columns != kColumnCount) {
            notes.faults.emplace_back(
                kColumnCount, Counted(static_cast<std::int64_t>(row.columns), "столбец", "столбца", "столбцов") +
                                  ", нужно 5 (или 6 с номером записи, который не читается)");
            return false;
        }
        for (std::size_t c = 0; c < store::kFieldCount; ++c) {
            std::string& value = rec.*store::kRecFields[store::kFileOrder[c]];
            value.clear();
            char32_t bad = 0;
            if (AppendValueToStore(value, row.cells[c], &bad))
                FitField(c, value, notes);
            else
                notes.faults.emplace_back(c, RefusedCharText(bad));
        }
        return notes.faults.empty();
    }

    // What a check found, told in the order of the rows.
    void Tell(std::size_t rowLine, const RowNotes& notes) {
        for (const auto& [column, what] : notes.faults) faults.Add(rowLine, column, what);
        for (const auto& [column, what] : notes.cuts) cut.Add(rowLine, column, what);
    }

    Faults faults;
    Faults cut;

private:
    // A value longer than its field is refused, or cut with --truncate;
    // blanks at its end that the field has no room for go silently, as the
    // field is filled with blanks anyway.
    void FitField(std::size_t c, std::string& value, RowNotes& notes) const {
        const std::size_t len = layout_[store::kFileOrder[c]].Len;
        if (value.size() <= len) return;
        const std::size_t textEnd = value.find_last_not_of(' ');
        const std::size_t textLen = textEnd == std::string::npos ? 0 : textEnd + 1;
        if (textLen > len) {
            const std::string what = Counted(static_cast<std::int64_t>(textLen), "знак", "знака", "знаков") +
                                     ", а поле вмещает " + std::to_string(len);
            if (!truncate_) {
                notes.faults.emplace_back(c, what);
                return;
            }
            notes.cuts.emplace_back(c, what + ": обрезано");
        }
        value.resize(len);
    }

    const store::FieldLayoutEntries& layout_;
    bool truncate_;
};

// Gives up what the run wrote and says whether the table is as it was.
bool Abandon(std::optional<TBase::AppendRun>& run) { return !run || run->Abandon(); }

std::string Outcome(bool restored, const std::string& table) {
    if (restored) return "ничего не добавлено, таблица осталась как была";
    return "таблицу не удалось вернуть к прежнему виду: проверьте её (abonix-cli check \"" + table + "\")";
}

// What the rows of a part of the input gave: the images of the good ones,
// in order, and each row that has something to tell.
struct PartRows {
    struct Noted {
        std::size_t row;         // counted from 0 in the part
        std::size_t goodBefore;  // good rows before it in the part
        std::size_t line;
        bool good;
        RowNotes notes;
    };
    std::size_t rows = 0;
    std::size_t good = 0;
    bool firstIsHeader = false;
    bool firstIsGood = false;
    bool ranOutInQuotes = false;
    std::string images;
    std::vector<Noted> noted;
    void Clear() {
        rows = good = 0;
        firstIsHeader = firstIsGood = ranOutInQuotes = false;
        images.clear();
        noted.clear();
    }
};

// Reads and checks rows into `part` until the reader ends or `most` rows
// are read; the images only for a table that takes them. Touches nothing
// but `part`, so that parts are read on several threads at once.
void ReadPart(TextReader& reader, const RowChecker& checker, const TBase* imagesFor, std::size_t most, PartRows& part) {
    TextRow row;
    TBaseRec rec;
    RowNotes notes;
    const std::size_t recLen = imagesFor ? imagesFor->FRecLen() : 0;
    while (part.rows < most && reader.Next(row)) {
        const bool good = checker.Check(row, rec, notes);
        if (part.rows == 0) {
            part.firstIsHeader = IsHeader(row);
            part.firstIsGood = good;
        }
        if (!notes.faults.empty() || !notes.cuts.empty())
            part.noted.push_back({part.rows, part.good, row.line, good, notes});
        ++part.rows;
        if (!good) continue;
        ++part.good;
        if (!imagesFor) continue;
        part.images.resize(part.images.size() + recLen);
        imagesFor->ImageOf(rec, part.images.data() + part.images.size() - recLen);
    }
    part.ranOutInQuotes = reader.RanOutInQuotes();
}

constexpr std::size_t kPartBytes = 1 << 20;
constexpr std::size_t kLeastPartBytes = 64 << 10;  // a shorter part costs more to start than it saves
constexpr unsigned kMostParts = 16;
constexpr std::size_t kRowsAlone = 8192;  // a part's rows when one reader reads on alone

// One pass over the rows: each is checked and, while every row so far is
// good and the count has room, added to the run (none for a dry run). A
// chunk of the input is read on every core, each thread a part of it cut
// at a line end; the parts' rows are then told and added in the file's
// order, so that the outcome is the one of a reading in order. A part
// that ends inside a quoted value may have been cut within a row: from
// its start on, one reader reads the rest of the input in order.
class RowPass {
public:
    RowPass(const TBase& table, RowChecker& checker, TextFormat format, TBase::AppendRun* run, std::int64_t room)
        : table_(table), checker_(checker), format_(format), run_(run), room_(room) {}

    void Over(std::istream& in) {
        const unsigned threads = std::min(store::ThreadsToUse(), kMostParts);
        TextChunks chunks(in, threads * kPartBytes);
        std::vector<PartRows> parts(threads);
        std::size_t line = 1;
        bool inputStart = true;
        for (std::string_view chunk = chunks.Next(); !chunk.empty(); chunk = chunks.Next()) {
            if (!chunks.Whole()) return ReadAlone(chunks.ReadFrom(0), in, line, inputStart);
            const unsigned n =
                static_cast<unsigned>(std::clamp<std::size_t>(chunk.size() / kLeastPartBytes, 1, threads));
            const std::vector<std::size_t> at = PartsAtLineEnds(chunk, n);
            std::vector<std::size_t> lines(n + 1, line);
            store::OnThreads(n, [&](unsigned t) { lines[t + 1] = LineEnds(chunk.substr(at[t], at[t + 1] - at[t])); });
            for (unsigned t = 0; t < n; ++t) lines[t + 1] += lines[t];  // where each part begins
            store::OnThreads(n, [&](unsigned t) {
                TextReader reader(chunk.substr(at[t], at[t + 1] - at[t]), format_, kColumnsKept, lines[t],
                                  inputStart && t == 0);
                parts[t].Clear();
                ReadPart(reader, checker_, run_ ? &table_ : nullptr, SIZE_MAX, parts[t]);
            });
            for (unsigned t = 0; t < n; ++t) {
                const bool lastOfInput = chunks.AtEnd() && t + 1 == n;
                if (parts[t].ranOutInQuotes && !lastOfInput)
                    return ReadAlone(chunks.ReadFrom(at[t]), in, lines[t], inputStart && t == 0);
                Take(parts[t]);
            }
            line = lines[n];
            inputStart = false;
        }
    }

    std::int64_t Rows() const { return rows_; }

private:
    void ReadAlone(std::string_view held, std::istream& in, std::size_t line, bool inputStart) {
        TextReader reader(held, in, format_, kColumnsKept, line, inputStart);
        PartRows part;
        do {
            part.Clear();
            ReadPart(reader, checker_, run_ ? &table_ : nullptr, kRowsAlone, part);
            Take(part);
        } while (part.rows > 0);
    }

    // The part's rows in order: the faults and cuts told, the good rows
    // counted and added. The input's first row is left out when it is the
    // header line.
    void Take(const PartRows& part) {
        if (part.rows == 0) return;
        const bool header = firstRowAhead_ && part.firstIsHeader;
        firstRowAhead_ = false;
        std::size_t taken = header && part.firstIsGood ? 1 : 0;  // good rows counted or left out
        for (const PartRows::Noted& noted : part.noted) {
            if (header && noted.row == 0) continue;
            TakeGood(part, taken, noted.goodBefore - taken);
            checker_.Tell(noted.line, noted.notes);
            if (noted.good) TakeGood(part, taken, 1);
        }
        TakeGood(part, taken, part.good - taken);
    }

    void TakeGood(const PartRows& part, std::size_t& taken, std::size_t n) {
        const std::int64_t toAdd = std::clamp<std::int64_t>(room_ - rows_, 0, static_cast<std::int64_t>(n));
        if (run_ && checker_.faults.Count() == 0 && toAdd > 0)
            run_->AddImages(part.images.data() + taken * table_.FRecLen(), static_cast<std::size_t>(toAdd));
        rows_ += static_cast<std::int64_t>(n);
        taken += n;
    }

    const TBase& table_;
    RowChecker& checker_;
    TextFormat format_;
    TBase::AppendRun* run_;
    std::int64_t room_;
    std::int64_t rows_ = 0;
    bool firstRowAhead_ = true;
};

}  // namespace

int CmdImport(const Args& args, std::ostream& out, std::ostream& err) {
    const ImportOptions o = ParseImportOptions(args);
    const std::string prefix = "abonix-cli import: ";
    Input input(o.file);
    OpenTable table(o.table, Access::Change);
    // From here to the end other changes of the table wait: what it holds
    // now is what the rows are added to.
    table->RequireChangeable("Импорт");
    std::optional<TBase::AppendRun> run;
    run.emplace(*table);
    const std::int64_t room = run->Room();
    if (o.dryRun) run.reset();  // a check writes nothing: others need not wait for it

    RowChecker checker(table->FieldLayout(), o.truncate);
    std::int64_t rows = 0;
    try {
        RowPass pass(*table, checker, o.format, run ? &*run : nullptr, room);
        pass.Over(input.Stream());
        rows = pass.Rows();
        if (input.Stream().bad()) throw std::runtime_error(input.Shown() + " не дочитан: ошибка чтения");
    } catch (const std::exception& e) {
        err << prefix << e.what() << "; " << Outcome(Abandon(run), o.table) << "\n";
        return kFailed;
    }

    if (checker.faults.Count() > 0) {
        const bool restored = Abandon(run);
        err << prefix << "в " << (o.file == "-" ? "стандартном вводе" : "файле \"" + o.file + "\"")
            << " строки, которые таблица не примет; ничего не записано:\n";
        checker.faults.Print(err, "  ");
        if (restored) return kFindings;
        err << prefix << Outcome(false, o.table) << "\n";
        return kFailed;
    }
    if (rows > room) {
        err << prefix << "в таблице \"" << o.table << "\" " << table->FRecCount() << " записей, ещё " << rows
            << " не помещаются в счётчик записей; " << Outcome(Abandon(run), o.table) << "\n";
        return kFailed;
    }
    if (run) {
        try {
            run->Commit();
        } catch (const std::exception& e) {
            err << prefix << e.what() << "; " << Outcome(Abandon(run), o.table) << "\n";
            return kFailed;
        }
    }
    if (checker.cut.Count() > 0) {
        err << prefix << (o.dryRun ? "при записи будут обрезаны значения:\n" : "обрезаны значения:\n");
        checker.cut.Print(err, "  ");
    }
    out << rows << "\n";
    return kDone;
}

}  // namespace cli
