// The statistics window and the collective correction window, driven through their named parts.

#include "DbTestSupport.h"
#include "OpsFixture.h"
#include "database/DataModule.h"
#include "run/ViewMemory.h"
#include "statistics/UnitCheck.h"
#include "statistics/UnitGroup.h"
#include "statistics/WorkGridModel.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/UnitProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QTimeEdit>
#include <QTimer>
#include <tuple>
#include <vector>

using namespace rotaworks;

namespace {

// Gives every test a database with two departments, one employee in each and an operator who is
// logged in, then drives the real windows through their menu items and widgets. Data enters in two
// ways: punch() writes stored rows for a run or a save to work on, while record() builds rows that
// a test appends to the memory tables of dm, followed by a refresh or filter call so that the grid
// models show them. Results are read back from the models, the memory tables, the database and the
// recorded messages. Globals such as RulesLoaded, CZY and MainSettings steer the windows, so a
// test sets the ones it depends on before it acts.
class StatWindowTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        root = dept("总公司", 0);
        sub = dept("生产部", root);
        // Employee 2 goes in before employee 1, so a list that shows 1 first cannot simply be
        // following the order of insertion.
        employee("2", "乙", sub);
        employee("1", "甲", root);
        login(addOperator("王", "", AllRights(), DeptItem(root) + DeptItem(sub)));
        // The column tests count from an empty table, since each leave class adds a column to the
        // summary grid.
        ASSERT_TRUE(exec("DELETE FROM LeaveClass"));
    }
    // ASSERT_TRUE in a void helper returns from the helper alone: after a failed insert the test
    // is marked as failed but still runs on.
    void punch(const QString& userid, const QString& time, const QString& type) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, '1')");
        q.addBindValue(userid);
        q.addBindValue(time);
        q.addBindValue(type);
        ASSERT_TRUE(q.exec());
    }
    // Builds a row for the memory table and stores nothing. A test that saves such a row needs a
    // punch() with the same employee and time beside it. The type name is the same for every
    // record; error is the text that the record filter sorts the rows by.
    MemRecord record(const QString& userid, const QString& time, const QString& error) {
        MemRecord r;
        r.Ucode = userid;
        r.Checktime = time;
        r.Utypename = "上班签到";
        r.Errorshow = error;
        r.Sensorid = "1";
        return r;
    }
    // Rows are counted as the grid shows them, so after a sort row 0 is the first one on screen.
    // The old selection is cleared first, because Select adds each row to what is already
    // selected.
    void selectRows(QTableView* grid, std::initializer_list<int> rows) {
        grid->clearSelection();
        for (const int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int root = 0;
    int sub = 0;
};

TEST_F(StatWindowTest, StatisticsColumnsFollowTheLeaveClasses) {
    {
        // This window is gone before the classes are inserted. It fixes the base of 21 columns;
        // three classes must then give 21 + 3 = 24.
        TFrmCheck form(*dm);
        form.FormShow();
        EXPECT_EQ(form.CountModel->columnCount(), 21);
    }
    ASSERT_TRUE(exec(
        "INSERT INTO LeaveClass (Classname, Showas) VALUES ('事假', 'S'), ('病假', 'B'), ('婚假', 'H')"));
    TFrmCheck form(*dm);
    form.FormShow();
    ASSERT_EQ(form.CountModel->columnCount(), 24);
    QStringList captions;
    // The class columns are set in between the fixed ones, in the order of insertion: 18 is the
    // leave total, 19 to 21 are the three classes, and 22 and 23 are the last two fixed columns.
    for (int c = 18; c < 24; ++c)
        captions << form.CountModel->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"请假", "事假", "病假", "婚假", "工作时间", "出勤率"}));
    EXPECT_EQ(form.CountModel->headerData(12, Qt::Horizontal).toString(), "节日加班");
    // The menu has no item for column 0, so item i belongs to column i + 1: item 11 is column 12
    // here, and item 19 further down is column 20.
    EXPECT_EQ(form.N53->actions()[11]->text(), "节日加班");
    EXPECT_EQ(form.LeaveLegend, "  S:事假  B:病假  H:婚假");
    EXPECT_TRUE(form.DB_Count->isColumnHidden(0));
    EXPECT_TRUE(form.DB_Count->isColumnHidden(13));
    EXPECT_FALSE(form.N53->actions()[12]->isChecked());
    // N54 brings back column 13, which starts out hidden, but has to leave column 0 hidden, for
    // which the menu offers no item.
    form.Item("N54")->trigger();
    EXPECT_FALSE(form.DB_Count->isColumnHidden(13));
    EXPECT_TRUE(form.DB_Count->isColumnHidden(0));
    // A class column's own item hides it.
    form.N53->actions()[19]->trigger();
    EXPECT_TRUE(form.DB_Count->isColumnHidden(20));
}

