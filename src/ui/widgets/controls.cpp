/*
 * Backs the plain controls with Qt widgets whose clicks and paints run the program's handlers
 * through Guarded. The paint box is the involved part: Canvas() hands out a borrowed canvas, the
 * one of the paint in progress, or one that draws on a kept image, in that order. A paint lays
 * that image down first, then lets the handler draw over it. Brush and font pass between the last
 * two canvases, so settings made in either place carry on in the other.
 */
#include "ui/widgets/controls.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets/application.h"
#include "ui/widgets/image_list.h"

namespace widgets {

TButton::TButton(QWidget* parent, const QString& name, const QString& caption) : QPushButton(caption, parent) {
    setObjectName(name);
    // A push button in a dialog is auto-default otherwise, and could take Enter pressed in another
    // field.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (OnClick) OnClick(this);
        });
    });
}

// Qt presses a focused button with Enter only when it is a dialog's
// default one; a Windows user presses every focused button so, on the main
// window as in a dialog. Ctrl and Alt with Enter are left to shortcuts.
void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (enter && plain) {
        event->accept();
        // A held key clicks once; its repeats are still accepted, so they don't travel on to the
        // dialog.
        if (!event->isAutoRepeat()) click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TLabel::TLabel(QWidget* parent, const QString& name, const QString& caption, bool autoSize)
    : QLabel(caption, parent), autoSize_(autoSize) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    if (autoSize_) resize(sizeHint());
}

// Drawing outside painting goes to an image over the box, shown by every
// paint under what the paint handler draws.
class TPaintBox::SurfaceCanvas : public TCanvas {
public:
    explicit SurfaceCanvas(TPaintBox& box) : box_(box) {}

    void FillRect(const TRect& rect) override {
        QPainter p(&Surface());
        p.fillRect(rect.ToQRect(), Brush.Color);
        box_.update(rect.ToQRect());
    }
    void TextOut(int x, int y, const QString& text) override {
        QPainter p(&Surface());
        p.setFont(box_.font());
        p.setPen(Font.Color);
        // drawText wants the baseline, while y is the top of the text, so the ascent is added: y
        // 10 with an ascent of 12 draws at 22.
        p.drawText(x, y + p.fontMetrics().ascent(), text);
        box_.update();
    }
    int TextWidth(const QString& text) override { return box_.fontMetrics().horizontalAdvance(text); }
    int TextHeight(const QString&) override { return box_.fontMetrics().height(); }
    void Draw(int x, int y, const TImageList& images, int index) override {
        if (!images.Has(index)) return;
        QPainter p(&Surface());
        p.drawImage(x, y, images.Image(index));
        box_.update(QRect(x, y, images.Width(), images.Height()));
    }

private:
    QImage& Surface() {
        // The image follows the box's size at the next drawing call. What was drawn stays at the
        // top left, a smaller box cuts it, and new ground is transparent so that the background
        // shows through.
        if (box_.surface_.size() != box_.size()) {
            QImage grown(box_.size(), QImage::Format_ARGB32_Premultiplied);
            grown.fill(Qt::transparent);
            QPainter(&grown).drawImage(0, 0, box_.surface_);
            box_.surface_ = grown;
        }
        return box_.surface_;
    }
    TPaintBox& box_;
};

TPaintBox::TPaintBox(QWidget* parent, const QString& name)
    : QWidget(parent), surfaceCanvas_(std::make_unique<SurfaceCanvas>(*this)) {
    setObjectName(name);
}

// Defaulted here, where SurfaceCanvas is complete, as unique_ptr needs to delete it.
TPaintBox::~TPaintBox() = default;

TCanvas& TPaintBox::Canvas() {
    if (drawing_) return *drawing_;
    if (paintCanvas_) return *paintCanvas_;
    return *surfaceCanvas_;
}

void TPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!surface_.isNull()) painter.drawImage(0, 0, surface_);
    auto canvas = std::make_unique<QtCanvas>(painter, font());
    canvas->Brush = surfaceCanvas_->Brush;
    canvas->Font = surfaceCanvas_->Font;
    paintCanvas_ = std::move(canvas);
    Guarded([this] {
        if (OnPaint) OnPaint(this);
    });
    surfaceCanvas_->Brush = paintCanvas_->Brush;
    surfaceCanvas_->Font = paintCanvas_->Font;
    // The canvas was built on a painter local to this call, so Canvas() must stop returning it
    // before the call ends.
    paintCanvas_.reset();
}

TImage::TImage(QWidget* parent, const QString& name) : QWidget(parent) { setObjectName(name); }

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace widgets
