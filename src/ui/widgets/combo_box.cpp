#include "ui/widgets/combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "ui/widgets/application.h"
#include "ui/widgets/combo_box_accessible.h"
#include "ui/widgets/grid_accessible.h"
#include "ui/widgets/text_1251.h"
#include "ui/widgets/win1251_guard.h"

namespace widgets {

// Draws the items of the drop-down list through the box's draw-item handler.
class TComboBox::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(TComboBox& box) : QStyledItemDelegate(&box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (box_.style_ != TComboStyle::csOwnerDrawFixed) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        QtCanvas canvas(*painter, box_.font());
        canvas.Brush.Color = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        canvas.Font.Color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        box_.DrawItem(canvas, index.row(), TRect::From(option.rect), selected ? odSelected : 0u);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (box_.style_ == TComboStyle::csOwnerDrawFixed) size.setHeight(box_.itemHeight_);
        return size;
    }

private:
    TComboBox& box_;
};

TComboBox::TComboBox(QWidget* parent, const QString& name, TComboStyle style)
    : QComboBox(parent), style_(style), measuring_(font()) {
    setObjectName(name);
    InstallComboBoxAccessibility();
    setItemDelegate(new ItemDelegate(*this));
    // The list keeps the order it was given and never takes in what is typed.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    SetStyle(style);
    QObject::connect(this, &QComboBox::activated, this, [this] {
        if (style_ == TComboStyle::csOwnerDrawFixed) Changed();
    });
    QObject::connect(this, &QComboBox::editTextChanged, this, [this] {
        if (style_ == TComboStyle::csDropDown) Changed();
    });
    QObject::connect(this, &QComboBox::currentIndexChanged, this, [this] { SelectHeldItemInList(); });
    QObject::connect(this, &QComboBox::editTextChanged, this, [this] { SelectHeldItemInList(); });
    ForgetAccessibleInterface(*this);
}

void TComboBox::Changed() {
    if (settingIndex_) return;
    Guarded([this] {
        if (OnChange) OnChange(this);
    });
}

// An editable box holds an item only while its text is that item's, blanks
// and letter case included.
void TComboBox::SelectHeldItemInList() {
    QItemSelectionModel* selection = view() ? view()->selectionModel() : nullptr;
    if (!selection) return;
    const int held = isEditable() ? findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) : currentIndex();
    const QModelIndex item = held < 0 ? QModelIndex() : model()->index(held, modelColumn(), rootModelIndex());
    // Qt's list tells a screen reader of each move of its current item as a
    // move of the focus, whether it has the focus or not, and of each change
    // of its selection: set by the program while the focus is elsewhere (an
    // entry taken for change), the street would be spoken instead of the
    // field the user is in. The hidden list is then not told; a reader reads
    // it afresh when the user comes to the box.
    const QSignalBlocker quiet(hasFocus() || view()->isVisible() ? nullptr : selection);
    if (!item.isValid()) {
        selection->clear();
        return;
    }
    if (selection->currentIndex() != item || !selection->isSelected(item))
        selection->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
}

void TComboBox::SetStyle(TComboStyle style) {
    style_ = style;
    const bool editable = style == TComboStyle::csDropDown;
    if (editable == isEditable()) return;
    setEditable(editable);
    ForgetAccessibleInterface(*this);  // an editable box and a pick list read differently
    SelectHeldItemInList();
    if (editable) {
        setCompleter(nullptr);  // what is typed stays as typed
        lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
        new TypingFilter(*lineEdit(), this, {&OnKeyPress, &OnUnholdable});
        GuardWin1251(*lineEdit(), this, &OnUnholdable);
    }
}

void TComboBox::SetItemHeight(int height) {
    itemHeight_ = height;
    if (view()) view()->doItemsLayout();
}

void TComboBox::SetItemIndex(int index) {
    settingIndex_ = true;
    setCurrentIndex(index);
    settingIndex_ = false;
}

std::string TComboBox::Text1251() const { return ToWin(currentText()); }

// The caret goes to the start, as in TEdit::SetText1251.
void TComboBox::SetText1251(std::string_view win1251) {
    if (!isEditable()) return;
    setEditText(FromWin(win1251));
    lineEdit()->setCursorPosition(0);
}

// A list given what it already holds is left alone: refilling it would move
// its current item away and back, and a screen reader, told of each move,
// would speak the box wherever the focus is (the street field, after the
// file dialog was cancelled and the same table opened again).
bool TComboBox::Holds(const std::vector<std::string>& items) const {
    if (static_cast<std::size_t>(count()) != items.size()) return false;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) != FromWin(items[static_cast<std::size_t>(i)])) return false;
    }
    return true;
}

void TComboBox::SetItems1251(const std::vector<std::string>& items) {
    if (Holds(items)) return;
    const QString text = isEditable() ? currentText() : QString();
    settingIndex_ = true;
    clear();
    for (const auto& item : items) addItem(FromWin(item));
    if (isEditable()) setEditText(text);
    settingIndex_ = false;
}

bool TComboBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride && isEditable() &&
        LeaveKeyToMenu(*lineEdit(), static_cast<QKeyEvent&>(*e))) {
        e->ignore();
        return true;
    }
    return QComboBox::event(e);
}

void TComboBox::keyPressEvent(QKeyEvent* e) {
    if (isEditable() && HandleTypedKey(this, *lineEdit(), *e, {&OnKeyPress, &OnUnholdable})) return;
    QComboBox::keyPressEvent(e);
}

TCanvas& TComboBox::Canvas() {
    if (drawing_) return *drawing_;
    measuring_.SetFont(font());
    return measuring_;
}

void TComboBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, OwnerDrawStates state) {
    TCanvas* outer = drawing_;
    drawing_ = &canvas;
    Guarded([&] {
        if (OnDrawItem) {
            OnDrawItem(this, index, rect, state);
        } else {
            canvas.FillRect(rect);
            canvas.TextOut(rect.Left + 2, rect.Top, itemText(index));
        }
    });
    drawing_ = outer;
}

// The closed owner-drawn box: Qt draws the frame and the button, the
// draw-item handler the current item in the field.
void TComboBox::paintEvent(QPaintEvent* event) {
    if (style_ != TComboStyle::csOwnerDrawFixed) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const bool focused = hasFocus();
    QtCanvas canvas(painter, font());
    canvas.Brush.Color = palette().color(focused ? QPalette::Highlight : QPalette::Base);
    canvas.Font.Color = palette().color(focused ? QPalette::HighlightedText : QPalette::Text);
    canvas.FillRect(TRect::From(field));
    if (currentIndex() < 0) return;
    painter.setClipRect(field);
    DrawItem(canvas, currentIndex(), TRect::From(field), odComboBoxEdit | (focused ? odSelected | odFocused : 0u));
}

}  // namespace widgets