TEST_F(StatWindowTest, EmployeeListFollowsTheDepartmentChoice) {
    TFrmCheck form(*dm);
    form.FormShow();
    QStringList entries;
    for (int i = 0; i < form.U_Code->count(); ++i)
        entries << form.U_Code->itemText(i);
    // The first entry stands for all employees; the others are the number, four spaces and the
    // name. Other tests compare against this exact text.
    EXPECT_EQ(entries, QStringList({"全部", "1    甲", "2    乙"}));
    EXPECT_EQ(form.U_Code->currentIndex(), 0);
    form.U_Dept->setCurrentIndex(1);
    entries.clear();
    for (int i = 0; i < form.U_Code->count(); ++i)
        entries << form.U_Code->itemText(i);
    EXPECT_EQ(entries, QStringList({"全部", "2    乙"}));
}

TEST_F(StatWindowTest, HiddenColumnsAreRememberedAndTheSelectionToo) {
    {
        TFrmCheck form(*dm);
        form.FormShow();
        // A column item works as a switch: the first trigger unticks N5 and hides column 3.
        form.Item("N5")->trigger();
        EXPECT_TRUE(form.DB_Rec->isColumnHidden(3));
        // The department comes first because choosing it fills the employee list anew. Entry 1 of
        // that shorter list is employee 2.
        form.U_Dept->setCurrentIndex(1);
        form.U_Code->setCurrentIndex(1);
        form.S_Date->setDate(QDate(2026, 3, 1));
        // The first window is closed and destroyed before the second is built, so whatever the
        // second one shows must have been kept outside the window.
        form.FormClose();
    }
    EXPECT_EQ(Selinfo.SelectedDept, "生产部");
    TFrmCheck form(*dm);
    form.FormShow();
    EXPECT_TRUE(form.DB_Rec->isColumnHidden(3));
    EXPECT_FALSE(form.Item("N5")->isChecked());
    EXPECT_EQ(form.U_Code->currentText(), "2    乙");
    EXPECT_EQ(form.S_Date->date(), QDate(2026, 3, 1));
    form.Item("N28")->trigger();
    EXPECT_FALSE(form.DB_Rec->isColumnHidden(3));
}

// Closing empties the tables and the grids at once; their former rows are let go of in the
// background, and the memory of the views goes back to the system, also when the window is shown
// and filled again meanwhile.
TEST_F(StatWindowTest, ClosingEmptiesTheResultsAndGivesTheirMemoryBack) {
    // Background work left by earlier tests has to end before the baseline is taken, or memory
    // given back later would hide a leak here.
    QThreadPool::globalInstance()->waitForDone();
    const std::size_t before = ViewMemoryMapped();
    TFrmCheck form(*dm);
    // Nothing waits between the rounds, so the second one may show and fill the window while the
    // rows of the first are still being let go of.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form.FormShow();
        for (int i = 0; i < 100000; ++i) {
            dm->MemUClass.append(MemUClass());
            dm->MemRecord2.append(record("1", "2026-03-02 08:00:00", "正常记录"));
        }
        form.FilterRecords();
        form.FilterSlots();
        ASSERT_EQ(form.RecModel->rowCount(), 100000);
        form.FormClose();
        // Checked before any wait: the tables and models must be empty as soon as FormClose
        // returns, whatever the background still has to do.
        EXPECT_TRUE(dm->MemUClass.rows().empty());
        EXPECT_TRUE(dm->MemRecord2.rows().empty());
        EXPECT_EQ(form.RecModel->rowCount(), 0);
        EXPECT_EQ(form.ClassModel->rowCount(), 0);
    }
    QThreadPool::globalInstance()->waitForDone();
    // The form still exists here, so its destructor cannot be what gave the memory back. The
    // allowance above the baseline is 4 << 20 = 4194304.
    EXPECT_LE(ViewMemoryMapped(), before + (std::size_t(4) << 20));
}

TEST_F(StatWindowTest, WidthsAndOrderOfTheFourGridsAreRemembered) {
    {
        TFrmCheck form(*dm);
        form.FormShow();
        for (QTableView* grid : {form.DB_Rec, form.DB_Class, form.DB_abnor, form.DB_Count}) {
            // resizeSection and sectionSize take logical columns, moveSection takes positions.
            // Moving position 1 to 4 puts logical column 1 at position 4 and shifts the columns
            // between one place left, so logical column 2 ends at position 1.
            grid->horizontalHeader()->resizeSection(2, 217);
            grid->horizontalHeader()->moveSection(1, 4);
        }
        form.FormClose();
    }
    TFrmCheck form(*dm);
    form.FormShow();
    for (QTableView* grid : {form.DB_Rec, form.DB_Class, form.DB_abnor, form.DB_Count}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(2), 217);
        EXPECT_EQ(grid->horizontalHeader()->visualIndex(1), 4);
        EXPECT_EQ(grid->horizontalHeader()->visualIndex(2), 1);
    }
}

