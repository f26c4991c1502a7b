/*
 * Answers on the process's own standard output and error streams.
 */
#include <iostream>

#include "ui/command_line.h"

namespace ui {

int ShowCommandLineAnswer(const CommandLine& line) { return AnswerCommandLine(line, std::cout, std::cerr); }

}  // namespace ui
