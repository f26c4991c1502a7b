#include "ui/widgets/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cmath>

namespace widgets {

namespace {
std::optional<int> fixedPpi;
}

int ScreenPixelsPerInch() {
    if (fixedPpi) return *fixedPpi;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96;
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return ppi > 0 ? ppi : 96;
}

void SetScreenPixelsPerInch(std::optional<int> ppi) { fixedPpi = ppi; }

// 8 points, rounded to whole pixels as Windows rounds a font's height:
// 11 pixels at 96 pixels per inch, 13 at 120, 16 at 144.
int DesignFontPixels(int ppi) { return (8 * ppi + 36) / 72; }

QFont DesignFont() {
    QFont font;
    // Liberation Sans has the widths of the fonts the window was designed
    // with; DejaVu Sans, wider, is on every Debian machine.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(DesignFontPixels(ScreenPixelsPerInch()));
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace widgets
