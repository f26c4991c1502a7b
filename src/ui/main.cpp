// Abonix, the telephone directory: the application, its main window and
// the message loop, which runs until the main window is closed.
#include "ui/program.h"
#include "ui/telspr.h"
#include "ui/widgets/application.h"

int main(int argc, char** argv) {
    ui::PrepareApplication();
    widgets::TApplication application(argc, argv);
    ui::SetUpApplication();
    ui::TForm1 form;
    if (form.ProgramEnded()) return 0;
    form.show();
    return application.exec();
}
