/*
 * Passes typed characters through the control's handlers before the edit line sees them.
 * TypingFilter brings a line's events to HandleTypedKey and LeaveKeyToMenu; a result of true keeps
 * the event from the line.
 */
#include "ui/widgets/typing.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <QList>

#include "text/cp1251.h"
#include "ui/widgets/application.h"
#include "ui/widgets/menus.h"

namespace widgets {

bool HandleTypedKey(QObject* sender, QLineEdit& line, QKeyEvent& key, const TypingHandlers& handlers) {
    const QString typed = key.text();
    const auto ucs4 = typed.toUcs4();
    // Keys without text, such as the arrows, go straight to the line.
    if (ucs4.size() != 1) return false;
    const char32_t ch = ucs4.front();
    if (ch == 0x7F) return false;  // Del is an editing key, not a typed character
    const auto win = text::UnicodeToCp1251(ch);
    if (!win) {
        // Stays true when there is no handler to ask.
        bool letIn = true;
        Guarded(
            [&] { letIn = !handlers.OnUnholdable || !*handlers.OnUnholdable || (*handlers.OnUnholdable)(sender, ch); });
        return !letIn;
    }
    if (!handlers.OnKeyPress || !*handlers.OnKeyPress) return false;
    char k = static_cast<char>(*win);
    const char before = k;
    Guarded([&] { (*handlers.OnKeyPress)(sender, k); });
    // An unchanged character is left for the line to type itself.
    if (k == before) return false;
    // A replacement is inserted here, and 0 inserts nothing; either way the line must not type the
    // original.
    if (k != 0)
        line.insert(QString(QChar(static_cast<char16_t>(text::Cp1251ToUnicode(static_cast<unsigned char>(k))))));
    return true;
}

bool LeaveKeyToMenu(const QLineEdit& line, const QKeyEvent& key) {
    const TMainMenu* menu = TMainMenu::OfWindow(line);
    return menu && menu->IsShortCut(key);
}

TypingFilter::TypingFilter(QLineEdit& line, QObject* sender, TypingHandlers handlers)
    : QObject(&line), line_(line), sender_(sender), handlers_(handlers) {
    line.installEventFilter(this);
}

bool TypingFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &line_) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (LeaveKeyToMenu(line_, key)) {
            // Ignored and kept from the line, which might accept it, so that Qt goes on to try the
            // shortcut.
            key.ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        return HandleTypedKey(sender_, line_, static_cast<QKeyEvent&>(*event), handlers_);
    }
    return false;
}

}  // namespace widgets
