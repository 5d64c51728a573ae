// Columns as wide as what they show: a grid's header never cut, moments on one line, the short
// lists beside a form with every column in sight.

#include "DialogParts.h"
#include "OpsFixture.h"
#include "admin/UnitDept.h"
#include "admin/UnitOpLog.h"
#include "admin/UnitPass.h"
#include "admin/Unitop.h"
#include "database/DataSet.h"
#include "employees/UnitSdept.h"
#include "imports/UnitOutRecord.h"
#include "leave/UnitFree.h"
#include "records/UnitFInOut.h"
#include "records/UnitOpendoor.h"
#include "records/UnitRLog.h"
#include "records/UnitRecord.h"
#include "schedules/UnitSelClass.h"
#include "schedules/Unitappadd.h"
#include "shifts/SlotGrid.h"
#include "shifts/UnitClass.h"
#include "shifts/UnitClassTime.h"
#include "statistics/UnitCheck.h"
#include "widgets/FieldGrid.h"
#include "widgets/UnitProcess.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <functional>
#include <memory>

using namespace rotaworks;

namespace {

class GridWidthsTest : public OpsTest {
protected:
    // Every shown column of `grid` at least as wide as its header needs.
    static void expectHeadersFit(const QTableView& grid, const char* when) {
        const QHeaderView* header = grid.horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                << when << ": " << grid.model()->headerData(c, Qt::Horizontal).toString().toStdString();
        }
    }
    // `text` fits column `column` of `grid` with the cell's margins.
    static void expectTextFits(const QTableView& grid, int column, const QString& text, const char* when) {
        EXPECT_GT(grid.columnWidth(column), grid.fontMetrics().horizontalAdvance(text) + 4)
            << when << ": " << text.toStdString();
    }
};

} // namespace

TEST_F(GridWidthsTest, FieldGridWidensColumnsToTheirCaptionsAndMoments) {
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES "
         "('1', '2026-12-17 07:52:10', 'I', '1')");
    TDataSet records(dm->db().connectionName(), "SELECT Userid, CheckTime, CheckType FROM Checkinout");
    TFieldGrid grid;
    grid.setDataSet(
        &records,
        {{"C1", "员工编号", "Userid"}, {"C2", "考勤时间", "CheckTime"}, {"C3", "状态", "CheckType"}});
    ASSERT_TRUE(records.open());
    // Widths a window set from its own figures, narrower than the captions and the moment.
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 20);
    grid.fitColumnTo(1, platform::MomentSample);
    grid.resize(600, 300);
    grid.show();
    expectHeadersFit(grid, "shown");
    expectTextFits(grid, 1, "2026-12-17 07:52:10", "shown");

    // A caption from the language file, then a larger font from the font settings.
    grid.columns()->setCaption(0, "员工编号（工号）及其所属的部门");
    expectHeadersFit(grid, "longer caption");
    QFont large = grid.font();
    large.setPointSize(large.pointSize() * 2);
    grid.setFont(large);
    expectHeadersFit(grid, "larger font");
    expectTextFits(grid, 1, "2026-12-17 07:52:10", "larger font");
}

// The shift, time-table and operator lists stand beside a form that takes most of the window; at
// the window's own size and at the smallest it allows each still shows all its columns, the last
// one's caption whole.
TEST_F(GridWidthsTest, ShortListsBesideAFormShowEveryColumn) {
    exec("INSERT INTO TimeTable (Timename, Intime, Outtime) VALUES ('上午', '08:00', '12:00')");
    exec("INSERT INTO Schedule (Schname, Cycles, Units) VALUES ('正常班', 1, 1)");
    TSlotGrid slotGrid;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* grid;
    };
    const Case cases[] = {
        {"shift window",
         [this]() -> std::unique_ptr<QWidget> {
             auto form = std::make_unique<TFrmClass>(*dm);
             form->PageControl1->setCurrentIndex(1);
             return form;
         },
         "DB_Class"},
        {"time tables of a shift",
         [&]() -> std::unique_ptr<QWidget> { return std::make_unique<TFrmClassTime>(*dm, &slotGrid); },
         "DB_Time"},
        {"shift assignment",
         [this]() -> std::unique_ptr<QWidget> {
             return std::make_unique<TFrmSelClass>(*dm, "1", std::vector<EmployeeEntry>{{"1", "Ann"}}, [] {});
         },
         "DB_Class"},
        {"operators", [this]() -> std::unique_ptr<QWidget> { return std::make_unique<TFrmop>(*dm); },
         "DB_OP"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        auto* grid = window->findChild<TFieldGrid*>(c.grid);
        ASSERT_TRUE(grid) << c.name;
        for (const bool smallest : {false, true}) {
            if (smallest) window->resize(window->minimumSize());
            QCoreApplication::processEvents();
            expectHeadersFit(*grid, c.name);
            EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width())
                << c.name << (smallest ? " at its smallest" : "");
        }
        window->close();
    }
}

