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

void PrepareApplication() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

void SetUpApplication() {
    widgets::SetApplicationTitle(QStringLiteral("Abonix_2"));
    LoadQtTranslations();
    QGuiApplication::setDesktopFileName(QStringLiteral("abonix"));
    // The classic look the window was designed in: raised buttons, sunken
    // edits, scroll bars 16 pixels wide.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    QApplication::setFont(widgets::DesignFont());
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(art::ProgramIcon(size)));
    QApplication::setWindowIcon(icon);
}

}  // namespace ui
