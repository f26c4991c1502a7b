#include "ui/art/handset.h"

#include <QList>
#include <QRgb>

#include "ui/art/pixel_map.h"

namespace art {

namespace {

// The standard 16-colour palette, in its usual order.
QList<QRgb> SixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

}  // namespace

// Light from the top left: the tile's white and dark edges, the handset's
// red top line and its grey shadow below right.
QImage HandsetTile() {
    static const std::map<char, QColor> colours{{'W', QColor(255, 255, 255)}, {'S', QColor(192, 192, 192)},
                                                {'G', QColor(128, 128, 128)}, {'K', QColor(0, 0, 0)},
                                                {'R', QColor(128, 0, 0)},     {'r', QColor(255, 0, 0)}};
    // One row of pixels a line, as it is drawn.
    // clang-format off
    const QImage drawn = FromPixelMap({
        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSKKKKKKKKKSSSSSSSSSSGK",
        "WSSSSSSSSKKrrrrrrrrrKKSSSSSSSSGK",
        "WSSSSSSKKrrRRRRRRRRRrrKKSSSSSSGK",
        "WSSSSSKrrRRKKKKKKKKKRRrrKSSSSSGK",
        "WSSSSKrRRRKGGGGGGGGGKRRRrKSSSSGK",
        "WSKKKrRRRKGGSSSSSSSSSKRRRrKKKSGK",
        "WSKrrRRRKGGSSSSSSSSSSSKRRRrrKSGK",
        "WSKRRRRRKGSSSSSSSSSSSSKRRRRRKSGK",
        "WSKRRRRRRKGSSSSSSSSSSKRRRRRRKSGK",
        "WSKRRRRRRKGSSSSSSSSSSKRRRRRRKSGK",
        "WSSKKRRRKGGSSSSSSSSSSSKRRRKKGSGK",
        "WSSSGKKKKGSSSSSSSSSSSSKKKKGGGSGK",
        "WSSSSSGGGGSSSSSSSSSSSSSGGGGSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WSSSSSSSSSSSSSSSSSSSSSSSSSSSSSGK",
        "WGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGK",
        "WKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
    }, colours);
    // clang-format on
    // Every pixel is one of the palette's colours, so nothing is dithered.
    return drawn.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

}  // namespace art
