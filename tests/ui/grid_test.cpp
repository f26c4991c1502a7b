// The results grid: fitting the columns, drawing the cells, filling the grid
// from the found list and emptying it; and the string grid and its compact
// cell store underneath.
#include <QAccessible>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/base.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"
#include "text/cp1251.h"
#include "text/dos_win.h"
#include "ui/widgets/grid_cells.h"
#include "ui/widgets/screen.h"
#include "ui_support.h"

namespace uitest {
namespace {

using Widths = std::array<int, 5>;
using store::SortDir;
using store::TBase;
using store::TBaseRec;
using store::TelBase;

Widths WidthsOf(const widgets::TStringGrid& grid) {
    Widths w{};
    for (int c = 0; c < 5; ++c) w[static_cast<std::size_t>(c)] = grid.ColWidths(c);
    return w;
}

void SetWidths(widgets::TStringGrid& grid, const Widths& w) {
    for (int c = 0; c < 5; ++c) grid.SetColWidths(c, w[static_cast<std::size_t>(c)]);
}

class FitColumnsTest : public FormTest {};

// How far a column gives way: the designed 16 pixels (scaled), or the
// style's own scroll bar where that is wider. The platforms really differ
// here: the classic style's bar is 16 pixels on Linux, but on Windows the
// style draws the system's bar, 17 pixels on Windows 10 and 11 and under Wine.
int GiveWay(const QWidget& grid, int designed) {
    return std::max(designed, grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid));
}

TEST_F(FitColumnsTest, NarrowsOneColumnForLongListsAndWidensItBack) {
    using ColumnFitTag = ui::TForm1::ColumnFitTag;
    using enum ui::TForm1::ColumnFitTag;
    // FitColumns decides from three things: the present widths, the state kept in the grid's Tag,
    // and the found count. A case sets all three and checks the widths and the Tag afterwards.
    struct Case {
        const char* what;
        int ppi;
        Widths before;
        ColumnFitTag fit;
        int found;
        Widths after;
        ColumnFitTag fitAfter;
    };
    // At 96 pixels per inch the columns fill 505 of the grid's 513 pixels as
    // designed; at 120, 633 of 641.
    const int g = GiveWay(*form->DBTable, 16);
    // 20 is the 16 designed pixels at a scale of 1.25.
    const int g120 = GiveWay(*form->DBTable, 20);
    // Ten entries or more make a long list, nine or fewer a short one. At 96 pixels per inch the
    // widths are managed while their sum lies between 505 - g and 505: a sum of 506 or 504 - g
    // leaves both widths and Tag alone. Column 4 gives way while it is wider than 64 (80 at scale
    // 1.25), and otherwise column 2, if that is wide enough. Widening back adds g to column 4
    // whichever column had shrunk.
    const Case cases[] = {
        {"long list narrows column 4",
         96,
         {65, 170, 155, 50, 65},
         cfDesigned,
         10,
         {65, 170, 155, 50, 65 - g},
         cfNarrowed},
        {"second long list changes nothing",
         96,
         {65, 170, 155, 50, 65 - g},
         cfNarrowed,
         500,
         {65, 170, 155, 50, 65 - g},
         cfNarrowed},
        {"short list widens column 4 back",
         96,
         {65, 170, 155, 50, 65 - g},
         cfNarrowed,
         9,
         {65, 170, 155, 50, 65},
         cfDesigned},
        {"empty list widens column 4 back",
         96,
         {65, 170, 155, 50, 65 - g},
         cfNarrowed,
         0,
         {65, 170, 155, 50, 65},
         cfDesigned},
        {"short list while filling changes nothing",
         96,
         {65, 170, 155, 50, 65},
         cfDesigned,
         9,
         {65, 170, 155, 50, 65},
         cfDesigned},
        {"column 4 at its threshold: column 2 gives way",
         96,
         {65, 170, 156, 50, 64},
         cfDesigned,
         10,
         {65, 170, 156 - g, 50, 64},
         cfNarrowed},
        {"no column above its threshold: Tag only",
         96,
         {75, 155, 150, 65, 60},
         cfDesigned,
         10,
         {75, 155, 150, 65, 60},
         cfNarrowed},
        {"narrowed state widened back whatever column gave way",
         96,
         {65, 170, 156 - g, 50, 64},
         cfNarrowed,
         3,
         {65, 170, 156 - g, 50, 64 + g},
         cfDesigned},
        {"lowest sum still managed",
         96,
         {65, 170, 155, 50, 65 - g},
         cfDesigned,
         10,
         {65, 170, 155 - g, 50, 65 - g},
         cfNarrowed},
        {"foreign widths: too wide", 96, {65, 170, 155, 50, 66}, cfDesigned, 10, {65, 170, 155, 50, 66}, cfDesigned},
        {"foreign widths: too narrow",
         96,
         {65, 170, 155, 50, 64 - g},
         cfNarrowed,
         3,
         {65, 170, 155, 50, 64 - g},
         cfNarrowed},
        {"scale 1.25: long list",
         120,
         {81, 212, 193, 62, 85},
         cfDesigned,
         10,
         {81, 212, 193, 62, 85 - g120},
         cfNarrowed},
        {"scale 1.25: back", 120, {81, 212, 193, 62, 85 - g120}, cfNarrowed, 9, {81, 212, 193, 62, 85}, cfDesigned},
        {"scale 1.25: column 4 at its threshold, column 2 gives way",
         120,
         {81, 212, 198, 62, 80},
         cfDesigned,
         10,
         {81, 212, 198 - g120, 62, 80},
         cfNarrowed},
        {"scale 1.25: foreign widths", 120, {81, 212, 193, 62, 86}, cfDesigned, 10, {81, 212, 193, 62, 86}, cfDesigned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neighbouring cases with the same resolution share one form. That is harmless because the
        // widths, the Tag and the count are set afresh below.
        if (widgets::ScreenPixelsPerInch() != c.ppi) CreateForm(c.ppi);
        SetWidths(*form->DBTable, c.before);
        form->DBTable->Tag = c.fit;
        form->FoundCount = c.found;
        form->FitColumns();
        EXPECT_EQ(WidthsOf(*form->DBTable), c.after);
        EXPECT_EQ(form->DBTable->Tag, c.fitAfter);
    }
}

TEST_F(FitColumnsTest, ScaledWindowAsInTheWorkedExample) {
    CreateForm(120);
    // 120 / 96 is 1.25, which a double holds exactly, so an exact comparison works.
    EXPECT_EQ(form->Scale, 1.25);
    EXPECT_EQ(form->DBTable->width(), 641);
    // The first four widths are the designed ones times 1.25 with the fraction dropped: 65 gives
    // 81, 170 gives 212, 155 gives 193, 50 gives 62. The last is 85 and not 81, which brings the
    // sum to 633, 8 pixels short of the grid's 641, just as 505 is of 513.
    EXPECT_EQ(WidthsOf(*form->DBTable), (Widths{81, 212, 193, 62, 85}));
    EXPECT_EQ(form->DBTable->DefaultRowHeight(), 18);
    EXPECT_EQ(form->DBTable->RowHeights(1), 18);
    // The header has a height of its own, 17 * 1.25 = 21.25, cut to 21. Setting the default row
    // height resets all rows, the header included, so the header's height has to be set after it.
    EXPECT_EQ(form->DBTable->RowHeights(0), 21);
    EXPECT_EQ(form->cbSort->ItemHeight(), 16);
    EXPECT_EQ(form->pbClock->geometry(), QRect(499, 406, 128, 21));
    EXPECT_EQ(form->Bevel1->geometry(), QRect(496, 403, 135, 27));
    EXPECT_EQ(form->GroupBox1->geometry(), QRect(10, 230, 451, 151));
    EXPECT_EQ(form->DBFIO->geometry(), QRect(20, 45, 261, 26));
    EXPECT_EQ(form->Label1->geometry(), QRect(17, 10, 156, 20));
    EXPECT_EQ(form->cbSort->geometry().topLeft(), QPoint(10, 27));
    EXPECT_EQ(form->Bevel2->width(), form->Client()->width());
}

// Each case draws one cell through DBTableDrawCell on a recording canvas,
// whose text is 6 pixels a character wide and 13 high. At scale 1 the
// columns start at 0, 66, 237, 393 and 444; the header row is 17 high.
TEST_F(FormTest, DrawCellPlacesCaptionArrowPhoneMarkAndText) {
    struct Case {
        const char* what;
        double scale;
        // 0 sorts by phone, 1 by surname, 2 by address, 3 not at all. Address order puts the arrow
        // on three headers at once: street, house and flat.
        int sortIndex;
        // -1 is ascending and draws image 0, +1 is descending and draws image 1.
        int sortDir;
        // With nothing found, a data cell draws nothing at all, not even its background; the
        // header is drawn regardless.
        int foundCount;
        int col;
        int row;
        widgets::TRect rect;
        std::vector<std::string> log;
    };
    // A caption without an arrow is centred: the 7 letters of the surname header take 42 of 170
    // pixels, so they start at 66 + 64 = 130. With an arrow the caption moves left by the gap plus
    // 6, and the arrow follows the text after the gap: for a gap of 10 the text starts at 130 - 16
    // = 114 and the arrow at 114 + 42 + 10 = 166. The designed gaps are 2 for the phone, 6 for the
    // house and 10 for the others. Vertically, 13 pixels of text in 17 leave 2 above.
    const Case cases[] = {
        {"surname header, ascending",
         1,
         1,
         -1,
         0,
         1,
         0,
         {66, 0, 236, 17},
         {"fill 66,0,236,17", "draw ImageSortList[0] 166,2", "text 114,2 Фамилия"}},
        {"phone header, descending",
         1,
         0,
         +1,
         0,
         0,
         0,
         {0, 0, 65, 17},
         {"fill 0,0,65,17", "draw ImageSortList[1] 47,2", "text 3,2 Телефон"}},
        {"street header, address order",
         1,
         2,
         -1,
         0,
         2,
         0,
         {237, 0, 392, 17},
         {"fill 237,0,392,17", "draw ImageSortList[0] 323,2", "text 283,2 Улица"}},
        {"house header, address order",
         1,
         2,
         -1,
         0,
         3,
         0,
         {393, 0, 443, 17},
         {"fill 393,0,443,17", "draw ImageSortList[0] 421,2", "text 397,2 Дом"}},
        {"flat header, address order",
         1,
         2,
         +1,
         0,
         4,
         0,
         {444, 0, 509, 17},
         {"fill 444,0,509,17", "draw ImageSortList[1] 476,2", "text 454,2 Кв"}},
        {"street header, no sorting", 1, 3, -1, 0, 2, 0, {237, 0, 392, 17}, {"fill 237,0,392,17", "text 299,2 Улица"}},
        {"phone header, surname order", 1, 1, -1, 0, 0, 0, {0, 0, 65, 17}, {"fill 0,0,65,17", "text 11,2 Телефон"}},
        {"surname header, phone order",
         1,
         0,
         -1,
         0,
         1,
         0,
         {66, 0, 236, 17},
         {"fill 66,0,236,17", "text 130,2 Фамилия"}},
        // Gaps at 1.25: 2.5, 7.5 and 12.5 round to the even 2, 8 and 12.
        {"phone header at 1.25",
         1.25,
         0,
         -1,
         0,
         0,
         0,
         {0, 0, 81, 21},
         {"fill 0,0,81,21", "draw ImageSortList[0] 55,4", "text 11,4 Телефон"}},
        {"house header at 1.25",
         1.25,
         2,
         -1,
         0,
         3,
         0,
         {489, 0, 551, 21},
         {"fill 489,0,551,21", "draw ImageSortList[0] 523,4", "text 497,4 Дом"}},
        {"surname header at 1.25",
         1.25,
         1,
         -1,
         0,
         1,
         0,
         {82, 0, 294, 21},
         {"fill 82,0,294,21", "draw ImageSortList[0] 203,4", "text 149,4 Фамилия"}},
        {"phone cell",
         1,
         3,
         -1,
         2,
         0,
         1,
         {0, 18, 65, 33},
         {"fill 0,18,65,33", "draw ImageSortList[2] 2,19", "text 20,19 2345601"}},
        {"street cell", 1, 3, -1, 2, 2, 2, {237, 34, 392, 49}, {"fill 237,34,392,49", "text 242,35 Мира  "}},
        {"blank row of an empty grid", 1, 3, -1, 0, 0, 1, {0, 18, 65, 33}, {}},
    };
    // A header and two data rows, made before the texts are put into rows 1 and 2.
    form->DBTable->SetRowCount(3);
    form->DBTable->SetCellText(0, 1, QStringLiteral("2345601"));
    form->DBTable->SetCellText(2, 2, QStringLiteral("Мира  "));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The scale is set directly on the form, so the gaps are computed for 1.25 while the
        // rectangle comes from the case and the text keeps its 6 by 13 pixels.
        form->Scale = c.scale;
        form->cbSort->SetItemIndex(c.sortIndex);
        SortDir = c.sortDir;
        form->FoundCount = c.foundCount;
        RecordingCanvas canvas;
        // The drawing object refers to the canvas, so the canvas is declared first and outlives
        // it. Both are new in each pass, and the log starts empty.
        widgets::TStringGrid::DrawingOn drawing(*form->DBTable, canvas);
        form->DBTableDrawCell(form->DBTable, c.col, c.row, c.rect, 0);
        EXPECT_EQ(canvas.Log, c.log);
    }
    // The sort direction is shared by the whole program, so it is put back for the tests that
    // follow in the same process.
    SortDir = -1;
}

// --- filling from the found list ---

std::string Dos(const char* utf8) { return WinToDos(*text::Utf8ToCp1251(utf8)); }

class FoundListTest : public FormTest {
protected:
    // Writes a table of numbered entries and opens it as the program's shared table. Phones run
    // from 2345601 and the flat equals the entry's number, while surname, street and house are the
    // same throughout, so a misplaced row shows in the first and last columns.
    void OpenTable(int rows) {
        testkit::DbfTable table;
        for (int i = 1; i <= rows; ++i) {
            table.rows.push_back(
                {{std::to_string(2345600 + i), Dos("Петров А.И."), Dos("Мира"), "5", std::to_string(i)}});
        }
        const std::string path = temp.File("t.dbf");
        table.WriteTo(path);
        base = std::make_unique<TBase>();
        TelBase = base.get();
        TelBase->SetFileName(path);
        ASSERT_EQ(TelBase->Open(), 0);
    }
    // The shared pointer is cleared before the object it points to is destroyed, so nothing can
    // reach a dead table through it. The table also goes before the temporary directory that holds
    // its file.
    void TearDown() override {
        TelBase = nullptr;
        base.reset();
        FormTest::TearDown();
    }
    // An empty record as the criteria matches every entry. The count and the rows, one more than
    // the count for the header, are set before ShowFound, which relies on them.
    void Search() {
        form->FoundCount = TelBase->Find(TBaseRec{});
        form->DBTable->SetRowCount(form->FoundCount + 1);
        form->ShowFound();
    }
    // In edit mode the four items start disabled, so just ShowFound can account for their being
    // enabled later. Out of edit mode they start hidden and enabled, and must stay enabled after
    // either call.
    void EditMode(bool on) {
        for (auto* item : {form->mmEdit_edit, form->pmSort_edit, form->mmEdit_del, form->pmSort_del}) {
            item->setVisible(on);
            item->setEnabled(!on);  // the opposite of what the grid will set
        }
    }
    // True when all four items agree with the expected state; a single one that differs makes it
    // false.
    bool EditAndDeleteEnabled(bool expected) {
        for (auto* item : {form->mmEdit_edit, form->pmSort_edit, form->mmEdit_del, form->pmSort_del})
            if (item->isEnabled() != expected) return false;
        return true;
    }

