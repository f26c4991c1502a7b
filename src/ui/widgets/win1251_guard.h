// Keeps an edit line to text the phone-book table can hold as itself:
// ASCII without control characters, and the Russian letters (code page 866
// shares nothing else with 1251, so any other character would be stored as
// another one). Whatever the user types, pastes or drops that brings another
// character is refused as a whole, the line stays as it was, and the line's
// handler is told which character it was. Text the program sets itself is
// not checked, and a character it set stays while the user edits around it.
#pragma once

#include <QString>
#include <QValidator>

#include "ui/widgets/typing.h"

class QLineEdit;
class QWidget;

namespace widgets {

class Win1251Validator : public QValidator {
public:
    explicit Win1251Validator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
    // The first character that made the last refusal.
    char32_t Refused() const { return refused_; }
    // The line's text after its last change, against which an edit is weighed.
    void Remember(const QString& text) { before_ = text; }

private:
    QString before_;
    mutable char32_t refused_ = 0;
};

// Puts the validator on the line; a refusal goes to *handler with sender.
void GuardWin1251(QLineEdit& line, QObject* sender, const UnholdableEvent* handler);

// Tells the user, beside the field, that the character was not taken.
void ShowUnholdable(QWidget& field, char32_t ch);
// The text of that message.
QString UnholdableMessage(char32_t ch);

}  // namespace widgets