// Every grid column of a moment shows a whole "yyyy-MM-dd hh:mm:ss" on one line once its window shows.
TEST_F(GridWidthsTest, MomentColumnsOfTheLogAndRecordWindowsFitAMoment) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        const char* grid;
        std::vector<int> moments;
    };
    const Case cases[] = {
        {"operation log", [this] { return std::unique_ptr<QWidget>(new TFrmOpLog(*dm)); }, "DB_Oplog", {2}},
        {"record changes",
         [this] { return std::unique_ptr<QWidget>(new TFrmRLog(*dm)); },
         "DB_Record",
         {3, 8}},
        {"punches", [this] { return std::unique_ptr<QWidget>(new TFrmRecord(*dm)); }, "DB_Record", {3}},
        {"leave", [this] { return std::unique_ptr<QWidget>(new TFrmFree(*dm)); }, "DB_Free", {3, 4}},
        {"door openings",
         [this] { return std::unique_ptr<QWidget>(new TFrmOpenDoor(*dm)); },
         "DB_Record",
         {3}},
        {"statistics, punches",
         [this] { return std::unique_ptr<QWidget>(new TFrmCheck(*dm)); },
         "DB_Rec",
         {3}},
        {"statistics, other abnormalities",
         [this] { return std::unique_ptr<QWidget>(new TFrmCheck(*dm)); },
         "DB_abnor",
         {3, 4}},
        {"statistics, shifts",
         [this] { return std::unique_ptr<QWidget>(new TFrmCheck(*dm)); },
         "DB_Class",
         {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        auto* grid = window->findChild<QTableView*>(c.grid);
        ASSERT_TRUE(grid) << c.name;
        for (const int column : c.moments)
            expectTextFits(*grid, column, "2026-12-17 07:52:10", c.name);
        window->close();
    }
}

// The progress window's Stop button holds its caption, beside the gauge.
TEST_F(GridWidthsTest, TheProgressWindowsStopButtonHoldsItsCaption) {
    TFrmProcess progress;
    progress.setStoppable(true);
    progress.show();
    EXPECT_EQ(progress.B_Stop->size(), QSize(80, 23));
    EXPECT_GE(progress.B_Stop->width(), progress.B_Stop->sizeHint().width());
    EXPECT_LT(progress.G_Process->geometry().right(), progress.B_Stop->geometry().left());
}

// The days to add a time table to stand in two columns, each half the list wide.
TEST_F(GridWidthsTest, TheDaysOfATemporaryShiftStandInTwoColumns) {
    TSlotGrid slotGrid;
    slotGrid.SetDayCount(31);
    for (int day = 1; day <= 31; ++day)
        slotGrid.SetLabel(day, QString::number(day));
    TFrmappadd dialog(*dm, &slotGrid);
    dialog.show();
    QCoreApplication::processEvents();
    const QListWidget* list = dialog.CB_List;
    const int half = list->viewport()->width() / 2;
    QSet<int> columns;
    for (int i = 0; i < list->count(); ++i) {
        const QRect at = list->visualItemRect(list->item(i));
        EXPECT_EQ(at.width(), half) << i;
        if (at.right() < list->viewport()->width()) columns << at.left();
    }
    EXPECT_EQ(columns, QSet<int>({0, half}));
    // The first column fills before the second.
    EXPECT_EQ(list->visualItemRect(list->item(1)).left(), 0);
}

// Each day of the list shows its whole label, the weekday included, in either column; also in the
// larger font of a language file.
TEST_F(GridWidthsTest, TheDaysOfATemporaryShiftShowTheirWholeLabels) {
    for (const int fontSize : {9, 14}) {
        FontSet.FontSize = fontSize;
        TSlotGrid slotGrid;
        slotGrid.SetDayCount(31);
        for (int day = 1; day <= 31; ++day)
            slotGrid.SetLabel(day, QStringLiteral("03-%1 星期三").arg(day, 2, 10, QLatin1Char('0')));
        TFrmappadd dialog(*dm, &slotGrid);
        dialog.show();
        QCoreApplication::processEvents();
        const QListWidget* list = dialog.CB_List;
        QStringList cut;
        for (int i = 0; i < list->count(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            if (list->visualRect(index).width() < list->sizeHintForIndex(index).width())
                cut << list->item(i)->text();
        }
        EXPECT_EQ(cut, QStringList()) << "font size " << fontSize;
        dialog.close();
    }
}

// The record browser's columns stand at the widths it names, in a font whose captions and moments
// they hold (a larger one widens them: see above).
TEST_F(GridWidthsTest, TheRecordBrowsersColumnsHaveTheirOwnWidths) {
    FontSet.FontSize = 6;
    TFrmRecord form(*dm);
    form.show();
    QCoreApplication::processEvents();
    const std::pair<int, int> widths[] = {{0, 90}, {1, 96}, {2, 80}, {3, 146}, {4, 96}, {5, 88}};
    for (const auto& [column, width] : widths)
        EXPECT_EQ(form.DB_Record->columnWidth(column), width) << column;
}

// The dialogs of a fixed size of their own never cut what their layouts hold, also in the larger
// font of a language file, which each applies as it shows.
TEST_F(GridWidthsTest, FixedSizeDialogsHoldTheirLayoutsInALargerFont) {
    FontSet.FontSize = 14;
    TSlotGrid slotGrid;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    const Case cases[] = {
        {"departments", [this] { return std::unique_ptr<QWidget>(new TFrmDept(*dm)); }},
        {"transfer", [this] { return std::unique_ptr<QWidget>(new TFrmSdept(*dm, {"1"})); }},
        {"password", [this] { return std::unique_ptr<QWidget>(new TFrmPass(*dm)); }},
        {"forgotten punches", [this] { return std::unique_ptr<QWidget>(new TFrmFInout(*dm)); }},
        {"time table of a shift", [&] { return std::unique_ptr<QWidget>(new TFrmappadd(*dm, &slotGrid)); }},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QWidget> window = c.open();
        window->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->layout()) << c.name;
        const QSize need = window->layout()->totalMinimumSize();
        EXPECT_GE(window->width(), need.width()) << c.name;
        EXPECT_GE(window->height(), need.height()) << c.name;
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << c.name;
        window->close();
    }
}