    testkit::TempDir temp;
    std::unique_ptr<TBase> base;
};

TEST_F(FoundListTest, ShowFoundListsEveryEntryConvertedWithItsBlanks) {
    OpenTable(12);
    Search();
    ASSERT_EQ(form->DBTable->RowCount(), 13);
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        // Cells keep the full width of the table's fields: 7 digits and 3 blanks make 10, the
        // surname's 11 characters and 19 blanks make 30, and the street's 4 and 26 also 30.
        EXPECT_EQ(form->DBTable->Cells(0, i), QString::number(2345600 + i) + QString(3, ' '));
        EXPECT_EQ(form->DBTable->Cells(1, i), QStringLiteral("Петров А.И.") + QString(19, ' '));
        // CellBytes gives the text in Windows-1251 as stored, where Cells gives it as a QString.
        // The table was written in the DOS code page, so this also checks the conversion.
        EXPECT_EQ(form->DBTable->CellBytes(2, i), *text::Utf8ToCp1251("Мира") + std::string(26, ' '));
        EXPECT_EQ(form->DBTable->Cells(3, i), QStringLiteral("5     "));
        EXPECT_EQ(form->DBTable->Cells(4, i).trimmed(), QString::number(i));
    }
    EXPECT_EQ(form->DBTable->ColWidths(4), 65 - GiveWay(*form->DBTable, 16));  // more than nine: fitted
    EXPECT_EQ(form->DBTable->Tag, ui::TForm1::cfNarrowed);
}

