// A small drawing surface in the manner the program's draw handlers are
// written: a brush colour for fills, a font colour for text, text placed by
// its top-left corner, and pictures of an image list drawn at a point. The
// real canvas paints with a QPainter; tests put a recording one in its place.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace widgets {

class TImageList;

// A rectangle by its edges; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect From(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const TRect&) const = default;
};

struct TBrush {
    QColor Color = Qt::white;
};

struct FontColour {
    QColor Color = Qt::black;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    TBrush Brush;
    FontColour Font;

    virtual void FillRect(const TRect& rect) = 0;
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    // Draws picture `index` of the list with its top-left corner at (x, y);
    // an index the list does not hold draws nothing.
    virtual void Draw(int x, int y, const TImageList& images, int index) = 0;
};

// The canvas of a widget being painted.
class QtCanvas : public TCanvas {
public:
    QtCanvas(QPainter& painter, const QFont& font);

    void FillRect(const TRect& rect) override;
    void TextOut(int x, int y, const QString& text) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void Draw(int x, int y, const TImageList& images, int index) override;

private:
    QPainter& painter_;
};

// A canvas outside painting: it measures text in a font and draws nowhere,
// as a control's canvas may be asked for text sizes at any time.
class MeasuringCanvas : public TCanvas {
public:
    explicit MeasuringCanvas(const QFont& font) : font_(font) {}
    void SetFont(const QFont& font) { font_ = font; }

    void FillRect(const TRect&) override {}
    void TextOut(int, int, const QString&) override {}
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void Draw(int, int, const TImageList&, int) override {}

private:
    QFont font_;
};

}  // namespace widgets
