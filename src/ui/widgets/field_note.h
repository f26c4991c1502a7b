// Notes beside an edit field: a word to the user about what became of the
// last edit (a character not taken, a text longer than the table's field),
// shown as a tip just under the field, wrapped to stay within the field's
// window, in the field's own font, until the field's next accepted change.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace widgets {

// Shows the note under the field, with a beep when asked.
void ShowFieldNote(QWidget& field, const QString& text, bool beep);
// Takes the note off the screen at once if it was shown for this widget or
// for one that holds it (the combo box of a line edit).
void HideFieldNote(const QWidget& widget);

// Watches the user's edits of the line: once its text, trailing blanks
// aside, is longer than `length` characters, a note beside `field` says that
// saving will cut it. A length of 0 stops the watch.
void SetHeldLength(QLineEdit& line, QWidget& field, int length);
// The text of that note.
QString OverLengthMessage(int length);

}  // namespace widgets
