#include "ui/widgets/canvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/widgets/image_list.h"

namespace widgets {

TQtCanvas::TQtCanvas(QPainter& painter, const QFont& font) : painter_(painter) { painter_.setFont(font); }

void TQtCanvas::FillRect(const TRect& rect) { painter_.fillRect(rect.ToQRect(), Brush.Color); }

void TQtCanvas::TextOut(int x, int y, const QString& text) {
    painter_.setPen(Font.Color);
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
}

int TQtCanvas::TextWidth(const QString& text) { return painter_.fontMetrics().horizontalAdvance(text); }

int TQtCanvas::TextHeight(const QString&) { return painter_.fontMetrics().height(); }

void TQtCanvas::Draw(int x, int y, const TImageList& images, int index) {
    if (images.Has(index)) painter_.drawImage(x, y, images.Image(index));
}

int TMeasuringCanvas::TextWidth(const QString& text) { return QFontMetrics(font_).horizontalAdvance(text); }

int TMeasuringCanvas::TextHeight(const QString&) { return QFontMetrics(font_).height(); }

}  // namespace widgets
