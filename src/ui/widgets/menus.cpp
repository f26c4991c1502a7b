#include "ui/widgets/menus.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "ui/widgets/application.h"

namespace widgets {

// --- items of one menu ---

TMenuItem* MenuItems::Add(const QString& name, const QString& caption) {
    QMenu* menu = ItemsMenu();
    auto* action = new QAction(menu);
    if (caption == QStringLiteral("-"))
        action->setSeparator(true);
    else
        action->setText(caption);
    menu->addAction(action);
    auto* item = new TMenuItem(owner_, name, action, this);
    items_.push_back(item);
    return item;
}

TMenuItem* MenuItems::Find(const QString& name) const {
    for (auto* item : items_) {
        if (item->objectName() == name) return item;
    }
    return nullptr;
}

void MenuItems::UncheckOtherRadioItems(const TMenuItem* checked) {
    for (auto* item : items_) {
        if (item != checked && item->RadioItem() && item->isChecked()) item->setChecked(false);
    }
}

// --- one item ---

TMenuItem::TMenuItem(QObject* owner, const QString& name, QAction* action, MenuItems* container)
    : QObject(owner), action_(action), container_(container) {
    setObjectName(name);
    action_->setObjectName(name);
    QObject::connect(action_, &QAction::triggered, this, [this](bool checked) { Chosen(checked); });
}

// Qt ticks or unticks a checkable action as it is triggered; the program's
// items keep their marks until a handler sets them, so Qt's change is taken
// back before the handler runs.
void TMenuItem::Chosen(bool checkedByQt) {
    if (action_->isCheckable()) action_->setChecked(!checkedByQt);
    Click();
}

void TMenuItem::Click() {
    Guarded([this] {
        if (OnClick) OnClick(this);
    });
}

void TMenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    action_->setEnabled(enabled);
    // A disabled menu disables its menu action too, and Qt then ignores the
    // shortcut keys of the items in it.
    if (subMenu_) subMenu_->setEnabled(enabled);
}

// Only a checked item or a radio item shows a mark.
void TMenuItem::setChecked(bool checked) {
    if (checked) action_->setCheckable(true);
    action_->setChecked(checked);
    if (!checked) action_->setCheckable(RadioItem());
    if (checked && RadioItem() && container_) container_->UncheckOtherRadioItems(this);
}

// Qt draws a radio mark for an action of an exclusive group. Each radio item
// has a group of its own, so that Qt unchecks nothing by itself: which radio
// item of a menu is checked stays the program's.
void TMenuItem::SetRadioItem(bool radio) {
    if (radio == RadioItem()) return;
    const bool checked = isChecked();
    if (radio) {
        auto* group = new QActionGroup(action_);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(action_);
    } else {
        QActionGroup* group = action_->actionGroup();
        group->removeAction(action_);
        delete group;
    }
    action_->setCheckable(radio || checked);
    if (checked && radio && container_) container_->UncheckOtherRadioItems(this);
}

bool TMenuItem::isDefault() const { return container_ && container_->ItemsMenu()->defaultAction() == action_; }

void TMenuItem::setDefault(bool makeDefault) {
    QFont font = action_->font();
    font.setBold(makeDefault);
    action_->setFont(font);
    if (!container_) return;
    QMenu* menu = container_->ItemsMenu();
    if (makeDefault) {
        menu->setDefaultAction(action_);
    } else if (menu->defaultAction() == action_) {
        menu->setDefaultAction(nullptr);
    }
}

bool TMenuItem::Reachable() const {
    if (!enabled_ || !isVisible()) return false;
    if (auto* holder = dynamic_cast<const TMenuItem*>(container_)) return holder->Reachable();
    return true;
}

// --- menus of the menu bar ---

SubMenu::SubMenu(QObject* owner, const QString& name, QMenu* menu)
    : TMenuItem(owner, name, menu->menuAction(), nullptr), MenuItems(owner), menu_(menu) {
    subMenu_ = menu;
    menu_->setObjectName(name);
}

namespace {
// Every main menu in existence, to find a window's own.
std::vector<const TMainMenu*>& MainMenus() {
    static std::vector<const TMainMenu*> menus;
    return menus;
}
}  // namespace

TMainMenu::TMainMenu(QObject* owner, const QString& name, QMenuBar* bar) : QObject(owner), bar_(bar) {
    setObjectName(name);
    MainMenus().push_back(this);
}

TMainMenu::~TMainMenu() { std::erase(MainMenus(), this); }

const TMainMenu* TMainMenu::OfWindow(const QWidget& widget) {
    const QWidget* window = widget.window();
    for (const auto* menu : MainMenus()) {
        if (menu->bar_->window() == window) return menu;
    }
    return nullptr;
}

SubMenu* TMainMenu::Add(const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption, bar_);
    bar_->addMenu(menu);
    auto* sub = new SubMenu(this, name, menu);
    menus_.push_back(sub);
    return sub;
}

bool TMainMenu::IsShortCut(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const auto* menu : menus_) {
        if (!menu->Reachable()) continue;
        for (const auto* item : menu->Items()) {
            if (item->Reachable() && !item->shortcut().isEmpty() && item->shortcut() == pressed) return true;
        }
    }
    return false;
}

// --- pop-up menus ---

TPopupMenu::TPopupMenu(QWidget* owner, const QString& name) : QObject(owner), MenuItems(owner) {
    setObjectName(name);
    menu_ = new QMenu(owner);
    menu_->setObjectName(name);
}

void TPopupMenu::Popup(const QPoint& globalPos, bool fromKeyboard) {
    menu_->popup(globalPos);
    if (!fromKeyboard) return;
    for (QAction* action : menu_->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu_->setActiveAction(action);
            return;
        }
    }
}

}  // namespace widgets
