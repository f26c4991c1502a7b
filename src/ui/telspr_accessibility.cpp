// What a screen reader calls the window's controls: each criterion field
// the text of its label, the sort box the caption of its group, the two
// counters their texts (which change as the program runs).
#include <QMenu>

#include "ui/telspr.h"

namespace ui {

using namespace widgets;

void TForm1::NameControlsForScreenReaders() {
    const std::pair<QWidget*, TLabel*> fields[] = {
        {DBFIO, lbFIO}, {DBTel, lbTel}, {DBUl, lbUl}, {DBDom, lbDom}, {DBKv, lbKv}};
    for (const auto& [field, label] : fields) {
        field->setAccessibleName(label->text());
        label->setBuddy(field);
    }
    cbSort->setAccessibleName(gbSort->Caption().trimmed());
    for (QWidget* box : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(gbSort)})
        box->setAccessibleName(static_cast<TGroupBox*>(box)->Caption().trimmed());
    pInfo->setAccessibleName(Label1->text());
    DBTable->setAccessibleName(QStringLiteral("Найденные записи"));
    // A reader names a menu as it enters it: the grid's after the grid, the
    // window's after the window.
    pmSort->Menu()->setAccessibleName(DBTable->accessibleName());
    pmAll->Menu()->setAccessibleName(windowTitle());
}

}  // namespace ui
