#include "ui/widgets/menus.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "ui/widgets/application.h"

namespace widgets {

// --- items of one menu ---

TMenuItem* TMenuItems::Add(const QString& name, const QString& caption) {
    QMenu* menu = ItemsMenu();
    auto* action = new QAction(menu);
    menu->addAction(action);
    auto* item = new TMenuItem(owner_, name, action, this);
    item->SetCaption(caption);
    items_.push_back(item);
    return item;
}

TMenuItem* TMenuItems::Find(const QString& name) const {
    for (auto* item : items_) {
        if (item->objectName() == name) return item;
    }
    return nullptr;
}

void TMenuItems::UncheckOtherRadioItems(const TMenuItem* checked) {
    for (auto* item : items_) {
        if (item != checked && item->radio_ && item->checked_) {
            item->checked_ = false;
            item->ShowState();
        }
    }
}

// Qt checks a checkable action as soon as it is triggered; the program's
// items keep their marks until a handler sets them, so the marks are put
// back before the handler runs.
void TMenuItems::ShowStoredChecks() {
    for (auto* item : items_) item->ShowState();
}

// The group only makes Qt draw radio marks; which item is checked is ours.
QActionGroup* TMenuItems::RadioGroup() {
    if (!radioGroup_) {
        radioGroup_ = new QActionGroup(ItemsMenu());
        radioGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    return radioGroup_;
}

// --- one item ---

TMenuItem::TMenuItem(QObject* owner, const QString& name, QAction* action, TMenuItems* container)
    : QObject(owner), action_(action), container_(container) {
    setObjectName(name);
    action_->setObjectName(name);
    QObject::connect(action_, &QAction::triggered, this, [this] { Chosen(); });
}

void TMenuItem::Chosen() {
    if (container_) container_->ShowStoredChecks();
    Click();
}

void TMenuItem::Click() {
    Guarded([this] {
        if (OnClick) OnClick(this);
    });
}

void TMenuItem::SetCaption(const QString& caption) {
    caption_ = caption;
    const bool separator = caption == QStringLiteral("-");
    action_->setSeparator(separator);
    if (!separator) action_->setText(caption);
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    ShowState();
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    ShowState();
}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    if (checked && radio_ && container_) container_->UncheckOtherRadioItems(this);
    ShowState();
}

void TMenuItem::SetRadioItem(bool radio) {
    radio_ = radio;
    if (radio && container_) {
        container_->RadioGroup()->addAction(action_);
    } else if (action_->actionGroup()) {
        action_->actionGroup()->removeAction(action_);
    }
    if (checked_ && radio && container_) container_->UncheckOtherRadioItems(this);
    ShowState();
}

void TMenuItem::SetDefault(bool isDefault) {
    default_ = isDefault;
    QFont font = action_->font();
    font.setBold(isDefault);
    action_->setFont(font);
    if (container_) {
        QMenu* menu = container_->ItemsMenu();
        if (isDefault) {
            menu->setDefaultAction(action_);
        } else if (menu->defaultAction() == action_) {
            menu->setDefaultAction(nullptr);
        }
    }
}

void TMenuItem::SetShortCut(const QKeySequence& key) {
    action_->setShortcut(key);
    action_->setShortcutContext(Qt::WindowShortcut);
}

bool TMenuItem::Reachable() const {
    if (!enabled_ || !visible_) return false;
    if (auto* holder = dynamic_cast<const TMenuItem*>(container_)) return holder->Reachable();
    return true;
}

void TMenuItem::ShowState() {
    action_->setCheckable(checked_ || radio_);
    action_->setChecked(checked_);
    action_->setVisible(visible_);
    action_->setEnabled(enabled_);
    // A disabled menu disables its menu action too, and Qt then ignores the
    // shortcut keys of the items in it.
    if (subMenu_) subMenu_->setEnabled(enabled_);
}

// --- menus of the menu bar ---

TSubMenu::TSubMenu(QObject* owner, const QString& name, QMenu* menu)
    : TMenuItem(owner, name, menu->menuAction(), nullptr), TMenuItems(owner), menu_(menu) {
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

TSubMenu* TMainMenu::Add(const QString& name, const QString& caption) {
    auto* menu = new QMenu(caption, bar_);
    bar_->addMenu(menu);
    auto* sub = new TSubMenu(this, name, menu);
    sub->SetCaption(caption);
    menus_.push_back(sub);
    return sub;
}

bool TMainMenu::IsShortCut(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (const auto* menu : menus_) {
        if (!menu->Reachable()) continue;
        for (const auto* item : menu->Items()) {
            if (item->Reachable() && !item->ShortCut().isEmpty() && item->ShortCut() == pressed) return true;
        }
    }
    return false;
}

// --- pop-up menus ---

TPopupMenu::TPopupMenu(QWidget* owner, const QString& name) : QObject(owner), TMenuItems(owner) {
    setObjectName(name);
    menu_ = new QMenu(owner);
    menu_->setObjectName(name);
}

void TPopupMenu::Popup(const QPoint& globalPos) { menu_->popup(globalPos); }

}  // namespace widgets
