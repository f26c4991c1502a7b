/*
 * Runs one call of the program: Run looks the first argument up in a table of commands, gives that
 * command the remaining arguments, and turns an exception it throws into a message on err and an
 * exit status. The other functions serve the commands: they turn UTF-8 values into the table's
 * bytes, read record numbers, lay a record out as a line, and open a table or say why it would not
 * open. Run and the opening code share one pointer, set only while a command runs, through which a
 * wait for a table is told under that command's name. It holds one notice, so the code counts on
 * one Run at a time.
 */
#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/cli_help.h"
#include "cli/cli_support.h"
#include "cli/wait_notice.h"
#include "file/file.h"
#include "file/io_error.h"
#include "text/cp1251.h"
#include "text/cp866_text.h"
#include "text/dos_win.h"
#include "text/utf8.h"

namespace cli {

using store::TBaseRec;

namespace {

// A row sets exactly one of run and runWithMessages. Run tests run first, so a command that also
// needs err must leave run null.
struct Command {
    const char* name;
    int (*run)(const Args&, std::ostream&);
    const char* usage;
    const char* help;
    // The default lets a row that sets run end after its help text.
    int (*runWithMessages)(const Args&, std::ostream&, std::ostream&) = nullptr;
};

// The one list of the commands: the dispatcher, --help and the bash
// completion's test all read it.
const Command kCommands[] = {
    {"info", CmdInfo, "info ТАБЛИЦА",
     "Заголовок таблицы: число записей, длины заголовка и записи, пять полей, размер файла, метка конца."},
    {"find", CmdFind,
     "find ТАБЛИЦА [--tel S] [--fio S] [--ul S] [--dom S] [--kv S] [--ext] [--sort tel|fio|adr] [--desc] [--count]",
     "Поиск: каждое условие - начало своего поля; с --ext знак ? в телефоне означает любой знак.\n"
     "Выводит номер записи, телефон, ФИО, улицу, дом и квартиру через табуляцию;\n"
     "--sort упорядочивает найденное (--desc - по убыванию), --count выводит только число найденных."},
    {"get", CmdGet, "get ТАБЛИЦА N", "Выводит запись номер N."},
    {"append", nullptr, "append ТАБЛИЦА ТЕЛ ФИО УЛИЦА ДОМ КВ [--truncate]",
     "Добавляет запись в конец таблицы и выводит её номер. Значения - из знаков ASCII и русских букв\n"
     "(другие знаки таблица хранила бы как иные буквы), без управляющих знаков, и не длиннее своего поля\n"
     "(пробелы в конце не считаются); иначе ничего не записывается, код 2. --truncate обрезает длинные\n"
     "значения по полю и называет их.",
     CmdAppend},
    {"update", nullptr, "update ТАБЛИЦА N ТЕЛ ФИО УЛИЦА ДОМ КВ [--truncate] [--expect ТЕЛ ФИО УЛИЦА ДОМ КВ]",
     "Записывает новые значения в запись номер N.\n"
     "С --expect - только если запись N всё ещё хранит эти пять значений (как их вывели find или get;\n"
     "пробелы в конце не важны); иначе ничего не записывает, называет несовпавшие поля с тем, что в них,\n"
     "и выходит с кодом 5. Новые значения - как у append: значение длиннее своего поля не записывается\n"
     "(код 2), а с --truncate обрезается по полю.",
     CmdUpdate},
    {"delete", CmdDelete, "delete ТАБЛИЦА N [--expect ТЕЛ ФИО УЛИЦА ДОМ КВ]",
     "Удаляет запись номер N (на её место встаёт последняя запись) и выводит новое число записей.\n"
     "С --expect - только если запись N всё ещё хранит эти пять значений; иначе ничего не удаляет,\n"
     "называет несовпавшие поля с тем, что в них, и выходит с кодом 5."},
    {"export", nullptr,
     "export ТАБЛИЦА [--tel S] [--fio S] [--ul S] [--dom S] [--kv S] [--ext] [--sort tel|fio|adr] [--desc] "
     "[--format csv|tsv] [--trim]",
     "Выводит найденные записи (без условий - все) текстовой таблицей в UTF-8: CSV по RFC 4180\n"
     "(запятые, кавычки вокруг значений с запятой, кавычкой или переводом строки, строки кончаются CR LF)\n"
     "или TSV (--format tsv: табуляции, строки кончаются LF). Первая строка - названия столбцов:\n"
     "Телефон, Фамилия, Улица, Дом, Кв, Запись (номер записи в таблице). Условия, --ext, --sort и --desc -\n"
     "как у find. Значения выводятся во всю ширину поля, с пробелами в конце; --trim их отбрасывает.\n"
     "Значение с табуляцией или переводом строки TSV не передаёт: тогда ничего не выводится, код 1.",
     CmdExport},
    {"import", nullptr, "import ТАБЛИЦА ФАЙЛ|- [--format csv|tsv] [--truncate] [--dry-run]",
     "Добавляет в конец таблицы строки файла CSV (или TSV с --format tsv) в UTF-8, с - стандартного ввода:\n"
     "все строки или ни одной. Столбцы - как у export: телефон, фамилия, улица, дом, квартира и, по желанию,\n"
     "номер записи, который не читается. Строка названий столбцов, если она первая, пропускается; пустые\n"
     "строки тоже. Проверяется каждая строка: число столбцов, кавычки, знаки, которых таблица не хранит\n"
     "(в ней только знаки ASCII и русские буквы) и управляющие знаки, значения длиннее своего поля\n"
     "(пробелы в конце не считаются). Если хоть одна строка не годится, ничего не записывается, а строки\n"
     "файла и столбцы с ошибками перечисляются (не больше 20 и число остальных), код 1. Пока идёт import,\n"
     "другие изменения таблицы ждут; если запись не удалась (нет места, предел размера файла), таблица\n"
     "возвращается к прежнему виду, код 4. --truncate обрезает длинные значения по полю и перечисляет их;\n"
     "--dry-run только проверяет. Выводит число добавленных (с --dry-run - годных) строк.\n"
     "Таблицу, в заголовке которой не то число записей, import не трогает: сначала check --repair.",
     CmdImport},
    {"check", nullptr, "check ТАБЛИЦА [--repair]",
     "Проверяет таблицу и выводит по замечанию на строку со смещением в байтах: число записей в\n"
     "заголовке не равно числу целых записей в файле, нет метки конца 0x1A, байты после неё,\n"
     "обрезанная последняя запись, записи, помеченные удалёнными другой программой, длины полей,\n"
     "которые не складываются в длину записи, байт кодовой страницы (29) не для 866 (0 - кодовая\n"
     "страница не указана, как сохраняет LibreOffice: только примечание), байты полей не из русских\n"
     "букв 866 и знаков ASCII. Код 0 - таблица в порядке, 1 - есть замечания.\n"
     "--repair сначала копирует таблицу в ТАБЛИЦА.bak (если такой файл есть, ничего не делает),\n"
     "затем ставит в заголовок число целых записей, ставит метку конца и отрезает то, что за ней;\n"
     "кодовую страницу, которая не указана, записывает как 866 (0x26).\n"
     "Ни записи, ни пометки удаления --repair не трогает. После исправления проверяет снова.",
     CmdCheck},
};

// The command under way in Run, for the tables it opens to tell of a wait.
WaitNotice* runNotice = nullptr;

// Keeps runNotice pointing at notice_ for one command. The destructor clears the pointer when the
// command throws too, so it never outlives the notice. A copy would clear it while the original
// was still in use, hence no copying.
class RunNotice {
public:
    RunNotice(std::ostream& err, const char* command) : notice_(err, std::string("abonix-cli ") + command + ": ") {
        runNotice = &notice_;
    }
    ~RunNotice() { runNotice = nullptr; }
    RunNotice(const RunNotice&) = delete;
    RunNotice& operator=(const RunNotice&) = delete;

private:
    WaitNotice notice_;
};

// The exit codes are spelled out by hand here, so a change to ExitStatus needs one here as well;
// 141 has no name in that enum.
void PrintUsage(std::ostream& out) {
    out << "Использование: abonix-cli КОМАНДА ...\n\nКоманды:\n";
    for (const Command& c : kCommands) out << "  abonix-cli " << c.usage << "\n";
    out << "\nabonix-cli КОМАНДА --help - подробнее о команде.\n"
           "abonix-cli --version (-V) - версия программы.\n"
           "-- кончает ключи: всё после него - аргументы, даже если начинается с - (check -- -file.dbf).\n"
           "Пока таблицу меняет (или, для изменений, читает) другая программа, команда ждёт её;\n"
           "ждёт дольше секунды - говорит об этом в стандартный поток ошибок.\n"
           "Коды выхода: 0 - сделано, 1 - check нашла замечания, import или export отказали из-за строк\n"
           "(ничего не записано), 2 - неверный вызов, текст, которого таблица не хранит, или значение\n"
           "длиннее своего поля (без --truncate),\n"
           "3 - таблица или файл не открываются или заголовок таблицы не даёт её менять, 4 - ошибка\n"
           "ввода-вывода, нет записи с таким номером или файл таблицы заменён, 5 - запись уже не хранит\n"
           "значений, данных с --expect,\n"
           "141 - вывод шёл в канал, который закрыли (abonix-cli find ... | head): программа молча завершилась.\n";
}

// Run asks this before the command sees its arguments, so --help wins even where the rest of the
// call is wrong.
bool WantsHelp(const Args& args) {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args.IsOption(i) && (args[i] == "--help" || args[i] == "-h")) return true;
    return false;
}

// Leaves out the command's name and the first "--", whose place is kept in operandsFrom as an
// index into the result. From {"check", "--", "-file.dbf"} come {"-file.dbf"} and operandsFrom 0.
Args CommandArgs(const std::vector<std::string>& args) {
    Args rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The largest size_t stands for "no -- seen yet", so a second "--" fails this test and
        // stays as an ordinary argument.
        if (args[i] == "--" && rest.operandsFrom == static_cast<std::size_t>(-1))
            rest.operandsFrom = rest.size();
        else
            rest.push_back(args[i]);
    }
    return rest;
}

