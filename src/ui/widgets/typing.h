// What the edit fields share about typed keys: a typed character reaches the
// key-press handler as a code page 1251 byte, and a key that is the shortcut
// of a menu item that can be chosen goes to the menu, not to the edit (Qt's
// edits would keep Shift+Del and the like for themselves).
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace widgets {

// Key-press handler: Key is the typed character; setting it to 0 drops it,
// another value types that character instead.
using TKeyPressEvent = std::function<void(QObject* Sender, char& Key)>;
// Asked about a typed character that code page 1251 cannot hold; true lets it in.
using UnholdableEvent = std::function<bool(QObject* Sender, char32_t Char)>;

// The handlers of one edit line, owned by the control they belong to.
struct TypingHandlers {
    const TKeyPressEvent* OnKeyPress = nullptr;
    const UnholdableEvent* OnUnholdable = nullptr;
};

// Handles a key press on an edit line: true when the key was dealt with and
// the line must not see it.
bool HandleTypedKey(QObject* sender, QLineEdit& line, QKeyEvent& key, const TypingHandlers& handlers);

// True when the key should be left to a menu shortcut of the edit's window.
bool LeaveKeyToMenu(const QLineEdit& line, const QKeyEvent& key);

// Watches an edit line that the program does not subclass (that of an
// editable combo box) and applies the two rules above to it.
class TypingFilter : public QObject {
public:
    TypingFilter(QLineEdit& line, QObject* sender, TypingHandlers handlers);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& line_;
    QObject* sender_;
    TypingHandlers handlers_;
};

}  // namespace widgets
