// The About window: the program's name and version, who made it, and the
// handset picture twice, in a sunken frame above an OK button. It is built
// anew for each opening, owned by the main window, shown modally and freed
// when it closes. It has no close box and no Cancel: only OK (or Enter)
// closes it.
#pragma once

#include <QDialog>

#include "ui/widgets/controls.h"
#include "ui/widgets/frames.h"

class QCloseEvent;
class QKeyEvent;

namespace dialogs {

class TForm2 : public QDialog {
public:
    // Sizes as designed for 96 pixels per inch; the opener scales them.
    static constexpr int kClientWidth = 313;
    static constexpr int kClientHeight = 214;

    explicit TForm2(QWidget* owner);
    ~TForm2() override;

    // Puts the window in the middle of the screen its owner is on, never
    // above or left of the screen's corner.
    void CentreOnScreen();

    // The eight controls, in the order in which they are created.
    widgets::TBevel* Bevel1;
    widgets::TImage* Image1;
    widgets::TLabel* Label1;
    widgets::TLabel* Label2;
    widgets::TLabel* Label4;
    widgets::TLabel* Label3;
    widgets::TImage* Image2;
    widgets::TButton* OKBtn;

protected:
    // Esc closes nothing: there is no Cancel.
    void keyPressEvent(QKeyEvent* event) override;
    // Nor does the window system's close request (its close box, Alt+F4),
    // where a window manager draws that box all the same.
    void closeEvent(QCloseEvent* event) override;
};

// The About window while it exists, or null.
extern TForm2* Form2;

// The texts of the author lines: the team, the version with the day the
// program was built, and the year it was built.
QString AuthorText();
QString VersionText();
QString YearText();

}  // namespace dialogs