// What the table takes, told of every character it refuses: a code page's
// number would name more than it holds, as 1251 has « and 866 has ░.
constexpr const char* kNotHeldText = "не входит в ASCII и русский алфавит: таблица хранит только их";

// At least four hex digits, so « gives U+00AB. The longest result, "U+" with eight digits and the
// final zero, takes 11 of the 16 bytes.
std::string CodeText(char32_t cp) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    return code;
}

// Utf8ToCp1251 names broken UTF-8 U+FFFD, which the text may also hold as itself.
bool BrokenUtf8(const std::string& utf8, char32_t bad) {
    // EF BF BD is U+FFFD written in UTF-8. If the text lacks these bytes, the reported U+FFFD can
    // only stand for a broken sequence; if it has them, the character itself is blamed.
    return bad == 0xFFFD && utf8.find("\xEF\xBF\xBD") == std::string::npos;
}

}  // namespace

// Converts in two steps, UTF-8 to 1251 and then to the DOS bytes of the table; only the first can
// refuse. The message says that nothing was written, so a caller has to convert every value before
// its first write.
std::string ToStore(const std::string& utf8, const std::string& what) {
    char32_t bad = 0;
    const auto win = text::Utf8ToCp1251(utf8, &bad);
    if (!win) {
        // A broken sequence is passed on as kBadUtf8, or the message would name a U+FFFD that the
        // user never typed.
        throw UsageError(what + ": " + RefusedCharText(BrokenUtf8(utf8, bad) ? text::kBadUtf8 : bad) +
                         "; ничего не записано");
    }
    return WinToDos(*win);
}

