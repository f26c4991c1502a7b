#include "ui/widgets/edit.h"

#include <QKeyEvent>

#include "ui/widgets/application.h"
#include "ui/widgets/text_1251.h"
#include "ui/widgets/win1251_guard.h"

namespace widgets {

TEdit::TEdit(QWidget* parent, const QString& name) : QLineEdit(parent) {
    setObjectName(name);
    GuardWin1251(*this, this, &OnUnholdable);
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        Guarded([this] {
            if (OnChange) OnChange(this);
        });
    });
}

std::string TEdit::Text1251() const { return ToWin(text()); }

// The caret goes to the start, as a Windows edit puts it: at the end it
// would stand after the blanks that fill a stored value to its field's
// width, and what the user typed there would be cut off at saving.
void TEdit::SetText1251(std::string_view win1251) {
    setText(FromWin(win1251));
    setCursorPosition(0);
}

bool TEdit::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && LeaveKeyToMenu(*this, static_cast<QKeyEvent&>(*e))) {
        e->ignore();
        return true;
    }
    return QLineEdit::event(e);
}

void TEdit::keyPressEvent(QKeyEvent* e) {
    if (HandleTypedKey(this, *this, *e, {&OnKeyPress, &OnUnholdable})) return;
    QLineEdit::keyPressEvent(e);
}

}  // namespace widgets
