// Abonix, the telephone directory: the application, its main window and
// the message loop, which runs until the main window is closed. The usage
// and the version are answered before anything graphical starts.
#include "args/program_args.h"
#include "ui/command_line.h"
#include "ui/program.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"

int main(int argc, char** argv) {
    const ui::CommandLine line = ui::ReadCommandLine(platform::ProgramArgs(argc, argv));
    if (line.Action != ui::CommandLine::Request::Run) return ui::ShowCommandLineAnswer(line);
    ui::PrepareApplication();
    // Qt is given no arguments: the table's name is not an option of its own.
    int qtArgc = argc > 0 ? 1 : 0;
    widgets::TApplication application(qtArgc, argv);
    ui::SetUpApplication();
    ui::TForm1 form(line.Table);
    if (form.ProgramEnded()) return 0;
    form.show();
    return application.exec();
}