// Here bad goes into the message as it comes, without the U+FFFD test of ToStore. What dos holds
// at a refusal is dropped with the throw. As with ToStore, conversion has to come before writing.
std::string ValueToStore(const std::string& utf8, const std::string& what) {
    std::string dos;
    char32_t bad = 0;
    if (!AppendValueToStore(dos, utf8, &bad))
        throw UsageError(what + ": " + RefusedCharText(bad) + "; ничего не записано");
    return dos;
}

std::string RefusedCharText(char32_t bad) {
    // kBadUtf8 marks a failure and is no character, so it has to be sorted out before the tests
    // that treat bad as one.
    if (bad == text::kBadUtf8) return "текст не в UTF-8";
    if (text::IsControl(bad)) {
        // The name may be null; the code then stands alone.
        const char* name = text::ControlName(bad);
        return "управляющий знак " + CodeText(bad) + (name ? std::string(" (") + name + ")" : std::string()) +
               " в таблицу не записывается";
    }
    // U+0080 to U+009F are control codes with no visible shape, so one that gets this far is told
    // by its code alone. For U+2591 the text begins: знак "░" (U+2591).
    const bool printable = !(bad >= 0x80 && bad < 0xA0);
    // Built by appending: GCC 12 warns (-Wrestrict) about inserting into a temporary.
    std::string out = "знак ";
    if (printable) {
        out += '"';
        out += text::CodePointToUtf8(bad);
        out += "\" ";
    }
    out += '(';
    out += CodeText(bad);
    out += ") ";
    out += kNotHeldText;
    return out;
}

