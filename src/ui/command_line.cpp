/*
 * Reads the arguments into a CommandLine and turns every request except Run into text and an exit
 * status. Reading stops at the first argument that asks for help or the version or is wrong, so
 * the order of arguments decides the answer.
 */
#include "ui/command_line.h"

namespace ui {

namespace {

constexpr int kDone = 0;
constexpr int kBadUsage = 2;

const char* const kUsage =
    "Использование: abonix [ПАРАМЕТР] [ТАБЛИЦА.dbf]\n"
    "Abonix - телефонный справочник: поиск, сортировка и правка записей телефонной базы\n"
    "(таблица dBase III с текстом в кодовой странице 866).\n"
    "\n"
    "  ТАБЛИЦА.dbf    начать работу с этой таблицей, как после выбора её командой\n"
    "                 «Файл базы»: таблица регистрируется, если зарегистрирована другая\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -V, --version  показать версию программы и выйти\n"
    "  --             дальше только имя таблицы, даже если оно начинается с «-»\n"
    "\n"
    "Без таблицы программа открывает зарегистрированную, а при первом запуске\n"
    "предлагает её выбрать. Для работы из командной строки есть abonix-cli.\n";

// Starts from a fresh CommandLine, so a table name read earlier is dropped from the result.
CommandLine Only(CommandLine::Request action, std::string problem = {}) {
    CommandLine line;
    line.Action = action;
    line.Problem = std::move(problem);
    return line;
}

CommandLine Bad(std::string problem) { return Only(CommandLine::Request::BadUsage, std::move(problem)); }

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // Only the first "--" is a separator; a second one is taken as the table's name.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (arg == "-h" || arg == "--help")) return Only(CommandLine::Request::Help);
        if (!optionsEnded && (arg == "-V" || arg == "--version")) return Only(CommandLine::Request::Version);
        // A lone "-" has size 1 and so counts as a table name.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') return Bad("неизвестный параметр «" + arg + "»");
        // An empty Table means that none was given, so an empty argument must be refused before it
        // is stored.
        if (arg.empty()) return Bad("пустое имя таблицы");
        if (!line.Table.empty()) return Bad("можно назвать только одну таблицу, а названа ещё и «" + arg + "»");
        line.Table = arg;
    }
    return line;
}

int AnswerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err) {
    switch (line.Action) {
        case CommandLine::Request::Help: out << kUsage; return kDone;
        case CommandLine::Request::Version: out << "abonix " << ABONIX_VERSION << "\n"; return kDone;
        case CommandLine::Request::BadUsage:
        // Run has no answer of its own and would be reported as bad usage with an empty problem,
        // so callers must handle it first.
        case CommandLine::Request::Run: break;
    }
    // Only bad usage writes to err; the Windows version relies on out staying empty here to choose
    // its stream.
    err << "abonix: " << line.Problem << "\nСправка: abonix --help\n";
    return kBadUsage;
}

}  // namespace ui
