// The pictures of the sort-arrow list, drawn here pixel by pixel: 13 x 13,
// 0 an arrow pointing up, 1 an arrow pointing down, 2 a telephone.
#pragma once

#include <QImage>

namespace art {

QImage SortArrowUp();
QImage SortArrowDown();
QImage TelephoneMark();

// The program's icon, a telephone on a raised tile, at any size.
QImage ProgramIcon(int size);

}  // namespace art