TEST_F(StatWindowTest, MenuItemsOfTheirOwnAndTheStatisticsColumnMenuFromTheLanguageFile) {
    // The file has to be there before the window is built. It holds one caption, so all the other
    // texts asserted below must come from the built-in ones.
    writeFile("Chinese.sta", "[FrmCheck]\r\nN53.Caption=Columns\r\n");
    TFrmCheck form(*dm);
    form.FormShow();
    // N10 switches a column but has a text of its own, which differs from the heading of column 6;
    // neither may be derived from the other.
    EXPECT_EQ(form.Item("N10")->text(), "错误提示");
    EXPECT_EQ(form.DB_Rec->model()->headerData(6, Qt::Horizontal).toString(), "错误描述");
    EXPECT_EQ(form.N53->menuAction()->text(), "Columns");
}

TEST_F(StatWindowTest, ADepartmentWithoutEmployeesIsAWarning) {
    // With the rules marked as loaded the run gets past that check and reaches the one for
    // employees.
    RulesLoaded = true;
    // Employee 2 is the only one in the chosen department. Employee 1 stays, so the warning
    // depends on the choice and not on an empty table.
    ASSERT_TRUE(exec("DELETE FROM Userinfo WHERE Userid = '2'"));
    TFrmCheck form(*dm);
    form.FormShow();
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("生产部"));
    form.S_CountClick();
    EXPECT_EQ(messages.boxes, QStringList({"选择的部门没有员工，请重新选择！"}));
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Warning); // exclamation icon, OK
}

TEST_F(StatWindowTest, CountFillsTheGridsFromTheRun) {
    RulesLoaded = true;
    punch("1", "2026-03-02 08:00:00", "I");
    punch("1", "2026-03-02 17:00:00", "O");
    punch("2", "2026-03-03 08:00:00", "I");
    TFrmCheck form(*dm);
    form.FormShow();
    form.S_Date->setDate(QDate(2026, 3, 1));
    form.E_Date->setDate(QDate(2026, 3, 31));
    form.S_CountClick();
    EXPECT_TRUE(form.S_Count->isEnabled());
    EXPECT_EQ(form.RecModel->rowCount(), 3);
    // The three punches belong to two employees: three punch rows, but one summary row for each
    // employee.
    EXPECT_EQ(form.CountModel->rowCount(), 2);
    EXPECT_EQ(dm->MemStat.rows().size(), 2u);
    QStringList times;
    for (int r = 0; r < 3; ++r)
        times << form.RecModel->data(form.RecModel->index(r, 3)).toString();
    // Sorted because this test is about which punches arrive, not about their order.
    times.sort();
    EXPECT_EQ(times, QStringList({"2026-03-02 08:00:00", "2026-03-02 17:00:00", "2026-03-03 08:00:00"}));
    // Flags show as check boxes in every grid; their text stays for exports and prints.
    for (QTableView* grid : {form.DB_Rec, form.DB_Class, form.DB_abnor, form.DB_Count})
        EXPECT_TRUE(dynamic_cast<TWorkGridDelegate*>(grid->itemDelegate()))
            << grid->objectName().toStdString();
    // initStyleOption is protected, so a derived type is needed to see what the delegate would
    // draw without painting anything.
    struct DrawnCell : TWorkGridDelegate {
        QStyleOptionViewItem of(const QModelIndex& index) const {
            QStyleOptionViewItem option;
            initStyleOption(&option, index);
            return option;
        }
    } drawn;
    const QModelIndex checked = form.RecModel->index(0, form.RecModel->columnNamed("DB_RecColumn9"));
    const QStyleOptionViewItem box = drawn.of(checked);
    EXPECT_TRUE(box.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(box.checkState, checked.data(Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked);
    // The drawn cell has no text beside its box, while the model still answers True or False for
    // the same cell.
    EXPECT_TRUE(box.text.isEmpty());
    EXPECT_TRUE(QStringList({"True", "False"}).contains(checked.data().toString()));
    EXPECT_FALSE(drawn.of(form.RecModel->index(0, 3)).features & QStyleOptionViewItem::HasCheckIndicator);

    const char* filters[] = {"N93", "N94", "N95", "N96", "N97", "N98", "N78", "N79"};
    // Three of the eight slot filters are switched off, so that the next two runs can show whether
    // a run resets them.
    for (const char* item : {"N93", "N96", "N79"})
        form.Item(item)->trigger();
    // A reversed period runs nothing: results and filter stay as they were.
    form.S_Date->setDate(QDate(2026, 4, 1));
    form.S_CountClick();
    EXPECT_EQ(form.RecModel->rowCount(), 3);
    EXPECT_FALSE(form.Item("N93")->isChecked());
    // Every run shows every kind of slot again.
    form.S_Date->setDate(QDate(2026, 3, 1));
    form.S_CountClick();
    for (const char* item : filters)
        EXPECT_TRUE(form.Item(item)->isChecked()) << item;
    // With every filter on again, the grid must show as many slots as the memory table holds.
    EXPECT_EQ(form.ClassModel->rowCount(), int(dm->MemUClass.rows().size()));
}

// The end of a run is shown in the progress window, which stays a second before it goes.
TEST_F(StatWindowTest, TheEndOfARunStaysInSightBeforeTheProgressWindowGoes) {
    RulesLoaded = true;
    punch("1", "2026-03-02 08:00:00", "I");
    TFrmCheck form(*dm);
    form.FormShow();
    form.S_Date->setDate(QDate(2026, 3, 1));
    form.E_Date->setDate(QDate(2026, 3, 31));
    QString seen;
    QTimer look;
    look.setSingleShot(true);
    // The timer can fire only while S_CountClick lets events through. At half the delay it is
    // meant to hit the wait after the run, when the closing text is up.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* process = form.findChild<TFrmProcess*>(); process && process->isVisible())
            seen = process->N_Process->text();
    });
    look.start(form.CloseDelayMs / 2);
    QElapsedTimer run;
    run.start();
    form.S_CountClick();
    // The click returns only after the wait, so the time it takes is at least the full delay.
    EXPECT_GE(run.elapsed(), form.CloseDelayMs);
    EXPECT_EQ(seen, "审核员工考勤数据完成！ ");
    // The progress window is a child of the form; finding none shows that it was destroyed, not
    // merely hidden.
    EXPECT_FALSE(form.findChild<TFrmProcess*>());
}

