// A list of same-sized pictures drawn by index at a point, as the sort
// arrows, the telephone mark and the clock's digits are.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace widgets {

class TCanvas;

class TImageList {
public:
    TImageList(QString name, int width, int height);

    const QString& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }

    // Pictures of another size are scaled to the list's size.
    void Add(const QImage& image);
    bool Has(int index) const { return index >= 0 && index < Count(); }
    const QImage& Image(int index) const { return images_.at(static_cast<std::size_t>(index)); }

    // Draws picture `index` on the canvas at (x, y); nothing for an index outside the list.
    void Draw(TCanvas& canvas, int x, int y, int index) const;

private:
    QString name_;
    int width_;
    int height_;
    std::vector<QImage> images_;
};

}  // namespace widgets
