// Pictures given as rows of characters, one character a pixel, each
// character standing for a colour; what the map leaves out is transparent.
#pragma once

#include <QColor>
#include <QImage>

#include <initializer_list>
#include <map>
#include <string_view>

namespace art {

QImage FromPixelMap(std::initializer_list<std::string_view> rows, const std::map<char, QColor>& colours);

}  // namespace art
