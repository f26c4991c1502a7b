/*
 * Brings pictures to the list's size as they are added, so that drawing needs only an index.
 */
#include "ui/widgets/image_list.h"

#include "ui/widgets/canvas.h"

namespace widgets {

TImageList::TImageList(QString name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}

void TImageList::Add(const QImage& image) {
    if (image.width() == width_ && image.height() == height_) {
        images_.push_back(image);
    } else {
        // Proportions are not kept: a 32x16 picture is squeezed into a 16x16 list.
        images_.push_back(image.scaled(width_, height_));
    }
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index) const {
    if (Has(index)) canvas.Draw(x, y, *this, index);
}

}  // namespace widgets
