#include "ui/program.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include "ui/art/sort_images.h"
#include "ui/qt_translations.h"
#include "ui/widgets/application.h"
#include "ui/widgets/screen.h"

namespace ui {

namespace {

// Raised buttons, sunken edits, scroll bars 16 pixels wide.
void UseClassicLook() {
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
}

}  // namespace

void PrepareApplication() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

void SetUpApplication() {
    widgets::SetApplicationTitle(QStringLiteral("Abonix_2"));
    LoadQtTranslations();
    QGuiApplication::setDesktopFileName(QStringLiteral("abonix"));
    // On Windows the system's own look, the windowsvista style Qt chooses
    // there; elsewhere the look the window was designed in.
    if (QGuiApplication::platformName() != QLatin1String("windows")) UseClassicLook();
    QApplication::setFont(widgets::DesignFont());
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(art::ProgramIcon(size)));
    QApplication::setWindowIcon(icon);
}

}  // namespace ui
