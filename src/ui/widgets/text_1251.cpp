/*
 * Turns each 1251 byte into one UTF-16 unit, and each code point into one byte or a question mark.
 */
#include "ui/widgets/text_1251.h"

#include <QList>

#include "text/cp1251.h"

namespace widgets {

QString FromWin(std::string_view win1251) {
    QString out;
    out.resize(static_cast<qsizetype>(win1251.size()));
    QChar* dst = out.data();
    for (const char b : win1251) {
        *dst++ = QChar(static_cast<char16_t>(text::Cp1251ToUnicode(static_cast<unsigned char>(b))));
    }
    return out;
}

std::string ToWin(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Read by code point, so that a surrogate pair becomes one '?' and not two.
    for (const char32_t cp : text.toUcs4()) {
        const auto b = text::UnicodeToCp1251(cp);
        out += b ? static_cast<char>(*b) : '?';
    }
    return out;
}

bool WinCanHold(const QString& text) {
    for (const char32_t cp : text.toUcs4()) {
        if (!text::Cp1251CanHold(cp)) return false;
    }
    return true;
}

}  // namespace widgets
