// The plain controls, with the few things the program asks of them that Qt
// lacks: a Tag, a click handler that can be replaced at run time, labels
// that size themselves to their text, a paint box with a canvas, and a
// picture. Everything else is Qt's own (setText, repaint, setEnabled).
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/widgets/canvas.h"

namespace widgets {

class TButton : public QPushButton {
public:
    TButton(QWidget* parent, const QString& name, const QString& caption);

    int Tag = 0;
    std::function<void(QObject* Sender)> OnClick;

protected:
    // Enter and the keypad's Enter press a focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};

class TLabel : public QLabel {
public:
    // An auto-sized label fits its width and height to its text whenever the
    // text changes; a fixed one keeps its size.
    TLabel(QWidget* parent, const QString& name, const QString& caption, bool autoSize = true);

    // Sets the text and fits an auto-sized label to it; Qt's setText leaves
    // the size alone.
    void SetCaption(const QString& caption);

private:
    bool autoSize_;
};

// A box to draw in: its paint handler draws on its canvas. Drawing on the
// canvas outside the paint handler lands on the box at once and stays there
// until the next paint.
class TPaintBox : public QWidget {
public:
    TPaintBox(QWidget* parent, const QString& name);
    ~TPaintBox() override;

    TCanvas& Canvas();
    std::function<void(QObject* Sender)> OnPaint;

    // Makes Canvas() the given one for a while: tests that record what a
    // handler draws.
    class DrawingOn {
    public:
        DrawingOn(TPaintBox& box, TCanvas& canvas) : box_(box), outer_(box.drawing_) { box.drawing_ = &canvas; }
        ~DrawingOn() { box_.drawing_ = outer_; }
        DrawingOn(const DrawingOn&) = delete;
        DrawingOn& operator=(const DrawingOn&) = delete;

    private:
        TPaintBox& box_;
        TCanvas* outer_;
    };

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class SurfaceCanvas;
    TCanvas* drawing_ = nullptr;
    QImage surface_;
    std::unique_ptr<TCanvas> paintCanvas_;
    std::unique_ptr<SurfaceCanvas> surfaceCanvas_;
};

// A picture shown at its own size from the control's top-left corner; a
// control larger than its picture leaves the rest to the background.
class TImage : public QWidget {
public:
    TImage(QWidget* parent, const QString& name);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
};

}  // namespace widgets
