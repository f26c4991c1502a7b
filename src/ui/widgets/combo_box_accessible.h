// What a screen reader sees of a drop-down list the user only picks from:
// Qt's own interface for such a box gives the current item as its name on
// Linux, so the box's own name (what it chooses) would never be read. This
// one gives the name as its name and the current item as its value.
#pragma once

#include <QAccessibleWidget>

namespace widgets {

class TComboBox;

// Installs the factory once; an editable box keeps Qt's own interface.
void InstallComboBoxAccessibility();

class TPickListAccessible : public QAccessibleWidget {
public:
    explicit TPickListAccessible(TComboBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TComboBox* Box() const;
};

}  // namespace widgets
