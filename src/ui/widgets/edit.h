// A single-line edit: its text as code page 1251 bytes, a change handler
// raised for every change of the text (by the user or the program), and a
// key-press handler for typed characters. Typed or pasted text that 1251
// cannot hold is refused and goes to OnUnholdable.
#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

#include "ui/widgets/typing.h"

namespace widgets {

class TEdit : public QLineEdit {
public:
    TEdit(QWidget* parent, const QString& name);

    std::string Text1251() const;
    void SetText1251(std::string_view win1251);

    std::function<void(QObject* Sender)> OnChange;
    TKeyPressEvent OnKeyPress;
    UnholdableEvent OnUnholdable;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace widgets
