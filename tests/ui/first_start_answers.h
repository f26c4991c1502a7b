// For the programs that draw or measure the window outside the tests: the
// first start's file dialog is answered with the table, and the messages
// pass unseen.
#pragma once

#include <QString>

#include <optional>
#include <utility>

#include "ui/widgets/user_dialogs.h"

namespace uitest {

class TFirstStartAnswers : public widgets::TUserDialogs {
public:
    explicit TFirstStartAnswers(QString table) : table_(std::move(table)) { widgets::SetUserDialogs(this); }
    ~TFirstStartAnswers() override { widgets::SetUserDialogs(nullptr); }
    TFirstStartAnswers(const TFirstStartAnswers&) = delete;
    TFirstStartAnswers& operator=(const TFirstStartAnswers&) = delete;

    void Message(const QString&, const QString&) override {}
    std::optional<QString> OpenFile(const widgets::TOpenFileRequest&) override { return table_; }

private:
    QString table_;
};

}  // namespace uitest