// A run that cannot start says why: rules that were not read, or no employee in the choice.
TEST_F(StatWindowTest, ARunThatCannotStartSaysWhy) {
    TFrmCheck form(*dm);
    form.FormShow();
    // Without a delay this test does not have to sit through the closing wait.
    form.CloseDelayMs = 0;
    RulesLoaded = false;
    form.S_CountClick();
    EXPECT_EQ(messages.boxes, QStringList({"统计规则读取失败，不能查询计算！"}));
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>({platform::MsgKind::Warning}));
    // A refused run must give the button back, or the user could not try again.
    EXPECT_TRUE(form.S_Count->isEnabled());

    RulesLoaded = true;
    ASSERT_TRUE(exec("DELETE FROM Userinfo"));
    form.S_CountClick();
    EXPECT_EQ(messages.boxes.last(), "选择的部门没有员工，请重新选择！");
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Warning);
    EXPECT_EQ(messages.captions.last(), MainSettings.MsgCaption1);
}

// Five rows take three ways through one save: three get a new type, one is deleted and one is set
// to normal. The 12:00 row has no stored punch, so it must pass through without a write.
TEST_F(StatWindowTest, MarkedRowsAreSavedToThePunchesWithTheirLogRows) {
    punch("1", "2026-03-02 08:00:00", "O");
    punch("1", "2026-03-02 09:00:00", "O");
    punch("1", "2026-03-02 10:00:00", "O");
    punch("1", "2026-03-02 11:00:00", "I");
    TFrmCheck form(*dm);
    form.FormShow();
    for (const char* t : {"2026-03-02 08:00:00", "2026-03-02 09:00:00", "2026-03-02 10:00:00"})
        dm->MemRecord2.append(record("1", t, "无效记录"));
    dm->MemRecord2.append(record("1", "2026-03-02 11:00:00", "正常记录"));
    dm->MemRecord2.append(record("1", "2026-03-02 12:00:00", "无效记录"));
    form.RecModel->refresh();

    selectRows(form.DB_Rec, {0, 1, 2});
    form.Item("N19")->trigger();
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(dm->MemRecord2.rows()[size_t(r)].Disposeplan, "加班到");
        EXPECT_EQ(dm->MemRecord2.rows()[size_t(r)].Errorshow, "手工处理");
    }
    // Each mark applies to the rows selected at that moment, so rows with different plans are
    // marked one selection at a time.
    selectRows(form.DB_Rec, {3});
    form.Item("N23")->trigger();
    selectRows(form.DB_Rec, {4});
    form.Item("N25")->trigger();
    EXPECT_EQ(dm->MemRecord2.rows()[4].Errorshow, "正常记录");

    // All five rows are selected for the save; what happens to each is decided by its own mark.
    selectRows(form.DB_Rec, {0, 1, 2, 3, 4});
    form.Item("N29")->trigger();
    EXPECT_EQ(messages.boxes, QStringList({"确定要处理选中的记录吗？",
                                           "考勤数据处理保存完成，数据有改动，请重新进行查询计算！"}));
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Info); // question-mark icon, OK only
    EXPECT_EQ(rows("SELECT CheckTime, CheckType, Checked FROM Checkinout ORDER BY CheckTime"),
              QStringList({"2026-03-02 08:00:00|i|1", "2026-03-02 09:00:00|i|1", "2026-03-02 10:00:00|i|1"}));
    EXPECT_EQ(rows("SELECT Checktype, OPFlag, OPname FROM CheckLog ORDER BY Logid"),
              QStringList({"O|2|王", "O|2|王", "O|2|王", "I|3|王"}));
    // The deleted row leaves the memory table, 5 - 1 = 4. A saved row is normal again and shows
    // its plan as its type.
    ASSERT_EQ(dm->MemRecord2.rows().size(), 4u);
    EXPECT_EQ(dm->MemRecord2.rows()[0].Errorshow, "正常记录");
    EXPECT_EQ(dm->MemRecord2.rows()[0].Utypename, "加班到");
    EXPECT_EQ(form.RecModel->rowCount(), 4);
}

