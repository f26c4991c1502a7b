// What a screen reader sees of the program's combo boxes. Qt's own interface
// gives a box's current text as its name on Linux, so that the street field
// reads "Мира" instead of "Улица" and the sort box, named after its group,
// would never tell its order. This one keeps the box's own name as its name
// and gives what it holds as its value and as its text (where a reader
// looks first for what a combo box shows), with the list as a child whose
// current item is selected and, for an editable box, its line edit as a
// second child, the text a reader follows the caret in.
#pragma once

#include <QAccessibleWidget>

namespace widgets {

class TComboBox;

// Installs the factory once.
void InstallComboBoxAccessibility();

class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxAccessible(TComboBox* box);

    void* interface_cast(QAccessible::InterfaceType t) override;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // What the box shows, read-only: typing goes to the line edit.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override;

private:
    TComboBox* Box() const;
};

}  // namespace widgets