TEST_F(FoundListTest, ClearFoundLeavesOneBlankRowAndWidensBack) {
    OpenTable(12);
    Search();
    // Callers set FoundCount; while it still counts a long list the columns stay fitted to it.
    form->ClearFound();
    // ClearFound leaves the count as it is, and the count decides the fit: at 12 column 4 stays
    // narrow, at 0 it gets its 65 pixels back.
    EXPECT_EQ(form->FoundCount, 12);
    EXPECT_EQ(form->DBTable->ColWidths(4), 65 - GiveWay(*form->DBTable, 16));
    form->FoundCount = 0;
    form->ClearFound();
    EXPECT_EQ(form->DBTable->RowCount(), 2);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(form->DBTable->Cells(c, 1), QString());
    EXPECT_EQ(form->DBTable->ColWidths(4), 65);
    EXPECT_EQ(form->DBTable->Tag, ui::TForm1::cfDesigned);
    // Clearing spares the captions in row 0.
    EXPECT_EQ(form->DBTable->Cells(1, 0), QStringLiteral("Фамилия"));
}

TEST_F(FoundListTest, EditAndDeleteCommandsFollowTheGridOnlyInEditMode) {
    OpenTable(3);
    struct Case {
        bool editMode;
        bool show;  // ShowFound, or else ClearFound
        bool expectEnabled;
    };
    // The third value counts in edit mode alone. Outside it the items must keep the enabled state
    // that EditMode gave them, whether the list is shown or cleared.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.editMode ? "edit mode " : "") + (c.show ? "show" : "clear"));
        EditMode(c.editMode);
        if (c.show) {
            Search();
        } else {
            form->FoundCount = 0;
            form->ClearFound();
        }
        // Out of edit mode the hidden items keep what they had.
        EXPECT_TRUE(EditAndDeleteEnabled(c.editMode ? c.expectEnabled : true));
    }
}