TEST_F(StatWindowTest, SaveCancelledWritesNothing) {
    punch("1", "2026-03-02 08:00:00", "O");
    TFrmCheck form(*dm);
    form.FormShow();
    // The row is marked by hand just as a delete mark would leave it, so a save that ignored the
    // refusal would remove the punch.
    MemRecord r = record("1", "2026-03-02 08:00:00", "手工处理");
    r.Disposeplan = "删除";
    dm->MemRecord2.append(r);
    form.RecModel->refresh();
    selectRows(form.DB_Rec, {0});
    messages.answers = {false};
    form.Item("N29")->trigger();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Checkinout"), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CheckLog"), QStringList({"0"}));
}

TEST_F(StatWindowTest, RecordFilterAndThePunchListFollowIt) {
    TFrmCheck form(*dm);
    form.FormShow();
    dm->MemRecord2.append(record("1", "2026-03-02 08:00:00", "正常记录"));
    dm->MemRecord2.append(record("1", "2026-03-02 09:00:00", "无效记录"));
    dm->MemRecord2.append(record("2", "2026-03-02 10:00:00", "状态错误"));
    form.FilterRecords();
    EXPECT_EQ(form.RecModel->rowCount(), 3);
    // The five items are switched off one after the other until no kind of record is shown; N16
    // alone then brings back the invalid ones.
    for (const char* n : {"N14", "N15", "N16", "N17", "N27"})
        form.Item(n)->trigger();
    EXPECT_EQ(form.RecModel->rowCount(), 0);
    form.Item("N16")->trigger();
    ASSERT_EQ(form.RecModel->rowCount(), 1);
    EXPECT_EQ(form.RecModel->data(form.RecModel->index(0, 3)).toString(), "2026-03-02 09:00:00");
    // The report must hold the one row that passes the filter, although the memory table still has
    // three.
    const ReportDoc doc = form.BuildReport("N37");
    QStringList details;
    ForEachReportLine(doc, [&details](const ReportLine& l) {
        if (l.kind == ReportLine::Detail) details << l.cells[0];
        return true;
    });
    EXPECT_EQ(details, QStringList({"2026-03-02 09:00:00"}));
}

