/*
 * Turns rows of characters into an ARGB image as wide as the longest row.
 */
#include "ui/art/pixel_map.h"

#include <algorithm>

namespace art {

QImage FromPixelMap(std::initializer_list<std::string_view> rows, const std::map<char, QColor>& colours) {
    std::size_t width = 0;
    for (const auto row : rows) width = std::max(width, row.size());
    QImage image(static_cast<int>(width), static_cast<int>(rows.size()), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the loop skips unmapped characters and the missing
    // ends of short rows, so both rely on this fill.
    image.fill(Qt::transparent);
    int y = 0;
    for (const auto row : rows) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            const auto it = colours.find(row[x]);
            if (it != colours.end()) image.setPixelColor(static_cast<int>(x), y, it->second);
        }
        ++y;
    }
    return image;
}

}  // namespace art
