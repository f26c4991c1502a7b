#include "ui/widgets/sort_order.h"

namespace widgets {

QString SortOrderText(TSortOrder order) {
    switch (order) {
        case TSortOrder::Ascending: return QStringLiteral("по возрастанию");
        case TSortOrder::Descending: return QStringLiteral("по убыванию");
        case TSortOrder::None: break;
    }
    return {};
}

}  // namespace widgets
