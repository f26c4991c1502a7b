// Qt's own texts read in Russian, whatever the locale: the file dialog the
// program opens to choose a table, and the context menu of a field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "ui/widgets/user_dialogs.h"

namespace uitest {
namespace {

// A text that is not found stays empty, so the test fails on the comparison that names it.
struct FileDialogTexts {
    QString accept, cancel, lookIn, fileName, fileType;
};

// The texts of the dialog the program itself opens, read while it is open.
FileDialogTexts TextsOfTheProgramsFileDialog() {
    FileDialogTexts texts;
    // OpenFile does not return while its modal dialog is open, so the reading is queued beforehand
    // and runs inside the dialog's own event loop. Capturing by reference is sound because this
    // function is still waiting in OpenFile then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons && buttons->button(QDialogButtonBox::Open))
            texts.accept = buttons->button(QDialogButtonBox::Open)->text();
        if (buttons && buttons->button(QDialogButtonBox::Cancel))
            texts.cancel = buttons->button(QDialogButtonBox::Cancel)->text();
        // These are the object names Qt gives the labels in its own widget dialog; a native system
        // dialog would have no such children. Each pair carries a pointer to the member that
        // receives the text.
        for (auto [label, text] : {std::pair{"lookInLabel", &texts.lookIn},
                                   {"fileNameLabel", &texts.fileName},
                                   {"fileTypeLabel", &texts.fileType}})
            if (auto* l = dialog->findChild<QLabel*>(QString::fromLatin1(label))) *text = l->text();
        // Rejecting ends the modal loop and lets OpenFile return, so it comes after all the
        // reading.
        dialog->reject();
    });
    // Drops any scripted dialogs set earlier, so that the call below opens the real one.
    widgets::SetUserDialogs(nullptr);
    widgets::UserDialogs().OpenFile({QStringLiteral("Укажите файл"),
                                     QStringLiteral("Телефонная база данных|*.dbf"),
                                     QStringLiteral("*.dbf"),
                                     {},
                                     {}});
    return texts;
}

// The ampersands mark the keyboard mnemonics and are part of the translation, so they are compared
// too.
TEST(QtTranslationsTest, TheFileDialogReadsInRussian) {
    const FileDialogTexts texts = TextsOfTheProgramsFileDialog();
    EXPECT_EQ(texts.accept, QStringLiteral("&Открыть"));
    EXPECT_EQ(texts.cancel, QStringLiteral("Отмена"));
    EXPECT_EQ(texts.lookIn, QStringLiteral("Перейти к:"));
    EXPECT_EQ(texts.fileName, QStringLiteral("&Имя файла:"));
    EXPECT_EQ(texts.fileType, QStringLiteral("Типы файлов:"));
}

TEST(QtTranslationsTest, AFieldsContextMenuReadsInRussian) {
    QLineEdit field;
    field.setText(QStringLiteral("Мира"));
    // The caller has to delete this menu. Declared after the field, it goes first.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    // Qt puts the shortcut after a tab in the action's text, and shortcuts differ between
    // platforms. Only the part before the tab is kept: "&Копировать" followed by a tab and Ctrl+C
    // gives "&Копировать".
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(texts, QStringList({"&Отменить действие", "&Повторить действие", "&Вырезать", "&Копировать", "В&ставить",
                                  "Удалить", "Выделить всё"}));
}

}  // namespace
}  // namespace uitest
