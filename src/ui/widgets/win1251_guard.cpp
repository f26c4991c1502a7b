#include "ui/widgets/win1251_guard.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolTip>

#include "text/cp1251.h"
#include "ui/widgets/application.h"

namespace widgets {

QValidator::State TWin1251Validator::validate(QString& input, int&) const {
    for (const char32_t cp : input.toUcs4()) {
        if (!text::Cp1251CanHold(cp)) {
            refused_ = cp;
            return Invalid;
        }
    }
    return Acceptable;
}

void GuardWin1251(QLineEdit& line, QObject* sender, const TUnholdableEvent* handler) {
    auto* validator = new TWin1251Validator(&line);
    line.setValidator(validator);
    QObject::connect(&line, &QLineEdit::inputRejected, &line, [validator, sender, handler] {
        Guarded([&] {
            if (handler && *handler) (*handler)(sender, validator->Refused());
        });
    });
}

QString UnholdableMessage(char32_t ch) {
    const QString shown = QString::fromUcs4(&ch, 1);
    return QStringLiteral("Символ «%1» (U+%2) не вводится: в телефонной базе хранятся только буквы "
                          "и знаки кириллической кодировки Windows-1251. Поле не изменено.")
        .arg(shown, QStringLiteral("%1").arg(static_cast<unsigned>(ch), 4, 16, QLatin1Char('0')).toUpper());
}

void ShowUnholdable(QWidget& field, char32_t ch) {
    QApplication::beep();
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), UnholdableMessage(ch), &field);
}

}  // namespace widgets