// A header click orders a grid only: every report prints the run's order, one group per employee
// (punch list) or department (summary, abnormalities) with its count, and the punch list still
// follows the record filter.
TEST_F(StatWindowTest, ReportsKeepTheRunsOrderAfterAHeaderSort) {
    TFrmCheck form(*dm);
    form.FormShow();
    // Two employees whose punches interleave in time: a sort by "考勤时间" alternates them.
    for (const auto& [code, time, error] :
         std::vector<std::tuple<QString, QString, QString>>{{"1", "2026-03-02 08:00:00", "正常记录"},
                                                            {"1", "2026-03-02 12:00:00", "无效记录"},
                                                            {"1", "2026-03-02 17:00:00", "正常记录"},
                                                            {"2", "2026-03-02 09:00:00", "正常记录"},
                                                            {"2", "2026-03-02 18:00:00", "正常记录"}})
        dm->MemRecord2.append(record(code, time, error));
    // Two departments whose employees interleave by number: a sort by "编号" alternates them.
    for (const auto& [dept, code] :
         std::vector<std::pair<QString, QString>>{{"A", "1"}, {"A", "3"}, {"B", "2"}}) {
        // The same three rows, A1, A3 and B2, feed both the summary and the abnormality table. By
        // number they run A, B, A, so a report built from the sorted grid would start department A
        // twice.
        MemStat s;
        s.Udept = dept;
        s.Ucode = code;
        dm->MemStat.append(s);
        MemAbnor a;
        a.Udept = dept;
        a.Ucode = code;
        dm->MemAbnor.append(a);
    }
    form.FilterRecords();
    form.CountModel->refresh();
    form.AbnorModel->refresh();
    form.Item("N16")->trigger();                        // the invalid punch is filtered out
    form.DB_Rec->sortByColumn(3, Qt::AscendingOrder);   // "考勤时间"
    form.DB_Count->sortByColumn(2, Qt::AscendingOrder); // "编号"
    form.DB_abnor->sortByColumn(2, Qt::AscendingOrder); // "员工编号"
    const auto column = [](const TWorkGridModel* m, int c) {
        QStringList v;
        for (int r = 0; r < m->rowCount(); ++r)
            v << m->index(r, c).data().toString();
        return v.join(' ');
    };
    // These make sure that the sorts took effect, since otherwise the reports would keep their
    // order without proving anything. The 12:00 punch is filtered out, which leaves 08:00, 09:00,
    // 17:00 and 18:00, or employees 1 2 1 2.
    ASSERT_EQ(column(form.RecModel, 1), "1 2 1 2");
    ASSERT_EQ(column(form.CountModel, 2), "1 2 3");
    ASSERT_EQ(column(form.AbnorModel, 2), "1 2 3");

    struct Case {
        const char* item;
        QStringList groups; // each group heading, then its footer's cells
    };
    const std::vector<Case> cases = {
        {"N37",
         {"H:  1", "D:2026-03-02 08:00:00", "D:2026-03-02 17:00:00", "F:考勤次数:|2", "H:  2",
          "D:2026-03-02 09:00:00", "D:2026-03-02 18:00:00", "F:考勤次数:|2"}},
        {"N38", {"H:A", "F:小计|2", "H:B", "F:小计|1"}},
        {"N39", {"H:A", "H:B"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        ForEachReportLine(form.BuildReport(c.item), [&got](const ReportLine& l) {
            // value(0) gives an empty string when a line has no cells, where an index would be out
            // of range.
            if (l.kind == ReportLine::GroupHeader) got << "H:" + l.cells.value(0);
            if (l.kind == ReportLine::GroupFooter) got << "F:" + l.cells.mid(0, 2).join('|');
            // Only details with two cells are noted, the shape of the punch list lines. The
            // expected lists for the other reports therefore hold headings and footers alone.
            if (l.kind == ReportLine::Detail && l.cells.size() == 2) got << "D:" + l.cells.value(0);
            return true;
        });
        EXPECT_EQ(got, c.groups) << c.item;
    }
}

TEST_F(StatWindowTest, ShiftFilterItemsNarrowTheSlots) {
    TFrmCheck form(*dm);
    form.FormShow();
    MemUClass normal;
    normal.Ucode = "1";
    MemUClass late;
    late.Ucode = "2";
    late.AbnorFlag = 1;
    late.TLate = "00:05:00";
    dm->MemUClass.append(normal);
    dm->MemUClass.append(late);
    form.FilterSlots();
    EXPECT_EQ(form.ClassModel->rowCount(), 2);
    // Switching N93 off hides the slot left at its defaults; the late one, with its flag set,
    // stays.
    form.Item("N93")->trigger();
    ASSERT_EQ(form.ClassModel->rowCount(), 1);
    EXPECT_EQ(form.ClassModel->data(form.ClassModel->index(0, 2)).toString(), "2");
}

TEST_F(StatWindowTest, ExceptionMenuFollowsTheRights) {
    TFrmCheck form(*dm);
    form.FormShow();
    QString rights = AllRights();
    rights[10] = 'N'; // position 11
    // The rights change while the window is open, so the popup handler has to read them afresh
    // each time the menu comes up.
    CZY.Authority = rights;
    form.PopupMenu6Popup();
    EXPECT_FALSE(form.Item("N102")->isEnabled());
    EXPECT_TRUE(form.Item("N103")->isEnabled());
    EXPECT_TRUE(form.Item("N105")->isEnabled());
    // Called directly because a disabled item would not trigger: the handler must check the right
    // by itself as well.
    form.N102Click();
    EXPECT_EQ(messages.boxes, QStringList({"您没有该功能的使用权限，请与管理员联系！"}));
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::Info); // question-mark icon, OK

    int opened = 0;
    // The runner takes the place of the modal loop, so the window is counted and named without
    // waiting for a user.
    setModalRunner([&opened](QDialog& d) {
        ++opened;
        EXPECT_EQ(d.objectName(), "FrmGroup");
        return int(QDialog::Rejected);
    });
    form.OpenGroupWindow = [](QWidget* owner) {
        TFrmGroup g(*DM, owner);
        RunModal(g);
    };
    form.N103Click();
    EXPECT_EQ(opened, 1);
    // With no rights at all both handlers stay silent: no window opens and no second message is
    // added.
    CZY.Authority.clear();
    form.N103Click();
    form.N102Click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(messages.boxes.size(), 1);
}

TEST_F(StatWindowTest, ExceptionWindowsArePresetFromTheShiftRow) {
    struct Case {
        const char* item;
        const char* window;
        const char* employees;
        std::vector<const char*> dates;
    };
    // The object names differ in case between the two windows, U_Code and U_code. findChild
    // compares names exactly, so each must be written as its window has it.
    const Case cases[] = {
        {"N102", "FrmFInout", "U_Code", {"U_date"}},
        {"N52", "FrmFree", "U_code", {"Sdate", "Edate"}},
    };
    TFrmCheck form(*dm);
    form.FormShow();
    MemUClass s;
    s.Ucode = "1";
    s.Uname = "甲";
    s.UDate = "2026-03-05";
    dm->MemUClass.append(s);
    // An employee that the opened window does not list is chosen nowhere.
    MemUClass stranger = s;
    stranger.Ucode = "9";
    stranger.Uname = "外";
    dm->MemUClass.append(stranger);
    form.ClassModel->refresh();
    for (const Case& c : cases) {
        for (const int row : {0, 1}) {
            form.DB_Class->setCurrentIndex(form.ClassModel->index(row, 0));
            QString window;
            QString chosen;
            std::vector<QDate> days;
            // Set anew in each round, because it writes to the locals of that round.
            setModalRunner([&](QDialog& d) {
                window = d.objectName();
                const auto* list = d.findChild<QComboBox*>(c.employees);
                // An index below 0 means that nothing is chosen, which is the expected result for
                // employee 9.
                chosen = list->currentIndex() < 0 ? QString() : list->currentText();
                for (const char* date : c.dates)
                    days.push_back(d.findChild<QDateEdit*>(date)->date());
                return int(QDialog::Rejected);
            });
            form.Item(c.item)->trigger();
            EXPECT_EQ(window, c.window) << c.item;
            EXPECT_EQ(chosen, row == 0 ? QString("1    甲") : QString()) << c.item;
            EXPECT_EQ(days, std::vector<QDate>(c.dates.size(), QDate(2026, 3, 5))) << c.item;
        }
    }
}

TEST_F(StatWindowTest, GroupWindowCorrectsTheSelectedEmployees) {
    punch("1", "2026-03-02 09:12:00", "I");
    TFrmGroup form(*dm);
    form.show();
    // Setting the start date pulls the two other dates along, so a correction for a single day
    // needs just one entry.
    form.Sdate->setDate(QDate(2026, 3, 2));
    EXPECT_EQ(form.Edate->date(), QDate(2026, 3, 2));
    EXPECT_EQ(form.Fdate->date(), QDate(2026, 3, 2));
    ASSERT_EQ(form.dxDBGrid->model()->rowCount(), 2);
    // With no employee selected the button asks nothing.
    form.S_OK->click();
    EXPECT_TRUE(messages.boxes.isEmpty());
    form.C_Selall->click();
    EXPECT_EQ(form.dxDBGrid->selectionModel()->selectedRows().size(), 2);
    form.C_Selall->click();
    EXPECT_TRUE(form.dxDBGrid->selectionModel()->selectedRows().isEmpty());
    form.dxDBGrid->selectRow(0);
    form.RB2->setChecked(true);
    // The two captions are made different so that the check below can tell which of them the
    // question used.
    MainSettings.MsgCaption1 = "提示信息";
    MainSettings.MsgCaption2 = "请确认...";
    messages.answers = {false};
    form.S_OK->click();
    EXPECT_EQ(messages.boxes, QStringList({"确实要对选中的员工进行 “集体早退” 处理吗？"}));
    // Exclamation icon with OK and Cancel, under the confirmation caption.
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::WarningConfirm);
    EXPECT_EQ(messages.captions.back(), "请确认...");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CheckLog"), QStringList({"0"}));
    // The one refusal is used up by now, so this second question is accepted and the correction
    // runs.
    form.RB1->setChecked(true);
    form.S_OK->click();
    // The correction replaces the 09:12 punch with one at 07:50. The log shows it as two steps,
    // flag 3 for the removed punch and then flag 1 for the added one.
    EXPECT_EQ(rows("SELECT Userid, CheckTime, CheckType FROM Checkinout"),
              QStringList({"1|2026-03-02 07:50:00|I"}));
    EXPECT_EQ(rows("SELECT OPFlag FROM CheckLog ORDER BY Logid"), QStringList({"3", "1"}));
}

