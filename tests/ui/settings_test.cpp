// Saved settings and closing: the 32-byte block as closing writes it, the
// next start with and without it, the request mark, damaged blocks, places
// off the screens, and a registration key that vanished before closing.
#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <string>

#include "registration/registration_key.h"
#include "registry/registry.h"
#include "session_support.h"
#include "ui/globals.h"
#include "ui/window_place.h"

namespace uitest {
namespace {

using store::SortDir;
using store::TelBase;

class SettingsTest : public SessionTest {};

std::string LE32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8 & 0xFF), static_cast<char>(u >> 16 & 0xFF),
            static_cast<char>(u >> 24 & 0xFF)};
}

// A block as closing writes it; the padding is zero, as the block starts.
std::string Block(bool save, int top, int left, int aboutTop, int aboutLeft, int sortIndex, int dir, bool edit) {
    const std::string pad3(3, '\0');
    return std::string(1, save ? 1 : 0) + pad3 + LE32(top) + LE32(left) + LE32(aboutTop) + LE32(aboutLeft) +
           std::string(1, static_cast<char>(sortIndex)) + pad3 + LE32(dir) + std::string(1, edit ? 1 : 0) + pad3;
}

void ExpectDefaults(const ui::TForm1& form) {
    EXPECT_EQ(form.pos(), QPoint(227, 119));
    EXPECT_EQ(form.cbSort->currentIndex(), 3);
    EXPECT_EQ(form.cbSort->Tag, ui::TForm1::siNone);
    EXPECT_TRUE(form.mmSort_no->isChecked());
    EXPECT_TRUE(form.pmSort_no->isChecked());
    EXPECT_EQ(SortDir, -1);
    EXPECT_FALSE(form.mmEdit_edit->isVisible());
    EXPECT_TRUE(form.mmEdit_off->isChecked());
    EXPECT_FALSE(form.mmBase_opt->isChecked());
    EXPECT_FALSE(ui::Options.SaveSettings());
}

TEST_F(SettingsTest, WhatClosingWithTheMarkStoresComesBackAtTheNextStart) {
    form->move(300, 200);
    form->mmSort_fio->Click();
    form->mmSort_fio->Click();  // the applied order again: descending
    form->mmEdit_on->Click();
    form->mmBase_opt->Click();
    EXPECT_TRUE(form->mmBase_opt->isChecked());
    Restart();

    EXPECT_EQ(StoredBinary(registration::kValueOption), Block(true, 200, 300, 0, 0, 1, +1, true));
    EXPECT_EQ(form->pos(), QPoint(300, 200));
    EXPECT_EQ(form->cbSort->currentIndex(), 1);
    EXPECT_EQ(form->cbSort->Tag, ui::TForm1::siFIO);
    for (const auto* item : {form->mmSort_tel, form->mmSort_fio, form->mmSort_adr, form->mmSort_no, form->pmSort_tel,
                             form->pmSort_fio, form->pmSort_adr, form->pmSort_no})
        EXPECT_EQ(item->isChecked(), item == form->mmSort_fio || item == form->pmSort_fio)
            << item->objectName().toStdString();
    EXPECT_EQ(SortDir, +1);
    EXPECT_TRUE(form->mmEdit_edit->isVisible());
    EXPECT_TRUE(form->mmEdit_on->isChecked());
    EXPECT_TRUE(form->mmBase_opt->isChecked());
    EXPECT_TRUE(dialogs.Messages.empty());

    // The first search sorts in the restored order and direction; the same
    // order chosen again reverses it.
    form->btStartClick(form->btStart);
    ASSERT_EQ(form->FoundCount, 10);
    EXPECT_EQ(form->DBTable->Cells(1, 1).trimmed(), QStringLiteral("Яковлев Я.Я."));
    form->mmSort_fio->Click();
    EXPECT_EQ(SortDir, -1);
    EXPECT_EQ(form->DBTable->Cells(1, 1).trimmed(), QStringLiteral("Абрамов А.А."));
}

