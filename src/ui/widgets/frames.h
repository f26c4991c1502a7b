// Frames drawn as the window was designed: bevels (a raised box, an etched
// line along the top), a panel with an inner and an outer bevel, and a group
// box whose caption sits on its frame. Qt's frames and group boxes look
// otherwise; their children are placed from the control's top-left corner.
#pragma once

#include <QString>
#include <QWidget>

namespace widgets {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// Draws a one-pixel bevel just inside the rectangle.
void DrawBevel(QWidget& widget, class QPainter& painter, const QRect& rect, TBevelCut cut);

class TBevel : public QWidget {
public:
    enum class TBevelShape { bsBox, bsTopLine };
    TBevel(QWidget* parent, const QString& name, TBevelShape shape, TBevelCut cut);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TBevelShape shape_;
    TBevelCut cut_;
};

class TPanel : public QWidget {
public:
    TPanel(QWidget* parent, const QString& name, TBevelCut inner, TBevelCut outer);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TBevelCut inner_;
    TBevelCut outer_;
};

class TGroupBox : public QWidget {
public:
    TGroupBox(QWidget* parent, const QString& name, const QString& caption);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption_;
};

}  // namespace widgets
