// TForm1's components without a place on the window: the file-open dialog,
// the clock's timer and the two image lists.
#include <QTimer>

#include "ui/art/clock_glyphs.h"
#include "ui/art/sort_images.h"
#include "ui/table_place.h"
#include "ui/telspr.h"

namespace ui {

void TForm1::CreateComponents() {
    odBase.Filter = QStringLiteral("Телефонная база данных|*.dbf");
    odBase.DefaultExt = QStringLiteral("*.dbf");
    // Until a choice is asked for: SelectBase sets the place for each one.
    odBase.InitialDir = FirstTablePlace();

    // Created stopped; the clock face's part decides when it runs.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    // A timer of 0 ms fires once the window system's waiting events, the
    // keys among them, have been dealt with.
    typedSearch_ = new QTimer(this);
    typedSearch_->setObjectName(QStringLiteral("typedSearch"));
    typedSearch_->setSingleShot(true);
    typedSearch_->setInterval(0);

    ImageSortList.Add(art::SortArrowUp());
    ImageSortList.Add(art::SortArrowDown());
    ImageSortList.Add(art::TelephoneMark());
    for (int i = 0; i < art::kClockGlyphCount; ++i) ImageListClock.Add(art::ClockGlyph(i));
}

}  // namespace ui