// The whole text must be a number: "12x" stops the parse before its end and is a usage error, as
// are "+5" and a leading blank, which from_chars does not take. Zero and negative numbers pass;
// whether the table has such a record is left to the caller.
std::int32_t ParseRecNo(const std::string& text, const std::string& table) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || end != text.data() + text.size() || ec == std::errc::invalid_argument)
        throw UsageError("номер записи \"" + text + "\" - не число");
    // When the number overflows long long, from_chars leaves n at 0, which looks in range, so ec
    // has to be tested as well. 99999999999 fits long long but not 32 bits, and would become
    // another record's number in the cast below. Run ends this case with kFailed, not kBadUsage.
    if (ec == std::errc::result_out_of_range || n < INT32_MIN || n > INT32_MAX)
        throw store::ERecordRange("записи номер " + text + " нет в таблице \"" + table + "\"");
    return static_cast<std::int32_t>(n);
}

// Writes the number, then a tab and the value for each field in file order, then a line feed.
// Values are filled with blanks up to widths[f], counted in the table's bytes and not in UTF-8: 3
// bytes in a width of 5 get two blanks. A width of 0 adds none.
void AppendRecLine(const std::array<std::string_view, store::kFieldCount>& fields, const FieldWidths& widths,
                   std::int32_t recNo, RowBlock& line) {
    // An upper bound, since nothing below checks for room as it writes. It counts the number with
    // the line feed, then for each field a tab, the longest UTF-8 its bytes can give, and its full
    // width as though all of it were blanks.
    std::size_t longest = kRecNoDigits + 1;
    for (const store::FieldIndex f : store::kFileOrder)
        longest += 1 + fields[f].size() * kUtf8PerStoreByte + std::max<std::size_t>(widths[f], fields[f].size());
    const Utf8OfStoreBytes& utf8 = DosByteToUtf8();
    char* at = line.Room(longest + kPutSlack);
    // The error code of to_chars is not looked at, so kRecNoDigits must cover the longest number
    // passed here.
    at = std::to_chars(at, at + kRecNoDigits, recNo).ptr;
    for (const store::FieldIndex f : store::kFileOrder) {
        *at++ = '\t';
        at = PutFromStore(at, fields[f], utf8);
        if (fields[f].size() < widths[f]) at = std::fill_n(at, widths[f] - fields[f].size(), ' ');
    }
    *at++ = '\n';
    // Room was asked for the upper bound, so the block has to be told where the line really ended.
    line.Wrote(at);
}

// Indexed by FieldIndex, the way AppendRecLine reads widths, and not by the order of columns in
// the file.
FieldWidths FoundFieldWidths(const store::TBase& table) {
    FieldWidths widths{};
    for (std::size_t f = 0; f < widths.size(); ++f) widths[f] = table.FoundFieldLen(static_cast<store::FieldIndex>(f));
    return widths;
}

// The widths come from the table's field layout here, not from FoundFieldLen; the indexing is the
// same.
FieldWidths TableFieldWidths(const store::TBase& table) {
    FieldWidths widths{};
    for (std::size_t f = 0; f < widths.size(); ++f) widths[f] = table.FieldLayout()[f].Len;
    return widths;
}

// The views point into rec's own strings, so nothing is copied before the line is built.
void PrintRec(std::ostream& out, const TBaseRec& rec) {
    std::array<std::string_view, store::kFieldCount> fields;
    for (std::size_t f = 0; f < store::kFieldCount; ++f) fields[f] = rec.*store::kRecFields[f];
    RowBlock line;
    AppendRecLine(fields, FieldWidths{}, rec.RecNo, line);  // a record's fields are whole: no blanks to add
    out.write(line.Bytes().data(), static_cast<std::streamsize>(line.Bytes().size()));
}

namespace {

// The first two statuses have nothing to do with the file on disk and are answered here. For
// others the file is tried again; if it opens, the store must have refused its contents, and the
// text about the header is used.
std::string OpenFailure(const std::string& path, std::uint8_t status, Access access) {
    if (status == store::stNoFileName) return "не задано имя файла";
    if (status == store::stAlreadyOpen) return "таблица уже открыта";
    return WhyNotOpened(path, "заголовок файла не похож на таблицу из пяти полей", access);
}

}  // namespace

