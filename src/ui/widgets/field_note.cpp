#include "ui/widgets/field_note.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

#include "ui/widgets/announce.h"

namespace widgets {

namespace {

// "знак" in the form that goes with the number.
QString Signs(int n) {
    const int last = n % 10, lastTwo = n % 100;
    if (last == 1 && lastTwo != 11) return QStringLiteral("знак");
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return QStringLiteral("знака");
    return QStringLiteral("знаков");
}

// Trailing blanks are what the table pads its fields with: cutting them
// loses nothing, so they do not count.
int HeldPart(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    return static_cast<int>(text.left(end).toUcs4().size());
}

// The field the note on the screen was shown for.
QPointer<QWidget> notedField;

// Qt's tip is a label of its own, found by the object name Qt gives it; it
// is reached here because Qt lets nobody wrap it or say where it stands.
QLabel* ShownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible()) return qobject_cast<QLabel*>(w);
    return nullptr;
}

// Qt sizes a plain tip to its text on one line, and the refusal note would
// be wider than the window (733 pixels). The tip wraps within the window
// instead, just under the field (over it when there is no room below),
// and takes the field's font, which grows with the screen's density.
void FitToWindow(QLabel& tip, const QWidget& field) {
    const int margin = 4;
    const QRect area = field.window()->geometry();
    tip.setFont(field.font());
    tip.setWordWrap(false);
    const int oneLine = tip.sizeHint().width();
    tip.setWordWrap(true);
    const int width = std::max(1, std::min(oneLine, area.width() - 2 * margin));
    const int height = tip.heightForWidth(width);
    const QPoint fieldTop = field.mapToGlobal(QPoint(0, 0));
    int x = std::min(fieldTop.x(), area.right() + 1 - margin - width);
    x = std::max(x, area.left() + margin);
    int y = fieldTop.y() + field.height();
    if (y + height > area.bottom() + 1) y = std::max(area.top(), fieldTop.y() - height);
    tip.setGeometry(x, y, width, height);
}

// Lives on the line while the watch is on; its length goes with it.
class LengthWatch : public QObject {
public:
    LengthWatch(QLineEdit& line, QWidget& field) : QObject(&line), field_(&field) {
        setObjectName(QStringLiteral("abonix_length_watch"));
        // After the change has ended the note of the last one: this watch is
        // connected after the line's guard. Setting the text clears the
        // undo history, so undo at hand says the user made the change.
        QObject::connect(&line, &QLineEdit::textChanged, this, [this, &line](const QString& text) {
            if (line.isUndoAvailable()) Edited(text);
        });
    }
    void SetLength(int length) { length_ = length; }

private:
    // The note comes back at each key typed while the text is too long; a
    // screen reader hears it when the text grows too long, not at each key.
    void Edited(const QString& text) {
        const bool tooLong = length_ > 0 && field_ && HeldPart(text) > length_;
        if (!tooLong) {
            said_ = false;
            return;
        }
        ShowFieldNote(*field_, OverLengthMessage(length_), false);
        if (!said_) Announce(*field_, OverLengthMessage(length_));
        said_ = true;
    }

    QPointer<QWidget> field_;
    int length_ = 0;
    bool said_ = false;
};

}  // namespace

// A refusal, with its beep, is heard as an alert each time.
void ShowFieldNote(QWidget& field, const QString& text, bool beep) {
    if (beep) {
        QApplication::beep();
        AnnounceAlert(field, text);
    }
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), text, &field);
    notedField = &field;
    if (QLabel* tip = ShownTip()) FitToWindow(*tip, field);
}

// As Qt's own tip does when the mouse is pressed: hideText would leave the
// note up for a moment more.
void HideFieldNote(const QWidget& widget) {
    if (!notedField || (notedField != &widget && !notedField->isAncestorOf(&widget))) return;
    notedField = nullptr;
    if (QLabel* tip = ShownTip()) {
        tip->close();
        tip->deleteLater();
    }
}

void SetHeldLength(QLineEdit& line, QWidget& field, int length) {
    auto* watch = line.findChild<LengthWatch*>(QStringLiteral("abonix_length_watch"), Qt::FindDirectChildrenOnly);
    if (!watch) {
        if (length <= 0) return;
        watch = new LengthWatch(line, field);
    }
    watch->SetLength(length);
}

QString OverLengthMessage(int length) {
    return QStringLiteral(
               "Текст длиннее, чем вмещает поле базы (%1 %2): при сохранении лишнее в конце будет отброшено.")
        .arg(length)
        .arg(Signs(length));
}

}  // namespace widgets
