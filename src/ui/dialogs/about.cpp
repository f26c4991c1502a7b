/*
 * Builds the About window from fixed coordinates and from texts set at compile time. The
 * constructor creates the controls and publishes the window in Form2, and the destructor withdraws
 * it. OK accepts the dialog, while Esc and the window system's close requests are swallowed.
 * CentreOnScreen is a separate step that uses the window's size at the time of the call.
 */
#include "ui/dialogs/about.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

#include "ui/art/handset.h"

namespace dialogs {

using namespace widgets;

// Does not own the window; TForm2's constructor and destructor maintain it.
TForm2* Form2 = nullptr;

namespace {

// The day this file was compiled, which is the day the program was built.
QDate BuildDate() { return QDate::fromString(QStringLiteral(__DATE__).simplified(), QStringLiteral("MMM d yyyy")); }

TLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& place, Qt::Alignment align) {
    auto* label = new TLabel(parent, QString::fromUtf8(name), caption, false);
    label->setGeometry(place);
    // Callers pass only the horizontal alignment.
    label->setAlignment(align | Qt::AlignTop);
    return label;
}

}  // namespace

QString AuthorText() { return QStringLiteral("Команда Abonix"); }

// __DATE__ pads a one-digit day with an extra space; BuildDate collapses it so that the pattern
// matches.
QString VersionText() {
    return QStringLiteral("Версия ") + QStringLiteral(ABONIX_VERSION) + QStringLiteral(" от ") +
           BuildDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString YearText() { return QString::number(BuildDate().year()) + QStringLiteral(" г."); }

// CustomizeWindowHint turns off the default title bar buttons, leaving just the title.
TForm2::TForm2(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Об авторе"));
    setFixedSize(kClientWidth, kClientHeight);
    setSizeGripEnabled(false);

    const QImage handset = art::HandsetTile();
    // Created first because Qt stacks later siblings on top: the frame must lie beneath the
    // pictures and labels it surrounds.
    Bevel1 = new TBevel(this, QStringLiteral("Bevel1"), TBevel::TBevelShape::bsBox, TBevelCut::bvLowered);
    Bevel1->setGeometry(8, 8, 297, 153);
    Image1 = new TImage(this, QStringLiteral("Image1"));
    Image1->setGeometry(264, 16, 33, 33);
    Image1->SetPicture(handset);
    Label1 =
        Label(this, "Label1", QStringLiteral("Abonix v2.0 - Телефонный справочник"), {24, 32, 230, 16}, Qt::AlignLeft);
    Label2 = Label(this, "Label2", AuthorText(), {52, 64, 198, 16}, Qt::AlignLeft);
    Label4 = Label(this, "Label4", VersionText(), {76, 96, 197, 16}, Qt::AlignRight);
    Label3 = Label(this, "Label3", YearText(), {153, 128, 136, 16}, Qt::AlignRight);
    Image2 = new TImage(this, QStringLiteral("Image2"));
    Image2->setGeometry(16, 120, 32, 32);
    Image2->SetPicture(handset);
    OKBtn = new TButton(this, QStringLiteral("OKBtn"), QStringLiteral("OK"));
    // Centred: (313 - 75) / 2 = 119.
    OKBtn->setGeometry(119, 180, 75, 25);
    OKBtn->setDefault(true);
    OKBtn->OnClick = [this](QObject*) { accept(); };
    OKBtn->setFocus();
    Form2 = this;
}

TForm2::~TForm2() {
    // If a newer window has taken over Form2, destroying the older one must not clear it.
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::CentreOnScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // Includes the title bar and borders, so the window is centred as a whole.
    const QSize outer = frameGeometry().size();
    // A window 100 pixels taller than the screen would start at -50; max keeps its title bar in
    // view.
    move(area.left() + std::max(0, (area.width() - outer.width()) / 2),
         area.top() + std::max(0, (area.height() - outer.height()) / 2));
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the dialog on Esc. Other keys go on to it, which lets Enter press the
    // default button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Spontaneous events come from the window system; a close() call made by the program is not
    // spontaneous and still works.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace dialogs