TEST_F(SettingsTest, ClosingWithoutTheMarkRemovesTheBlockAndTheDefaultsStand) {
    form->move(300, 200);
    form->mmSort_adr->Click();
    form->mmEdit_on->Click();
    form->mmBase_opt->Click();
    Restart();
    ASSERT_TRUE(StoredBinary(registration::kValueOption));
    form->mmBase_opt->Click();
    EXPECT_FALSE(form->mmBase_opt->isChecked());
    Restart();
    EXPECT_FALSE(StoredBinary(registration::kValueOption));
    ExpectDefaults(*form);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(SettingsTest, TheMarkClickedTwiceIsAsItWasAndTheRegistryUntouched) {
    const std::string before = folder.RegistryContents();
    form->mmBase_opt->Click();
    EXPECT_TRUE(form->mmBase_opt->isChecked());
    EXPECT_EQ(folder.RegistryContents(), before);
    form->mmBase_opt->Click();
    EXPECT_FALSE(form->mmBase_opt->isChecked());
    EXPECT_FALSE(ui::Options.SaveSettings());
    EXPECT_EQ(folder.RegistryContents(), before);
}

TEST_F(SettingsTest, ADamagedBlockIsIgnoredAsAWhole) {
    const std::string good = Block(true, 200, 300, 0, 0, 1, +1, true);
    auto with = [&](std::size_t at, char byte) {
        std::string b = good;
        b[at] = byte;
        return b;
    };
    struct Case {
        const char* what;
        std::function<void()> store;
        bool damaged;
    };
    const Case cases[] = {
        {"a sound block is restored", [&] { StoreBinary(registration::kValueOption, good); }, false},
        {"31 bytes", [&] { StoreBinary(registration::kValueOption, good.substr(0, 31)); }, true},
        {"33 bytes", [&] { StoreBinary(registration::kValueOption, good + '\0'); }, true},
        {"a string", [&] { StoreString(registration::kValueOption, "1"); }, true},
        {"sort index 4", [&] { StoreBinary(registration::kValueOption, with(20, 4)); }, true},
        {"direction 0",
         [&] { StoreBinary(registration::kValueOption, good.substr(0, 24) + LE32(0) + good.substr(28)); }, true},
        {"direction +2",
         [&] { StoreBinary(registration::kValueOption, good.substr(0, 24) + LE32(2) + good.substr(28)); }, true},
        {"direction -2",
         [&] { StoreBinary(registration::kValueOption, good.substr(0, 24) + LE32(-2) + good.substr(28)); }, true},
        {"mark 2", [&] { StoreBinary(registration::kValueOption, with(0, 2)); }, true},
        {"edit mode 2", [&] { StoreBinary(registration::kValueOption, with(28, 2)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        c.store();
        dialogs.Messages.clear();
        StartAgain();
        if (!c.damaged) {
            EXPECT_EQ(form->pos(), QPoint(300, 200));
            EXPECT_EQ(form->cbSort->currentIndex(), 1);
            EXPECT_TRUE(form->mmEdit_edit->isVisible());
            EXPECT_TRUE(dialogs.Messages.empty());
            continue;
        }
        ExpectDefaults(*form);
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("Option")));
    }
    // Closing without the mark then removes what could not be used.
    Restart();
    EXPECT_FALSE(StoredBinary(registration::kValueOption));
}

// The mark of "Искать при вводе" has a value of its own beside the block,
// stored and removed with it; the block keeps its 32 bytes.
TEST_F(SettingsTest, SearchAsTypedIsStoredBesideTheBlockAndComesBack) {
    form->mmFind_astyped->Click();
    form->mmBase_opt->Click();
    Restart();
    EXPECT_EQ(StoredBinary(registration::kValueSearchAsTyped), std::string(1, '\1'));
    EXPECT_EQ(StoredBinary(registration::kValueOption)->size(), 32u);
    EXPECT_TRUE(form->mmFind_astyped->isChecked());

    form->mmFind_astyped->Click();
    Restart();
    EXPECT_EQ(StoredBinary(registration::kValueSearchAsTyped), std::string(1, '\0'));
    EXPECT_FALSE(form->mmFind_astyped->isChecked());

    form->mmFind_astyped->Click();
    form->mmBase_opt->Click();
    Restart();
    EXPECT_FALSE(StoredBinary(registration::kValueSearchAsTyped));
    EXPECT_FALSE(form->mmFind_astyped->isChecked());
    EXPECT_TRUE(dialogs.Messages.empty());
}

// A damaged value leaves the mark off, says so, and takes nothing from the
// block; a block saved before the mark existed restores with the mark off.
TEST_F(SettingsTest, ADamagedSearchAsTypedValueLeavesTheMarkOffAndTheRestStands) {
    const std::string block = Block(true, 200, 300, 0, 0, 1, +1, false);
    struct Case {
        const char* what;
        std::function<void()> store;
        bool checked;
        bool damaged;
    };
    const char* name = registration::kValueSearchAsTyped;
    const Case cases[] = {
        {"on", [&] { StoreBinary(name, std::string(1, '\1')); }, true, false},
        {"off", [&] { StoreBinary(name, std::string(1, '\0')); }, false, false},
        {"missing: saved before the mark", [] {}, false, false},
        {"2", [&] { StoreBinary(name, std::string(1, '\2')); }, false, true},
        {"two bytes", [&] { StoreBinary(name, std::string(2, '\1')); }, false, true},
        {"no bytes", [&] { StoreBinary(name, std::string()); }, false, true},
        {"a string", [&] { StoreString(name, "1"); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        StoreBinary(registration::kValueOption, block);
        c.store();
        dialogs.Messages.clear();
        StartAgain();
        EXPECT_EQ(form->mmFind_astyped->isChecked(), c.checked);
        EXPECT_EQ(form->pos(), QPoint(300, 200));
        EXPECT_EQ(form->cbSort->currentIndex(), 1);
        ASSERT_EQ(dialogs.Messages.size(), c.damaged ? 1u : 0u);
        if (c.damaged) {
            EXPECT_TRUE(dialogs.Messages[0].Text.contains(QStringLiteral("SearchAsTyped")));
        }
        RegisterTable(SmallPhoneBook());  // a registry without the value again
    }
}

// A start-up that ended before it restored the settings never saw them:
// closing without the mark keeps them for a start that gets that far.
TEST_F(SettingsTest, AStartThatFailedBeforeRestoringKeepsTheStoredSettings) {
    const std::string block = Block(true, 200, 300, 0, 0, 1, +1, true);
    form.reset();
    StoreBinary(registration::kValueOption, block);
    const std::string table = testkit::ReadFileBytes(tablePath);
    testkit::WriteFileBytes(tablePath, "not a table");
    StartAgain();
    EXPECT_FALSE(dialogs.Messages.empty());  // the table could not be opened
    EXPECT_FALSE(form->mmBase_opt->isChecked());
    form->close();
    EXPECT_EQ(StoredBinary(registration::kValueOption), block);

    testkit::WriteFileBytes(tablePath, table);
    dialogs.Messages.clear();
    StartAgain();
    EXPECT_EQ(form->pos(), QPoint(300, 200));
    EXPECT_TRUE(form->mmBase_opt->isChecked());
}

TEST_F(SettingsTest, APlaceOffTheScreenIsMovedOntoIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        int left;
        int top;
        bool stays;
    };
    const Case cases[] = {
        {"far right and above", screen.right() + 5000, screen.top() - 3000, false},
        {"far left and below", -100000, screen.bottom() + 10, false},
        {"the title bar partly on the screen", screen.left() - 100, screen.top() + 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        StoreBinary(registration::kValueOption, Block(true, c.top, c.left, 0, 0, 3, -1, false));
        StartAgain();
        const QRect frame = form->frameGeometry();
        if (c.stays) {
            EXPECT_EQ(form->pos(), QPoint(c.left, c.top));
        } else {
            EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
            // The nearest place: against the edge it crossed.
            if (c.left > screen.right()) {
                EXPECT_EQ(frame.right(), screen.right());
            } else {
                EXPECT_EQ(frame.left(), screen.left());
            }
        }
        EXPECT_TRUE(dialogs.Messages.empty());
    }
}

TEST(PlaceOnScreensTest, LeavesAReachableTitleBarAndMovesAnotherToTheNearestScreen) {
    const QList<QRect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const QSize size(528, 400);
    const int title = 20;
    struct Case {
        const char* what;
        QPoint at;
        QPoint placed;
    };
    const Case cases[] = {
        {"inside the first screen", {100, 100}, {100, 100}},
        {"28 pixels of title on the screen", {-500, 100}, {0, 100}},
        {"128 pixels of title on the screen", {-400, 100}, {-400, 100}},
        {"the title bar's top above the screen", {100, -5}, {100, 0}},
        {"on the second screen, partly past its right edge", {3000, 500}, {3000, 500}},
        {"right of every screen", {3300, 500}, {2672, 500}},
        {"below the shorter screen: the nearer one", {2000, 1050}, {2000, 624}},
        {"below the taller screen", {100, 1200}, {100, 680}},
        {"across the two screens", {1700, 300}, {1700, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::PlaceOnScreens(QRect(c.at, size), title, screens), c.placed);
    }
    EXPECT_EQ(ui::PlaceOnScreens(QRect({-3000, 0}, QSize(2000, 400)), title, screens), QPoint(0, 0));
    EXPECT_EQ(ui::PlaceOnScreens(QRect({-3000, 0}, size), title, {}), QPoint(-3000, 0));
}

TEST_F(SettingsTest, ClosingCompletesWhenTheKeyVanishedAndSaysTheSettingsAreLost) {
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark ? "with the mark" : "without the mark");
        RegisterTable(SmallPhoneBook());
        CreateForm(96);
        if (mark) form->mmBase_opt->Click();
        platform::Registry().DeleteKey(registration::kRegistrationKey);
        form->show();
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(TelBase, nullptr);
        EXPECT_EQ(ui::Reg, nullptr);
        EXPECT_FALSE(platform::Registry().KeyExists(registration::kRegistrationKey));
        ASSERT_EQ(dialogs.Messages.size(), mark ? 1u : 0u);
        if (mark) {
            EXPECT_TRUE(dialogs.Messages[0].Text.startsWith(QStringLiteral("Настройки не сохранены")));
        }
        dialogs.Messages.clear();
    }
}

}  // namespace
}  // namespace uitest