// The store only says that no file goes by the name, or that it did not
// open: the system tells why, as it opens the file the same way.
std::string WhyNotOpened(const std::string& path, const std::string& otherwise, Access access) {
    platform::File probe;
    const int code = access == Access::Read ? probe.OpenToRead(path) : probe.Open(path);
    // The file opens now, so the system has no reason to give and the caller's own explanation
    // stands.
    if (code == 0) {
        probe.Close();
        return otherwise;
    }
    // Refused for a change but readable: the user is told that the file is read-only for them. The
    // reason still comes from the first code, as the second open succeeded.
    if (access == Access::Change && probe.OpenToRead(path) == 0) {
        probe.Close();
        return "файл можно только читать (" + platform::IoError::Reason(code) + "), а команда меняет таблицу; " +
               "ничего не записано";
    }
    return platform::IoError::Reason(code);
}

// Null when no command is under way. The notice belongs to the RunNotice in Run, so whoever takes
// the pointer must be done with it before the command returns. It names one table at a time, the
// last one asked for.
store::LockWaitWatch* WaitNoticeFor(const std::string& table) {
    if (runNotice) runNotice->SetTable(table);
    return runNotice;
}

// The name and the watch are set before the open, so that a wait during the open can be told too.
// After a throw here the destructor does not run, so an OpenTable that exists has been opened.
OpenTable::OpenTable(const std::string& path, Access access) {
    base_.SetFileName(path);
    base_.SetLockWaitWatch(WaitNoticeFor(path));
    const std::uint8_t status = access == Access::Read ? base_.OpenToRead() : base_.Open();
    if (status != store::stDone)
        throw OpenError("таблица \"" + path + "\" не открыта: " + OpenFailure(path, status, access));
}

// Also runs when a command throws, and before Run's notice is gone, so the table does not outlast
// the watch it was given.
OpenTable::~OpenTable() { base_.Close(); }

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintUsage(err);
        return kBadUsage;
    }
    // Tested before the table of commands, so a command named "help" could not be reached. Usage
    // that was asked for goes to out with kDone; after a wrong call it goes to err with kBadUsage.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(out);
        return kDone;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        out << "abonix-cli " << kVersion << "\n";
        return kDone;
    }
    for (const Command& c : kCommands) {
        if (args[0] != c.name) continue;
        const Args rest = CommandArgs(args);
        if (WantsHelp(rest)) {
            out << "Использование: abonix-cli " << c.usage << "\n" << c.help << "\n";
            return kDone;
        }
        // The notice is made inside the try, so it is already gone when a handler runs. Handlers
        // are tried from the top: std::exception, the widest, has to stay last, or it would take
        // cases that have a status of their own.
        try {
            const RunNotice notice(err, c.name);
            return c.run ? c.run(rest, out) : c.runWithMessages(rest, out, err);
        } catch (const UsageError& e) {
            // The one handler that repeats the usage line, as only here is the call itself at
            // fault.
            err << "abonix-cli " << c.name << ": " << e.what() << "\nИспользование: abonix-cli " << c.usage << "\n";
            return kBadUsage;
        } catch (const OpenError& e) {
            err << "abonix-cli " << c.name << ": " << e.what() << "\n";
            return kCannotOpen;
        } catch (const store::ETableHeader& e) {
            // The file did open, but its header keeps it from being changed; a script gets the
            // same status as for a table that does not open.
            err << "abonix-cli " << c.name << ": " << e.what() << "\n";
            return kCannotOpen;
        } catch (const store::ETableReadOnly& e) {
            err << "abonix-cli " << c.name << ": " << e.what() << "\n";
            return kCannotOpen;
        } catch (const store::EStaleRecord& e) {
            err << "abonix-cli " << c.name << ": " << e.what() << "\n";
            return kStale;
        } catch (const store::ERecordRange& e) {
            err << "abonix-cli " << c.name << ": " << e.what() << "\n";
            return kFailed;
        } catch (const platform::IoError& e) {
            err << "abonix-cli " << c.name << ": " << e.what() << "\n";
            return kFailed;
        } catch (const std::exception& e) {
            // An exception of no special kind may not say which table it concerns, so the first
            // argument, by the usage lines the table, is put before it. It may be missing, hence
            // the test.
            err << "abonix-cli " << c.name << ": " << (rest.empty() ? std::string() : rest[0] + ": ") << e.what()
                << "\n";
            return kFailed;
        }
    }
    // Reached only when no name matched, since a matching command leaves the loop by a return or a
    // throw.
    err << "abonix-cli: неизвестная команда \"" << args[0] << "\"\n\n";
    PrintUsage(err);
    return kBadUsage;
}

}  // namespace cli
