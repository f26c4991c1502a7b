// The order a sorted column or the sort box stands for, as the arrow shows
// it to the eye and as a screen reader says it.
#pragma once

#include <QString>

namespace widgets {

enum class SortDirection { None, Ascending, Descending };

// "по возрастанию", "по убыванию", or empty for no order.
QString SortOrderText(SortDirection order);

}  // namespace widgets
