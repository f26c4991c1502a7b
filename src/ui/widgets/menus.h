// Menu items as the program uses them: each has a caption, a shortcut key,
// visible, enabled, checked, radio and default states, a Tag and a click
// handler that can be replaced; the caption "-" makes a separator line.
// Choosing an item does not check it by itself; its handler sets the marks. Checking a radio item unchecks the other
// radio items of the same menu. A disabled menu disables its items' shortcut keys.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class QMenu;
class QMenuBar;
class QPoint;
class QWidget;

namespace widgets {

class TMenuItem;

// What holds menu items: a menu of the menu bar, or a pop-up menu.
class MenuItems {
public:
    virtual ~MenuItems() = default;

    TMenuItem* Add(const QString& name, const QString& caption);
    const std::vector<TMenuItem*>& Items() const { return items_; }
    TMenuItem* Find(const QString& name) const;

protected:
    explicit MenuItems(QObject* owner) : owner_(owner) {}
    virtual QMenu* ItemsMenu() const = 0;

private:
    friend class TMenuItem;
    void UncheckOtherRadioItems(const TMenuItem* checked);

    QObject* owner_;
    std::vector<TMenuItem*> items_;
};

// An item reads and sets its states by Qt's names, and they mean what they
// mean for Qt's widgets; the action shows them. Two differ from a bare
// QAction: a hidden item keeps its own enabled state (Qt reports a hidden
// action as disabled), and choosing an item leaves its check mark alone.
class TMenuItem : public QObject {
public:
    QString text() const { return action_->text(); }
    bool isSeparator() const { return action_->isSeparator(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isVisible() const { return action_->isVisible(); }
    void setVisible(bool visible) { action_->setVisible(visible); }
    bool isChecked() const { return action_->isChecked(); }
    // Checking a radio item unchecks the other radio items of its menu.
    void setChecked(bool checked);
    bool RadioItem() const { return action_->actionGroup() != nullptr; }
    void SetRadioItem(bool radio);
    bool isDefault() const;
    void setDefault(bool makeDefault);  // shown in bold
    QKeySequence shortcut() const { return action_->shortcut(); }
    void setShortcut(const QKeySequence& key) { action_->setShortcut(key); }

    int Tag = 0;
    std::function<void(QObject* Sender)> OnClick;

    // What choosing the item does: its click handler, guarded.
    void Click();

    // True when the item can be chosen now: it and every menu above it are
    // enabled and visible.
    bool Reachable() const;

    QAction* Action() const { return action_; }
    MenuItems* Container() const { return container_; }

protected:
    TMenuItem(QObject* owner, const QString& name, QAction* action, MenuItems* container);

private:
    friend class MenuItems;
    friend class TMainMenu;
    friend class SubMenu;
    void Chosen(bool checkedByQt);

    QAction* action_;
    MenuItems* container_;
    QMenu* subMenu_ = nullptr;  // for a menu of the menu bar
    // Qt keeps an action's own enabled state while it is hidden but reports
    // it as disabled; the program's items report what was set.
    bool enabled_ = true;
};

// A menu of the menu bar: an item that holds items.
class SubMenu : public TMenuItem, public MenuItems {
public:
    QMenu* Menu() const { return menu_; }

protected:
    QMenu* ItemsMenu() const override { return menu_; }

private:
    friend class TMainMenu;
    SubMenu(QObject* owner, const QString& name, QMenu* menu);
    QMenu* menu_;
};

class TMainMenu : public QObject {
public:
    TMainMenu(QObject* owner, const QString& name, QMenuBar* bar);
    ~TMainMenu() override;

    // The main menu of the window the widget is in, or null.
    static const TMainMenu* OfWindow(const QWidget& widget);

    SubMenu* Add(const QString& name, const QString& caption);
    const std::vector<SubMenu*>& Menus() const { return menus_; }
    QMenuBar* Bar() const { return bar_; }

    // True when the key is the shortcut of an item that can be chosen now:
    // edits then leave the key to the menu.
    bool IsShortCut(const QKeyEvent& key) const;

private:
    QMenuBar* bar_;
    std::vector<SubMenu*> menus_;
};

class TPopupMenu : public QObject, public MenuItems {
public:
    TPopupMenu(QWidget* owner, const QString& name);

    // Opens the menu at the point. Opened from the keyboard, its first item
    // that can be chosen is highlighted, as Windows does: a screen reader
    // then hears the menu and that item at once, as it does for the menus
    // of the menu bar, instead of nothing until the first arrow key.
    void Popup(const QPoint& globalPos, bool fromKeyboard = false);
    QMenu* Menu() const { return menu_; }

protected:
    QMenu* ItemsMenu() const override { return menu_; }

private:
    QMenu* menu_;
};

}  // namespace widgets
