// For the programs that draw or measure the window outside the tests: the
// first start's file dialog is answered with the table, and the messages
// pass unseen.
#pragma once

#include <QString>

#include <optional>
#include <utility>

#include "ui/widgets/user_dialogs.h"

namespace uitest {

class FirstStartAnswers : public widgets::DialogProvider {
public:
    explicit FirstStartAnswers(QString table) : table_(std::move(table)) { widgets::SetUserDialogs(this); }
    ~FirstStartAnswers() override { widgets::SetUserDialogs(nullptr); }
    FirstStartAnswers(const FirstStartAnswers&) = delete;
    FirstStartAnswers& operator=(const FirstStartAnswers&) = delete;

    void Message(const QString&, const QString&) override {}
    std::optional<QString> OpenFile(const widgets::OpenFileRequest&) override { return table_; }

private:
    QString table_;
};

}  // namespace uitest
