/*
 * Paints bevels, panels and group boxes by hand in the widget's palette colours. DrawBevel does
 * the work for box bevels and for both edges of a panel; the etched line and the group box's frame
 * pair a dark and a light line instead.
 */
#include "ui/widgets/frames.h"

#include <QFontMetrics>
#include <QPainter>

namespace widgets {

void DrawBevel(QWidget& widget, QPainter& painter, const QRect& rect, TBevelCut cut) {
    if (cut == TBevelCut::bvNone) return;
    const QPalette& pal = widget.palette();
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor topLeft = cut == TBevelCut::bvRaised ? light : dark;
    const QColor bottomRight = cut == TBevelCut::bvRaised ? dark : light;
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    painter.setPen(topLeft);
    // QRect's right and bottom are its last pixels inside, so the four lines stay within the
    // rectangle. The second pen goes over the first at the top-right and bottom-left corners.
    painter.drawLine(l, t, r, t);
    painter.drawLine(l, t, l, b);
    painter.setPen(bottomRight);
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
}

TBevel::TBevel(QWidget* parent, const QString& name, TBevelShape shape, TBevelCut cut)
    : QWidget(parent), shape_(shape), cut_(cut) {
    setObjectName(name);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (shape_ == TBevelShape::bsBox) {
        DrawBevel(*this, painter, rect(), cut_);
        return;
    }
    // An etched line: a dark line with a light one under it.
    const bool lowered = cut_ == TBevelCut::bvLowered;
    painter.setPen(palette().color(lowered ? QPalette::Dark : QPalette::Light));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(lowered ? QPalette::Light : QPalette::Dark));
    painter.drawLine(0, 1, width() - 1, 1);
}

TPanel::TPanel(QWidget* parent, const QString& name, TBevelCut inner, TBevelCut outer)
    : QWidget(parent), inner_(inner), outer_(outer) {
    setObjectName(name);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawBevel(*this, painter, rect(), outer_);
    // The inner bevel moves in by the one pixel the outer one takes, or sits at the edge when
    // there is none.
    const int inset = outer_ == TBevelCut::bvNone ? 0 : 1;
    DrawBevel(*this, painter, rect().adjusted(inset, inset, -inset, -inset), inner_);
}

TGroupBox::TGroupBox(QWidget* parent, const QString& name, const QString& caption)
    : QWidget(parent), caption_(caption) {
    setObjectName(name);
}

void TGroupBox::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics fm(font());
    const int lineY = fm.height() / 2;
    // An etched frame: a dark rectangle with a light one a pixel inside it.
    const QRect frame(0, lineY, width() - 1, height() - lineY - 1);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline reaches a pixel past the size given to drawRect. For a width of 100 the
    // dark frame covers columns 0 to 98 and the light one 1 to 99, just inside the widget.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (caption_.isEmpty()) return;
    const QRect textRect(8, 0, fm.horizontalAdvance(caption_), fm.height());
    // Blanks the frame behind the caption, so it has to come after the frame and before the text.
    painter.fillRect(textRect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}

}  // namespace widgets
