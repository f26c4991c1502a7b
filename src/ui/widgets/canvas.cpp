/*
 * Paints fills, text and list pictures through a borrowed QPainter, and measures text with that
 * painter's font or, outside painting, with a stored one.
 */
#include "ui/widgets/canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/widgets/image_list.h"

namespace widgets {

QtCanvas::QtCanvas(QPainter& painter, const QFont& font) : painter_(painter) { painter_.setFont(font); }

void QtCanvas::FillRect(const TRect& rect) { painter_.fillRect(rect.ToQRect(), Brush.Color); }

void QtCanvas::TextOut(int x, int y, const QString& text) {
    painter_.setPen(Font.Color);
    // drawText places text by its baseline, so the ascent is added to keep y the top edge: with an
    // ascent of 12, y = 5 draws at 17.
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
}

int QtCanvas::TextWidth(const QString& text) { return painter_.fontMetrics().horizontalAdvance(text); }

int QtCanvas::TextHeight(const QString&) { return painter_.fontMetrics().height(); }

void QtCanvas::Draw(int x, int y, const TImageList& images, int index) {
    if (images.Has(index)) painter_.drawImage(x, y, images.Image(index));
}

int MeasuringCanvas::TextWidth(const QString& text) { return QFontMetrics(font_).horizontalAdvance(text); }

int MeasuringCanvas::TextHeight(const QString&) { return QFontMetrics(font_).height(); }

}  // namespace widgets
