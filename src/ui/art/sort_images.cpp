/*
 * Produces small marks and a scalable icon by two routes. The marks are character maps handed to
 * FromPixelMap, with the down arrow derived from the up arrow; the icon is painted with QPainter
 * in a fixed 64 x 64 coordinate space that is scaled to the requested size.
 */
#include "ui/art/sort_images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/art/pixel_map.h"

namespace art {

namespace {

// Built on the first call and then shared by reference. The dot is deliberately not a key, which
// leaves the background transparent.
const std::map<char, QColor>& ArrowColours() {
    static const std::map<char, QColor> colours{
        {'#', QColor(0, 0, 0)}, {'+', QColor(96, 96, 96)}, {'-', QColor(255, 255, 255)}};
    return colours;
}

}  // namespace

QImage SortArrowUp() {
    return FromPixelMap(
        {
            ".............",
            ".............",
            "......#......",
            ".....###.....",
            "....#####....",
            "...#######...",
            "..#########..",
            "......#......",
            "......#......",
            "......#......",
            "......#......",
            ".............",
            ".............",
        },
        ArrowColours());
}

// Flips top to bottom only: the tip in row 2 of 13 moves to row 10. A change to the up arrow's map
// therefore changes both pictures.
QImage SortArrowDown() { return SortArrowUp().mirrored(false, true); }

QImage TelephoneMark() {
    static const std::map<char, QColor> colours{{'#', QColor(24, 24, 24)},
                                                {'r', QColor(176, 32, 32)},
                                                {'R', QColor(120, 16, 16)},
                                                {'w', QColor(240, 240, 240)}};
    return FromPixelMap(
        {
            ".............",
            "..RRRRRRRRR..",
            ".RrrrrrrrrrR.",
            ".Rrr.....rrR.",
            ".RR.......RR.",
            "....R...R....",
            "...RrrrrrR...",
            "..RrrwwwrrR..",
            "..Rrww#wwrR..",
            ".Rrrw#R#wrrR.",
            ".RrrrwwwrrrR.",
            ".RRRRRRRRRRR.",
            ".............",
        },
        colours);
}

QImage ProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The area outside the rounded tile is never painted, so it must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in 64ths of the icon, pen widths included: at size 32 the tile's 2-unit
    // outline becomes one pixel wide.
    p.scale(size / 64.0, size / 64.0);
    // The raised tile.
    QLinearGradient tile(0, 0, 64, 64);
    tile.setColorAt(0, QColor(236, 233, 216));
    tile.setColorAt(1, QColor(190, 186, 170));
    p.setPen(QPen(QColor(120, 116, 104), 2));
    p.setBrush(tile);
    // The pen straddles the edge, so the outline reaches from 2 to 62 and is not clipped by the
    // image.
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 8, 8);
    // The handset.
    QPainterPath handset;
    handset.moveTo(10, 26);
    // The outer curve peaks at y = 15.5, not at its control points' 12; the inner curve below,
    // drawn right to left, peaks at 20.75.
    handset.cubicTo(10, 12, 54, 12, 54, 26);
    handset.lineTo(46, 30);
    handset.lineTo(42, 23);
    handset.cubicTo(36, 20, 28, 20, 22, 23);
    handset.lineTo(18, 30);
    handset.closeSubpath();
    p.setPen(QPen(QColor(90, 10, 10), 1.5));
    p.setBrush(QColor(178, 34, 34));
    p.drawPath(handset);
    // The body and its dial.
    QPainterPath body;
    body.moveTo(22, 30);
    body.lineTo(42, 30);
    body.lineTo(52, 54);
    body.lineTo(12, 54);
    body.closeSubpath();
    // Keeps the handset's pen and brush, so both parts match in colour.
    p.drawPath(body);
    p.setBrush(QColor(245, 245, 245));
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.drawEllipse(QPointF(32, 42), 8, 8);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(32, 42), 2.5, 2.5);
    return image;
}

}  // namespace art
