// The window program's command line as it is read, before any window.
#include <gtest/gtest.h>

#include <sstream>

#include "ui/command_line.h"

namespace {

using ui::CommandLine;

// Feeds argument lists to ReadCommandLine and checks the request, table and problem it returns,
// then passes such results to AnswerCommandLine and checks the exit status and the two streams. No
// window is needed, since the answers are written to string streams.
TEST(CommandLineTest, OneTableAndTheOptionsADesktopProgramAnswers) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Request action;
        std::string table;
    };
    // After "--" an argument is a table name even if it begins with a dash, and so is a lone "-".
    // The row with "--version" and "-x" shows that an answer already found wins over a later
    // unknown option.
    const Case cases[] = {
        {{}, CommandLine::Request::Run, ""},
        {{"book.dbf"}, CommandLine::Request::Run, "book.dbf"},
        {{"--", "-dash.dbf"}, CommandLine::Request::Run, "-dash.dbf"},
        {{"--", "--help"}, CommandLine::Request::Run, "--help"},
        {{"-"}, CommandLine::Request::Run, "-"},
        {{"--help"}, CommandLine::Request::Help, ""},
        {{"book.dbf", "-h"}, CommandLine::Request::Help, ""},
        {{"-V"}, CommandLine::Request::Version, ""},
        {{"--version", "-x"}, CommandLine::Request::Version, ""},
        {{"-x"}, CommandLine::Request::BadUsage, ""},
        {{"-platform", "offscreen"}, CommandLine::Request::BadUsage, ""},
        {{"a.dbf", "b.dbf"}, CommandLine::Request::BadUsage, ""},
        {{""}, CommandLine::Request::BadUsage, ""},
    };
    for (const auto& c : cases) {
        const CommandLine line = ui::ReadCommandLine(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(line.Action, c.action) << what;
        EXPECT_EQ(line.Table, c.table) << what;
        // Problem must be filled for bad usage and empty for every other request.
        EXPECT_EQ(line.Action == CommandLine::Request::BadUsage, !line.Problem.empty()) << what;
    }
}

TEST(CommandLineTest, AnswersGoToTheirStreamsWithTheirStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Использование: abonix [ПАРАМЕТР] [ТАБЛИЦА.dbf]\n", ""},
        {{"--version"}, 0, "abonix " ABONIX_VERSION "\n", ""},
        {{"--frobnicate"}, 2, "", "abonix: неизвестный параметр «--frobnicate»\nСправка: abonix --help\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(ui::AnswerCommandLine(ui::ReadCommandLine(c.args), out, err), c.status);
        // Compares as many bytes as are expected, so the help may go on after its first line.
        EXPECT_EQ(out.str().substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
