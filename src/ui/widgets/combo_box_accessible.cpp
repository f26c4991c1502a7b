/*
 * Presents a TComboBox to screen readers as a combo box whose shown text can be read as its value
 * and through the text interface. A factory, installed once, makes the interface when Qt asks for
 * one. Text, state and children are read from the box at each call, so the answers follow its
 * current style and contents.
 */
#include "ui/widgets/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include "ui/widgets/combo_box.h"

namespace widgets {

namespace {

QAccessibleInterface* ComboBoxFactory(const QString&, QObject* object) {
    auto* box = dynamic_cast<TComboBox*>(object);
    // TComboBox declares no Q_OBJECT, so the class name Qt passes cannot tell it from a plain
    // QComboBox; the cast does, and null leaves other objects to other factories.
    if (!box) return nullptr;
    return new ComboBoxAccessible(box);
}

}  // namespace

void InstallComboBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    (void)installed;
}

ComboBoxAccessible::ComboBoxAccessible(TComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

TComboBox* ComboBoxAccessible::Box() const { return static_cast<TComboBox*>(widget()); }

void* ComboBoxAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The cast matters: Qt turns the void pointer straight back into a text interface, so it must
    // point at that base, not at the start of the object.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString ComboBoxAccessible::text(int startOffset, int endOffset) const {
    const QString shown = Box()->currentText();
    // An end past the text is cut by mid: offsets 4 to 10 of a six-character text give its last
    // two characters.
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size()) return {};
    return shown.mid(startOffset, endOffset - startOffset);
}

int ComboBoxAccessible::characterCount() const { return static_cast<int>(Box()->currentText().size()); }

QString ComboBoxAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString ComboBoxAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return Box()->currentText();
    if (t == QAccessible::Description && Box()->OnDescribe) return Box()->OnDescribe();
    // A box nobody named is known by what it shows, as Qt's own is.
    if (t == QAccessible::Name && Box()->accessibleName().isEmpty()) return Box()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State ComboBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view() && Box()->view()->isVisible();
    s.editable = Box()->isEditable();
    return s;
}

// The list first, then the line edit of an editable box: the order of Qt's own.
int ComboBoxAccessible::childCount() const {
    if (!Box()->view()) return 0;
    return Box()->isEditable() && Box()->lineEdit() ? 2 : 1;
}

QAccessibleInterface* ComboBoxAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    return QAccessible::queryAccessibleInterface(Box()->lineEdit());
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* c) const {
    for (int i = 0; i < childCount(); ++i) {
        // Comparing pointers works because Qt caches one interface per object and returns the same
        // one for each query.
        if (child(i) == c) return i;
    }
    return -1;
}

QStringList ComboBoxAccessible::actionNames() const { return {showMenuAction(), pressAction()}; }

void ComboBoxAccessible::doAction(const QString& actionName) {
    if (actionName == showMenuAction() || actionName == pressAction()) Box()->showPopup();
}

}  // namespace widgets
