// What a screen reader sees of the program's combo boxes. Qt's own interface
// gives a box's current text as its name on Linux, so that the street field
// reads "Мира" instead of "Улица" and the sort box, named after its group,
// would never tell its order. This one keeps the box's own name as its name
// and gives what it holds as its value, with the list as a child whose
// current item is selected and, for an editable box, its line edit as a
// second child, the text a reader follows the caret in.
#pragma once

#include <QAccessibleWidget>

namespace widgets {

class TComboBox;

// Installs the factory once.
void InstallComboBoxAccessibility();

class TComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TComboBoxAccessible(TComboBox* box);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TComboBox* Box() const;
};

}  // namespace widgets
