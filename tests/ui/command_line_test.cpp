// The window program's command line as it is read, before any window.
#include <gtest/gtest.h>

#include <sstream>

#include "ui/command_line.h"

namespace {

using ui::TCommandLine;

TEST(CommandLineTest, OneTableAndTheOptionsADesktopProgramAnswers) {
    struct Case {
        std::vector<std::string> args;
        TCommandLine::TAction action;
        std::string table;
    };
    const Case cases[] = {
        {{}, TCommandLine::caRun, ""},
        {{"book.dbf"}, TCommandLine::caRun, "book.dbf"},
        {{"--", "-dash.dbf"}, TCommandLine::caRun, "-dash.dbf"},
        {{"--", "--help"}, TCommandLine::caRun, "--help"},
        {{"-"}, TCommandLine::caRun, "-"},
        {{"--help"}, TCommandLine::caHelp, ""},
        {{"book.dbf", "-h"}, TCommandLine::caHelp, ""},
        {{"-V"}, TCommandLine::caVersion, ""},
        {{"--version", "-x"}, TCommandLine::caVersion, ""},
        {{"-x"}, TCommandLine::caBadUsage, ""},
        {{"-platform", "offscreen"}, TCommandLine::caBadUsage, ""},
        {{"a.dbf", "b.dbf"}, TCommandLine::caBadUsage, ""},
        {{""}, TCommandLine::caBadUsage, ""},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ui::ReadCommandLine(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(line.Action, c.action) << what;
        EXPECT_EQ(line.Table, c.table) << what;
        EXPECT_EQ(line.Action == TCommandLine::caBadUsage, !line.Problem.empty()) << what;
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
        EXPECT_EQ(out.str().substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

}  // namespace
