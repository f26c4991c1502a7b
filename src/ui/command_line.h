// The window program's command line: at most one table to open, and the
// options a desktop program answers without opening any window. Read
// before anything graphical starts, so that a system without a display can
// still ask for the usage or the version.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ui {

struct CommandLine {
    enum class Request { Run, Help, Version, BadUsage };
    Request Action = Request::Run;
    // The table to start on, as given (the file system's bytes); empty for
    // the registered one.
    std::string Table;
    // For a bad usage: what was wrong, in Russian.
    std::string Problem;
};

// `args` without the program's own name.
CommandLine ReadCommandLine(const std::vector<std::string>& args);

// What the program says for an action other than Request::Run, and its exit status:
// 0 for the usage and the version, 2 for a bad usage.
int AnswerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err);

// The same answer where the user sees it, with its exit status: the standard
// streams on Linux. A Windows window program has no console of its own:
// there the answer goes to standard output or error when it is redirected,
// as for a script that asks, and into a message box otherwise, as Windows'
// own window programs answer /? (mstsc, msiexec).
int ShowCommandLineAnswer(const CommandLine& line);

}  // namespace ui
