// A combo box in the two styles the window uses: an edit field with a
// drop-down list (the street criterion), and a drop-down list the user can
// only pick from, whose items the program draws itself through a draw-item
// handler (the sort box). Setting the current item from the program raises
// no change event; picking an item does, also when it is the current one.
#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets/canvas.h"
#include "ui/widgets/typing.h"

namespace widgets {

enum class TComboStyle { csDropDown, csOwnerDrawFixed };

enum TOwnerDrawState : unsigned { odSelected = 1, odFocused = 2, odComboBoxEdit = 4 };
using OwnerDrawStates = unsigned;

class TComboBox : public QComboBox {
public:
    TComboBox(QWidget* parent, const QString& name, TComboStyle style = TComboStyle::csDropDown);

    TComboStyle Style() const { return style_; }
    void SetStyle(TComboStyle style);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // Makes the item current without raising the change event.
    void SetItemIndex(int index);

    std::string Text1251() const;
    void SetText1251(std::string_view win1251);
    // Replaces the list by these code page 1251 texts, in their order.
    void SetItems1251(const std::vector<std::string>& items);

    // The canvas of the item being drawn; outside drawing, one that measures.
    TCanvas& Canvas();

    int Tag = 0;
    std::function<void(QObject* Sender)> OnChange;
    TKeyPressEvent OnKeyPress;
    UnholdableEvent OnUnholdable;
    std::function<void(QObject* Control, int Index, TRect Rect, OwnerDrawStates State)> OnDrawItem;
    // What a screen reader gives as the box's description, asked each time
    // it reads it; the box's accessible description while unset.
    std::function<QString()> OnDescribe;

    // Draws one item on a canvas whose colours are set for its state; the
    // list's painting and the closed box's both come here.
    void DrawItem(TCanvas& canvas, int index, const TRect& rect, OwnerDrawStates state);

protected:
    void paintEvent(QPaintEvent* event) override;
    // An editable box keeps the focus itself and hands its keys to its line
    // edit by a direct call, past the line edit's filters: the keys that
    // filter would see are dealt with here.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class ItemDelegate;
    void Changed();
    // Keeps the list's selection on the item the box holds, where a screen
    // reader looks for it while the list is closed.
    void SelectHeldItemInList();
    // True when the list holds exactly these items, in this order.
    bool Holds(const std::vector<std::string>& items) const;

    TComboStyle style_;
    int itemHeight_ = 13;
    bool settingIndex_ = false;
    TCanvas* drawing_ = nullptr;
    MeasuringCanvas measuring_;
};

}  // namespace widgets
