/*
 * Paints the clock's glyphs pixel by pixel, building a new image on each call. ClockGlyph chooses
 * the painter by index: Digit turns a bit mask into seven DrawSegment calls, Colon stamps two
 * dots, and AmPm draws both words from character rows and swaps their colours.
 */
#include "ui/art/clock_glyphs.h"

#include <array>

namespace art {

namespace {

const QColor kGround(0, 0, 0);
const QColor kLit(82, 197, 255);
const QColor kLitMiddle(255, 255, 255);
const QColor kUnlit(49, 90, 106);

// A segment three pixels thick with bevelled ends, from (x0, y0) to (x1, y1)
// along its middle line, horizontal or vertical.
void DrawSegment(QImage& img, int x0, int y0, int x1, int y1, bool lit) {
    const QColor edge = lit ? kLit : kUnlit;
    const QColor middle = lit ? kLitMiddle : kUnlit;
    const bool horizontal = y0 == y1;
    // The ends must be given left to right or top to bottom; a reversed pair makes len negative
    // and draws nothing.
    const int len = horizontal ? x1 - x0 : y1 - y0;
    for (int i = 0; i <= len; ++i) {
        for (int side = -1; side <= 1; ++side) {
            const bool end = i == 0 || i == len;
            if (side != 0 && end) continue;  // the bevel
            // The two tips take the edge colour, so the white core of a lit segment stops one
            // pixel short of them.
            const QColor c = side == 0 && !end ? middle : edge;
            const int x = horizontal ? x0 + i : x0 + side;
            const int y = horizontal ? y0 + side : y0 + i;
            img.setPixelColor(x, y, c);
        }
    }
}

// Segments a to g: top, upper right, lower right, bottom, lower left, upper left, middle.
constexpr std::array<unsigned char, 10> kDigitSegments{0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
                                                       0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111};

QImage Digit(int digit) {
    QImage img(kClockGlyphWidth, kClockGlyphHeight, QImage::Format_ARGB32);
    img.fill(kGround);
    // The index is unchecked here; ClockGlyph lets through only 0 to 9.
    const unsigned segments = kDigitSegments[static_cast<std::size_t>(digit)];
    // Bit s stands for segment s: the mask for 1 is 0b0000110, so only segments 1 and 2, the
    // right-hand pair, are lit.
    auto lit = [&](int s) { return (segments >> s & 1u) != 0; };
    constexpr int left = 2, right = 13, top = 2, mid = 10, bottom = 18;
    // Each segment starts and stops one pixel short of the corner: the top one ends at column 12,
    // and the upper right one begins at column 13, row 3. No two segments share a pixel, so the
    // drawing order does not matter.
    DrawSegment(img, left + 1, top, right - 1, top, lit(0));
    DrawSegment(img, right, top + 1, right, mid - 1, lit(1));
    DrawSegment(img, right, mid + 1, right, bottom - 1, lit(2));
    DrawSegment(img, left + 1, bottom, right - 1, bottom, lit(3));
    DrawSegment(img, left, mid + 1, left, bottom - 1, lit(4));
    DrawSegment(img, left, top + 1, left, mid - 1, lit(5));
    DrawSegment(img, left + 1, mid, right - 1, mid, lit(6));
    return img;
}

void Dot(QImage& img, int cx, int cy) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) img.setPixelColor(cx + dx, cy + dy, dx == 0 && dy == 0 ? kLitMiddle : kLit);
}

QImage Colon() {
    QImage img(kClockGlyphWidth, kClockGlyphHeight, QImage::Format_ARGB32);
    img.fill(kGround);
    // Rows 6 and 14 lie four above and four below the digits' middle row, 10.
    Dot(img, 7, 6);
    Dot(img, 7, 14);
    return img;
}

// Letters five pixels high for the AM/PM indicator.
void Letters(QImage& img, int x, int y, const std::array<const char*, 5>& rows, const QColor& colour) {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; rows[static_cast<std::size_t>(r)][c] != '\0'; ++c)
            if (rows[static_cast<std::size_t>(r)][c] == '#') img.setPixelColor(x + c, y + r, colour);
}

QImage AmPm(bool amLit) {
    QImage img(kClockGlyphWidth, kClockGlyphHeight, QImage::Format_ARGB32);
    img.fill(kGround);
    const std::array<const char*, 5> am{".#..#...#", "#.#.##.##", "###.#.#.#", "#.#.#...#", "#.#.#...#"};
    const std::array<const char*, 5> pm{"##..#...#", "#.#.##.##", "##..#.#.#", "#...#...#", "#...#...#"};
    // Nine columns from x = 3 fill columns 3 to 11; the words take rows 3 to 7 and 13 to 17.
    Letters(img, 3, 3, am, amLit ? kLit : kUnlit);
    Letters(img, 3, 13, pm, amLit ? kUnlit : kLit);
    return img;
}

}  // namespace

QImage ClockGlyph(int index) {
    if (index >= 0 && index <= 9) return Digit(index);
    if (index == 10) return Colon();
    if (index == 11) return AmPm(true);
    if (index == 12) return AmPm(false);
    // Any other index yields a null image.
    return {};
}

}  // namespace art
