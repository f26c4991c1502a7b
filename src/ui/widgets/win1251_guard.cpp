#include "ui/widgets/win1251_guard.h"

#include <QLineEdit>

#include <algorithm>

#include "text/cp866_text.h"
#include "ui/widgets/application.h"
#include "ui/widgets/field_note.h"

namespace widgets {

namespace {

// Setting the text clears the line's undo history, and every edit of the
// user's adds to it: so a check with undo at hand is one of an edit.
bool UserEdit(const QObject* parent) {
    const auto* line = qobject_cast<const QLineEdit*>(parent);
    return line && line->isUndoAvailable();
}

}  // namespace

// An edit may keep characters the line held before (a value another
// program stored, shown as it is), but brings no new one.
QValidator::State Win1251Validator::validate(QString& input, int&) const {
    if (!UserEdit(parent())) return Acceptable;
    QList<char32_t> held;
    for (const char32_t cp : input.toUcs4()) {
        if (!text::TableCanHold(cp)) held.push_back(cp);
    }
    if (held.isEmpty()) return Acceptable;
    const auto before = before_.toUcs4();
    for (const char32_t cp : held) {
        if (std::count(held.begin(), held.end(), cp) > std::count(before.begin(), before.end(), cp)) {
            refused_ = cp;
            return Invalid;
        }
    }
    return Acceptable;
}

void GuardWin1251(QLineEdit& line, QObject* sender, const UnholdableEvent* handler) {
    auto* validator = new Win1251Validator(&line);
    validator->Remember(line.text());
    line.setValidator(validator);
    // An accepted change ends what the note said about the last refusal.
    QObject::connect(&line, &QLineEdit::textChanged, validator, [validator, &line](const QString& text) {
        validator->Remember(text);
        HideFieldNote(line);
    });
    QObject::connect(&line, &QLineEdit::inputRejected, &line, [validator, sender, handler] {
        Guarded([&] {
            if (handler && *handler) (*handler)(sender, validator->Refused());
        });
    });
}

QString UnholdableMessage(char32_t ch) {
    const QString code = QStringLiteral("U+%1").arg(static_cast<unsigned>(ch), 4, 16, QLatin1Char('0')).toUpper();
    const QString what = text::IsControl(ch) ? QStringLiteral("Управляющий символ %1").arg(code)
                                             : QStringLiteral("Символ «%1» (%2)").arg(QString::fromUcs4(&ch, 1), code);
    return what + QStringLiteral(
                      " не вводится: в телефонной базе хранятся только русские и латинские буквы, "
                      "цифры и знаки ASCII. Поле не изменено.");
}

void ShowUnholdable(QWidget& field, char32_t ch) { ShowFieldNote(field, UnholdableMessage(ch), true); }

}  // namespace widgets