TEST_F(StatWindowTest, GroupWindowListsEmployeesOfAShift) {
    ASSERT_TRUE(exec("INSERT INTO Schedule (Schname) VALUES ('早班'), ('晚班')"));
    // Employee 2 gets shift 2, the second one inserted, for a period that contains the start date
    // set below. Employee 1 has no shift and must drop out of the list.
    ASSERT_TRUE(exec("INSERT INTO Usershift VALUES ('2', 2, '2026-01-01', '2026-12-31')"));
    TFrmGroup form(*dm);
    form.show();
    form.Sdate->setDate(QDate(2026, 3, 2));
    form.RB4->setChecked(true);
    form.U_Class->setCurrentIndex(1);
    ASSERT_EQ(form.dxDBGrid->model()->rowCount(), 1);
    EXPECT_EQ(form.dxDBGrid->model()->data(form.dxDBGrid->model()->index(0, 0)).toString(), "2");
}

} // namespace

namespace {

TEST_F(StatWindowTest, HeaderClickSortsTheShownRowsAndMarksFollowThem) {
    TFrmCheck form(*dm);
    form.FormShow();
    dm->MemRecord2.append(record("2", "2026-03-02 08:00:00", "正常记录"));
    dm->MemRecord2.append(record("10", "2026-03-01 08:00:00", "正常记录"));
    form.FilterRecords();
    // Employee 10 is appended second but has the earlier time, so the sort puts it in row 0 of the
    // grid while it stays at index 1 of the memory table.
    form.DB_Rec->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(form.RecModel->data(form.RecModel->index(0, 1)).toString(), "10");
    selectRows(form.DB_Rec, {0});
    form.Item("N23")->trigger();
    // The mark must go through the sorted view to the right record: shown row 0 is memory row 1,
    // and memory row 0 stays unmarked.
    EXPECT_EQ(dm->MemRecord2.rows()[1].Disposeplan, "删除");
    EXPECT_EQ(dm->MemRecord2.rows()[0].Disposeplan, "");
    // A refresh keeps the order.
    form.RecModel->refresh();
    EXPECT_EQ(form.RecModel->data(form.RecModel->index(0, 1)).toString(), "10");
}

TEST_F(StatWindowTest, ReportsOpenInThePreview) {
    TFrmCheck form(*dm);
    form.FormShow();
    QStringList previews;
    setModalRunner([&previews](QDialog& d) {
        previews << d.objectName() + ":" + d.windowTitle();
        return int(QDialog::Rejected);
    });
    BasePar.Company = "总公司";
    form.Item("N38")->trigger();
    // N40Click is called with page 2 in front and gives the report on other abnormalities.
    form.PageControl1->setCurrentIndex(2);
    form.N40Click();
    EXPECT_EQ(previews,
              QStringList({"ReportPreview:总公司 员工考勤统计总表", "ReportPreview:总公司 其他异常情况"}));
}

} // namespace

