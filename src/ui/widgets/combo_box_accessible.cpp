#include "ui/widgets/combo_box_accessible.h"

#include <QAbstractItemView>

#include "ui/widgets/combo_box.h"

namespace widgets {

namespace {

QAccessibleInterface* PickListFactory(const QString&, QObject* object) {
    auto* box = dynamic_cast<TComboBox*>(object);
    if (!box || box->isEditable()) return nullptr;
    return new TPickListAccessible(box);
}

}  // namespace

void InstallComboBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(PickListFactory);
        return true;
    }();
    (void)installed;
}

TPickListAccessible::TPickListAccessible(TComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

TComboBox* TPickListAccessible::Box() const { return static_cast<TComboBox*>(widget()); }

QString TPickListAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return Box()->currentText();
    if (t == QAccessible::Name && Box()->accessibleName().isEmpty()) return Box()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State TPickListAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view() && Box()->view()->isVisible();
    return s;
}

QStringList TPickListAccessible::actionNames() const { return {showMenuAction(), pressAction()}; }

void TPickListAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction() || actionName == pressAction()) Box()->showPopup();
}

}  // namespace widgets