// --- the string grid ---

class StringGridTest : public ::testing::Test {
protected:
    // Three columns and five rows, the header among them. With their lines of one pixel the
    // columns take 51 pixels and the rows 16, which the coordinates in the tests below build on.
    StringGridTest() : grid(nullptr, QStringLiteral("grid"), 3, 5) {
        grid.resize(200, 100);
        grid.SetDefaultRowHeight(15);
        for (int c = 0; c < 3; ++c) grid.SetColWidths(c, 50);
    }
    widgets::TStringGrid grid;
};

TEST_F(StringGridTest, DefaultRowHeightResetsEveryRow) {
    grid.SetRowHeights(0, 17);
    grid.SetRowHeights(3, 40);
    EXPECT_EQ(grid.RowHeights(3), 40);
    // Heights set for single rows do not survive a new default, neither the header's 17 nor row
    // 3's 40.
    grid.SetDefaultRowHeight(18);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(grid.RowHeights(r), 18);
}

TEST_F(StringGridTest, CellUnderAPoint) {
    grid.SetRowHeights(0, 17);
    struct Case {
        // A line belongs to the cell before it: x = 50 is the line after column 0 and still counts
        // as column 0, while 51 is column 1. Past the last line, at x = 153 or y = 82, both
        // results are -1, even when the other coordinate is inside.
        int x, y, col, row;
    };
    // Columns 0-50, 51-101, 102-152 with their lines; rows 0-17, 18-33, 34-49...
    const Case cases[] = {{0, 0, 0, 0},     {50, 17, 0, 0},  {51, 18, 1, 1}, {152, 49, 2, 2},
                          {153, 5, -1, -1}, {-1, 5, -1, -1}, {10, 81, 0, 4}, {10, 82, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // No case expects 7, so a coordinate that MouseToCell leaves unwritten is noticed, also on
        // a miss.
        int col = 7, row = 7;
        grid.MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(StringGridTest, DrawCellEventFollowsTheGridsOwnDrawingWithTheStateColours) {
    grid.SetRowCount(3);
    grid.SetCellText(1, 2, QStringLiteral("Мира"));
    grid.SetRow(2);
    RecordingCanvas canvas;
    std::vector<std::string> seen;
    // The handler runs once per cell, after the grid's own fill and text are in the log, so
    // whatever it draws itself lands on top. It returns void, which the ASSERT inside it needs.
    grid.OnDrawCell = [&](QObject*, int col, int row, widgets::TRect, widgets::GridDrawStates state) {
        // The grid has just filled the cell and written its text.
        const auto& log = canvas.Log;
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2].rfind("fill ", 0), 0u);
        EXPECT_EQ(log.back().rfind("text ", 0), 0u);
        const QPalette& pal = grid.palette();
        // During the event the grid's brush still has the colour the cell was filled with, so a
        // handler can go on drawing with it.
        const QColor brush = grid.Canvas().Brush.Color;
        if (row == 0) {
            EXPECT_EQ(state, widgets::gdFixed);
            EXPECT_EQ(brush, pal.color(QPalette::Button));
        } else if (row == 2) {
            // The selected cell is tested for the one flag, since others may be set with it; the
            // header and plain cells must match exactly.
            EXPECT_TRUE(state & widgets::gdSelected);
            EXPECT_EQ(brush, pal.color(QPalette::Highlight));
        } else {
            EXPECT_EQ(state, 0u);
            EXPECT_EQ(brush, pal.color(QPalette::Base));
        }
        seen.push_back(std::to_string(col) + "," + std::to_string(row));
    };
    grid.PaintCells(canvas);
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0", "1,0", "2,0", "0,1", "1,1", "2,1", "0,2", "1,2", "2,2"}));
    // Column 1 starts at 51 and row 2 at 32, and the text is set in by 2 pixels both ways: 53 and
    // 34.
    EXPECT_NE(std::find(canvas.Log.begin(), canvas.Log.end(), "text 53,34 Мира"), canvas.Log.end());
}

TEST_F(StringGridTest, RowCountKeepsAHeaderAndADataRowAndTheSelectionInside) {
    grid.SetRowCount(100);
    grid.SetRow(99);
    EXPECT_EQ(grid.Row(), 99);
    EXPECT_GT(grid.TopRow(), 1);
    // A count of 1 is raised to 2, the header and one data row. The selection at 99 and the
    // scrolled view are then outside the grid, and both come back to row 1.
    grid.SetRowCount(1);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(StringGridTest, MovingTheSelectionScrollsJustEnoughToShowIt) {
    grid.SetRowCount(101);
    grid.show();
    // Rows of 15 pixels and their lines under a header of the same; the
    // line after the last row in view need not fit.
    const int fit = (grid.viewport()->height() - 16 + 1) / 16;
    // The + 1 in the row count above forgives the last row its line: a viewport of 95 pixels gives
    // 80 / 16 = 5 rows, where 79 / 16 would give 4.
    ASSERT_GE(fit, 2);
    struct Case {
        const char* what;
        std::function<void()> move;
        int row;
        int topRow;
    };
    // The moves build on one another, so their order matters. With 5 rows in view, going to row 6
    // makes 2 the top row, and row 60 makes it 56, with 60 at the bottom. Row 3 lies above that
    // and becomes the top itself. End leaves 96 on top, and Up to 99 stays in view, so nothing
    // scrolls.
    const Case cases[] = {
        {"the last row in view", [&] { grid.SetRow(fit); }, fit, 1},
        {"one row below", [&] { grid.SetRow(fit + 1); }, fit + 1, 2},
        {"far down", [&] { grid.SetRow(60); }, 60, 60 - fit + 1},
        {"back up above the top", [&] { grid.SetRow(3); }, 3, 3},
        {"End", [&] { QTest::keyClick(&grid, Qt::Key_End); }, 100, 100 - fit + 1},
        {"Up from the end stays", [&] { QTest::keyClick(&grid, Qt::Key_Up); }, 99, 100 - fit + 1},
        {"Home", [&] { QTest::keyClick(&grid, Qt::Key_Home); }, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.move();
        EXPECT_EQ(grid.Row(), c.row);
        EXPECT_EQ(grid.TopRow(), c.topRow);
    }
}

// A list of ten million rows through a reader: the grid asks only for the
// cells it draws, and a screen reader for the cells it reads, wherever they are.
class ReadDataRowsTest : public StringGridTest {
protected:
    // Ten million data rows and the header; the last row's index is kRows - 1, or 10,000,000.
    static constexpr int kRows = 10'000'001;
    ReadDataRowsTest() {
        grid.SetRowCount(3);
        grid.SetCellText(0, 0, QStringLiteral("Тел"));
        // Text put in a data cell before the reader is set. The last test of this class shows that
        // the reader hides it and that it does not return when the reader is removed.
        grid.SetCellText(1, 2, QStringLiteral("held"));
        grid.SetRowCount(kRows);
        // The reader fills in the text of one cell and notes the request, column first. The text
        // names its own row and column, so a cell fetched from the wrong place is recognised; its
        // two trailing blanks must come through uncut.
        grid.ReadDataRowsThrough([this](int col, int row, std::string& win1251) {
            asked.emplace_back(col, row);
            win1251 = "r" + std::to_string(row) + "c" + std::to_string(col) + "  ";
        });
    }
    std::vector<std::pair<int, int>> asked;
};

TEST_F(ReadDataRowsTest, PaintingAsksOnlyForTheCellsInView) {
    RecordingCanvas canvas;
    grid.PaintCells(canvas);
    // Rows of 15 pixels and their lines, under the header.
    const int inView = grid.viewport()->height() / 16;
    // The whole height divided by 16 also allows for a last row that is partly in view: at 100
    // pixels it gives 6, where rows 1 to 5 fit and row 6 starts at 96.
    ASSERT_LT(inView, 100);
    ASSERT_FALSE(asked.empty());
    for (const auto& [col, row] : asked) {
        EXPECT_GE(row, 1);
        EXPECT_LE(row, inView);
        EXPECT_LT(col, 3);
    }
    // No more requests than cells in view, so painting does not fetch the same cell repeatedly.
    EXPECT_LE(asked.size(), static_cast<std::size_t>(inView) * 3u);
    EXPECT_NE(std::find(canvas.Log.begin(), canvas.Log.end(), "text 53,18 r1c1  "), canvas.Log.end());
    // The header keeps coming from the grid's own cells while a reader serves the data rows.
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Тел"));

    asked.clear();
    grid.SetRow(kRows - 1);
    RecordingCanvas atTheEnd;
    grid.PaintCells(atTheEnd);
    for (const auto& [col, row] : asked) EXPECT_GE(row, kRows - inView);
    // Reading a cell directly goes through the reader too.
    EXPECT_EQ(grid.CellBytes(2, kRows - 1), "r10000000c2  ");
}

TEST_F(ReadDataRowsTest, ScreenReadersReadAnyCellWithoutPainting) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    // For a screen reader the header is no row: its rows count from 0 at the grid's row 1. Hence
    // kRows - 1 rows in all, and row kRows - 2 below is the grid's row 10,000,000.
    EXPECT_EQ(table->rowCount(), kRows - 1);
    EXPECT_EQ(table->cellAt(kRows - 2, 1)->text(QAccessible::Name), QStringLiteral("r10000000c1  "));
    EXPECT_EQ(table->columnDescription(0), QStringLiteral("Тел"));
    // One request in all: neither counting the rows, nor making the cell, nor describing the
    // column asks the reader for anything.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, kRows - 1}}));
}

// The table's children are its header and the rows in view, whatever the
// list's length: a reader or a bridge walking them (AT-SPI's GetChildren
// makes an interface for each) meets a screenful, not fifty million cells.
// Every row stays within reach through the table, and the selected row is a
// child wherever it is.
TEST_F(ReadDataRowsTest, ChildrenAreTheHeaderAndTheRowsInView) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    struct Case {
        const char* what;
        int row;
    };
    const Case cases[] = {{"at the top", 1}, {"in the middle", 5'000'000}, {"at the end", kRows - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid.SetRow(c.row);
        const int inView = grid.VisibleDataRows();
        ASSERT_GT(inView, 0);
        ASSERT_LT(inView, 100);
        // The children are the header's three cells and then three for each data row in view.
        EXPECT_EQ(iface->childCount(), (inView + 1) * 3);
        EXPECT_EQ(table->rowCount(), kRows - 1);
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            ASSERT_NE(child, nullptr);
            // child and indexOfChild must undo each other, or a reader that looks up its place
            // would lose it.
            EXPECT_EQ(iface->indexOfChild(child), i);
            // Children 0 to 2 are the header, with row -1. After them come the rows from the top
            // one on: with TopRow at 1, child 7 gives 0 + (7 / 3 - 1) = 1, the second data row,
            // and 7 % 3 makes it column 1.
            const int row = i < 3 ? -1 : grid.TopRow() - 1 + (i / 3 - 1);
            EXPECT_EQ(child->tableCellInterface()->rowIndex(), row);
            EXPECT_EQ(child->tableCellInterface()->columnIndex(), i % 3);
        }
        EXPECT_EQ(iface->child(iface->childCount()), nullptr);
        EXPECT_EQ(iface->child(0)->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(iface->child(0)->text(QAccessible::Name), QStringLiteral("Тел"));

        // The selected row's cells: children, read as drawn.
        ASSERT_EQ(table->selectedRows(), QList<int>{c.row - 1});
        const QList<QAccessibleInterface*> selected = table->selectedCells();
        ASSERT_EQ(selected.size(), 3);
        for (int col = 0; col < 3; ++col) {
            // An index from 3 on places the cell among the data rows, after the header's three; -1
            // would mean it is no child.
            EXPECT_GE(iface->indexOfChild(selected[col]), 3);
            EXPECT_EQ(selected[col]->text(QAccessible::Name),
                      QString::fromStdString("r" + std::to_string(c.row) + "c" + std::to_string(col) + "  "));
            EXPECT_TRUE(selected[col]->state().selected);
        }
    }
    // A row out of view is read through the table but is no child.
    QAccessibleInterface* far = table->cellAt(10, 1);
    ASSERT_NE(far, nullptr);
    // The view is at the end of the list after the last case. The table's row 10 is the grid's row
    // 11, hence the text.
    EXPECT_EQ(far->text(QAccessible::Name), QStringLiteral("r11c1  "));
    EXPECT_EQ(iface->indexOfChild(far), -1);
}

// What a screen reader's bridge is sent while the grid is refilled and its
// selection moved: one notice of the new contents per refill and one
// selection (and focus) notice naming the selected row's first cell, never
// one per row or cell.
namespace {
// Qt takes a plain function as its update handler, with no room for captures, so the test hands
// over its list and its grid through these two pointers.
std::vector<std::pair<QAccessible::Event, QString>>* gridEvents = nullptr;
QObject* eventGrid = nullptr;
// Events about the grid and its cells; its scroll bars' are their own.
void RecordGridEvent(QAccessibleEvent* event) {
    if (event->object() != eventGrid) return;
    QAccessibleInterface* about = event->accessibleInterface();
    // The text that goes with the event: whether a model change was a reset, the cell's own text
    // for events about a cell, and empty for other events.
    QString what;
    if (event->type() == QAccessible::TableModelChanged)
        what = static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType() ==
                       QAccessibleTableModelChangeEvent::ModelReset
                   ? QStringLiteral("reset")
                   : QStringLiteral("other change");
    else if (about && about->tableCellInterface())
        what = about->text(QAccessible::Name);
    gridEvents->emplace_back(event->type(), what);
}
}  // namespace

TEST_F(ReadDataRowsTest, ARefillTellsScreenReadersOnceAndTheSelectionNamesItsCell) {
    std::vector<std::pair<QAccessible::Event, QString>> events;
    // Both pointers are set before the handler is installed, as an event may arrive from then on.
    gridEvents = &events;
    eventGrid = &grid;
    QAccessible::installUpdateHandler(RecordGridEvent);
    // Qt raises the events only while a platform's bridge is active: on X
    // with an AT-SPI bus (the ui_grid_screen_reader test), never offscreen.
    for (int i = 0; i < 100 && !QAccessible::isActive(); ++i) QTest::qWait(20);
    if (!QAccessible::isActive()) GTEST_SKIP() << "no accessibility bridge; ui_grid_screen_reader runs this on X";
    QAccessible::installUpdateHandler(RecordGridEvent);
    ASSERT_NE(QAccessible::queryAccessibleInterface(&grid), nullptr);  // a reader is looking
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<QAccessible::Event, QString>> told;
    };
    // The steps run in order on one grid. The first puts in a new reader, whose texts begin with
    // n, and that is why End later names n10000000c0.
    const Case cases[] = {
        {"a refill of every row",
         [&] {
             grid.ReadDataRowsThrough([](int col, int row, std::string& win1251) {
                 win1251 = "n" + std::to_string(row) + "c" + std::to_string(col);
             });
             grid.Repaint();
         },
         {{QAccessible::TableModelChanged, QStringLiteral("reset")}}},
        {"painting again tells nothing", [&] { grid.Repaint(); }, {}},
        {"End", [&] { grid.SetRow(kRows - 1); }, {{QAccessible::SelectionAdd, QStringLiteral("n10000000c0")}}},
        {"the same row again tells nothing", [&] { grid.SetRow(kRows - 1); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Notices left from the setup or the step before are dropped, so the list holds what this
        // step alone caused. It is compared right after the call, so the notice has to go out
        // within it.
        events.clear();
        c.act();
        EXPECT_EQ(events, c.told);
    }
    // The handler is taken off before the pointers are cleared, since it uses them unchecked and
    // the list lives no longer than this test.
    QAccessible::installUpdateHandler(nullptr);
    gridEvents = nullptr;
    eventGrid = nullptr;
}

TEST_F(ReadDataRowsTest, WithoutAReaderTheDataRowsAreEmptyAgain) {
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("r2c1  "));
    grid.ReadDataRowsThrough(nullptr);
    EXPECT_EQ(grid.Cells(1, 2), QString());  // the text held before the reader is gone too
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Тел"));
    // Without a reader the data rows can be written again.
    grid.SetCellText(2, 7, QStringLiteral("seventh"));
    EXPECT_EQ(grid.Cells(2, 7), QStringLiteral("seventh"));
    // Valid rows end at kRows - 1, so kRows is the first that is refused.
    EXPECT_THROW(grid.SetCellText(0, kRows, QStringLiteral("past the end")), std::out_of_range);
}

// --- the compact cell store ---

TEST(GridCellsTest, KeepsEveryCellThroughRewritesShrinkingAndGrowing) {
    widgets::GridCells cells(3, 4);
    cells.Set(0, 1, "a");
    cells.Set(1, 1, "bb");
    cells.Set(2, 3, std::string(300, 'x'));  // a length of two bytes
    cells.Set(0, 2, "c");
    cells.Set(1, 1, "BBB");  // a row that is no longer the last one written
    EXPECT_EQ(cells.Get(0, 1), "a");
    EXPECT_EQ(cells.Get(1, 1), "BBB");
    EXPECT_EQ(cells.Get(2, 1), "");
    EXPECT_EQ(cells.Get(2, 3), std::string(300, 'x'));
    EXPECT_EQ(cells.Get(0, 2), "c");
    EXPECT_EQ(cells.Get(0, 0), "");
    // Reading outside the store gives an empty text, while writing there throws, as the end of
    // this test shows.
    EXPECT_EQ(cells.Get(5, 5), "");
    // Shrinking to two rows keeps rows 0 and 1. Growing back brings empty rows, so what rows 2 and
    // 3 held before must not reappear.
    cells.SetRowCount(2);
    cells.SetRowCount(4);
    EXPECT_EQ(cells.Get(1, 1), "BBB");
    EXPECT_EQ(cells.Get(2, 3), "");
    EXPECT_EQ(cells.Get(0, 2), "");
    // Dropping column 2 leaves the remaining cells of each row in place, although the texts of a
    // row are stored together.
    cells.SetColCount(2);
    EXPECT_EQ(cells.Get(1, 1), "BBB");
    EXPECT_EQ(cells.Get(2, 1), "");
    EXPECT_THROW(cells.Set(2, 1, "z"), std::out_of_range);
}

TEST(GridCellsTest, ListFilledRowByRowHoldsNoMoreThanItsTextAndLengths) {
    widgets::GridCells cells(5, 1);
    const int rows = 20000;
    cells.SetRowCount(rows + 1);
    std::size_t text = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < 5; ++c) {
            // The five columns get 5, 10, 15, 20 and 25 characters, with a letter of their own
            // each.
            const std::string value(static_cast<std::size_t>(5 + c * 5), static_cast<char>('a' + c));
            cells.Set(c, r, value);
            // The one byte is the stored length, enough for short texts. A row thus takes 75 + 5 =
            // 80 bytes and the list 1,600,000; the empty header row adds nothing.
            text += value.size() + 1;
        }
    }
    EXPECT_EQ(cells.BytesHeld(), text);
    // Filling the same rows again with texts of the same lengths, as a
    // re-sorted list of fixed-width fields does, writes over them.
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 5; ++c) cells.Set(c, r, std::string(static_cast<std::size_t>(5 + c * 5), 'z'));
    EXPECT_EQ(cells.BytesHeld(), text);
    EXPECT_EQ(cells.Get(4, rows), std::string(25, 'z'));
    EXPECT_EQ(cells.Get(0, 1), std::string(5, 'z'));
    // Longer texts drop the old copies, which are let go of as they pile up.
    for (int r = 1; r <= rows; ++r) cells.SetRow(r, {"longer text", "b", "c", "d", "e"});
    // A row now holds 11 + 4 characters and 5 lengths, 20 bytes. The limit is twice that for all
    // rows plus 4096, or 804,096 bytes, so replaced texts may take up about as much as the live
    // ones before they must be released.
    EXPECT_LE(cells.BytesHeld(), 2 * static_cast<std::size_t>(rows) * 20 + 4096);
    EXPECT_EQ(cells.Get(0, rows), "longer text");
    EXPECT_EQ(cells.Get(4, 1), "e");
    // Six texts do not fit five columns, and the row is refused rather than cut short.
    EXPECT_THROW(cells.SetRow(1, {"1", "2", "3", "4", "5", "6"}), std::out_of_range);
}

}  // namespace
}  // namespace uitest