namespace {

TEST_F(StatWindowTest, SaveStopsAtADatabaseErrorAndSaysSo) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    punch("1", "2026-03-02 08:00:00", "O");
    punch("2", "2026-03-02 09:00:00", "O");
    punch("1", "2026-03-02 10:00:00", "O");
    // Updates fail for employee 2 alone, so the first of the three rows is saved, the second is
    // refused and the third must not be tried.
    ASSERT_TRUE(RefuseWrites(db(), "NoUpdate", "UPDATE", "Checkinout", "OLD.Userid = '2'", "locked"));
    TFrmCheck form(*dm);
    form.FormShow();
    for (const auto& [u, t] : {std::pair{"1", "2026-03-02 08:00:00"}, std::pair{"2", "2026-03-02 09:00:00"},
                               std::pair{"1", "2026-03-02 10:00:00"}})
        dm->MemRecord2.append(record(u, t, "无效记录"));
    form.RecModel->refresh();
    selectRows(form.DB_Rec, {0, 1, 2});
    form.Item("N18")->trigger();
    form.Item("N29")->trigger();
    // The first message is the question before the save, the second the error with the text from
    // the database.
    ASSERT_EQ(messages.boxes.size(), 2);
    EXPECT_TRUE(messages.boxes[1].contains("locked"));
    // The plan given by N18 is stored as O, which the punches already had, so the types cannot
    // show how far the save came. The log can: it has one row, for the first punch, and none for
    // the refused one.
    EXPECT_EQ(rows("SELECT Userid, CheckType FROM Checkinout ORDER BY CheckTime"),
              QStringList({"1|O", "2|O", "1|O"}));
    EXPECT_EQ(rows("SELECT Userid, OPFlag FROM CheckLog"), QStringList({"1|2"}));
    // The refused row and the one after it keep their plans, so the marks are not lost when the
    // save stops.
    EXPECT_EQ(dm->MemRecord2.rows()[1].Disposeplan, "下班签退");
    EXPECT_EQ(dm->MemRecord2.rows()[2].Disposeplan, "下班签退");
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

} // namespace
