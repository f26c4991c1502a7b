/*
 * Turns a sort direction into Russian words by a switch without a default, so compilers can flag
 * an unhandled direction.
 */
#include "ui/widgets/sort_order.h"

namespace widgets {

QString SortOrderText(SortDirection order) {
    switch (order) {
        case SortDirection::Ascending: return QStringLiteral("по возрастанию");
        case SortDirection::Descending: return QStringLiteral("по убыванию");
        case SortDirection::None: break;
    }
    return {};
}

}  // namespace widgets
