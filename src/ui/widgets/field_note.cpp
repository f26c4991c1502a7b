#include "ui/widgets/field_note.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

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

// Lives on the line while the watch is on; its length goes with it.
class TLengthWatch : public QObject {
public:
    TLengthWatch(QLineEdit& line, QWidget& field) : QObject(&line), field_(&field) {
        setObjectName(QStringLiteral("abonix_length_watch"));
        QObject::connect(&line, &QLineEdit::textEdited, this, [this](const QString& text) { Edited(text); });
    }
    void SetLength(int length) { length_ = length; }

private:
    void Edited(const QString& text) {
        if (length_ > 0 && field_ && HeldPart(text) > length_)
            ShowFieldNote(*field_, OverLengthMessage(length_), false);
    }

    QPointer<QWidget> field_;
    int length_ = 0;
};

}  // namespace

void ShowFieldNote(QWidget& field, const QString& text, bool beep) {
    if (beep) QApplication::beep();
    QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), text, &field);
}

void SetHeldLength(QLineEdit& line, QWidget& field, int length) {
    auto* watch = line.findChild<TLengthWatch*>(QStringLiteral("abonix_length_watch"), Qt::FindDirectChildrenOnly);
    if (!watch) {
        if (length <= 0) return;
        watch = new TLengthWatch(line, field);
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
