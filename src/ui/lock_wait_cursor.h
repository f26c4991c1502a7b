// The hourglass while a change or a search of the window waits for another
// program that holds the table (a reader that was stopped, a long change
// elsewhere): the window is blocked meanwhile, as in any long operation.
#pragma once

#include "store/table_lock.h"
#include "ui/widgets/cursor.h"

namespace ui {

class LockWaitCursor : public store::LockWaitWatch {
public:
    void Waiting() override {
        before_ = widgets::ScreenCursor();
        widgets::SetScreenCursor(widgets::TCursor::crHourGlass);
    }
    // An operation that shows the hourglass itself keeps it.
    void Waited() noexcept override { widgets::SetScreenCursor(before_); }

private:
    widgets::TCursor before_ = widgets::TCursor::crDefault;
};

}  // namespace ui
