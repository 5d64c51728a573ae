// Tests the record browser, its searches, exports and report.
#include "Clock.h"
#include "DiskSync.h"
#include "OpsFixture.h"
#include "OwnPgServer.h"
#include "TextCodec.h"
#include "ZipMember.h"
#include "employees/EmployeeMaint.h"
#include "leave/LeaveEdit.h"
#include "main/UnitAbout.h"
#include "records/FirstLastReport.h"
#include "records/UnitOpendoor.h"
#include "records/UnitRecord.h"
#include "schedules/TempShift.h"
#include "statistics/UnitSet.h"
#include "widgets/DeptWidgets.h"
#include "widgets/Dialogs.h"
#include "widgets/FieldGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QTest>

using namespace rotaworks;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(12, 30, 0));

// Employees 1 Ann (Sales), 2 Ben (East, below Sales), 3 Cid (Other, not the operator's), 4 Dan
// (the root); the operator holds the root, Sales and East.
class RecordWindowsTest : public OpsTest {
protected:
    void SetUp() override {
        platform::setClock([] { return kNow; });
        OpsTest::SetUp();
        MainSettings.SelAll = "全部";
        fill();
    }
    // The departments, employees and operator below, in the database the data module is connected to.
    void fill() {
        root = dept("总公司", 0);
        sales = dept("Sales", root);
        east = dept("East", sales);
        otherDept = dept("Other", root);
        employee("1", "Ann", sales);
        employee("2", "Ben", east);
        employee("3", "Cid", otherDept);
        employee("4", "Dan", root);
        login(addOperator("Admin", "", QString(32, 'Y'), DeptItem(root) + DeptItem(sales) + DeptItem(east)));
    }
    void TearDown() override {
        platform::setClock(nullptr);
        OpsTest::TearDown();
    }
    void punch(const QString& userid, const QString& time, const QString& type) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, '5')");
        q.addBindValue(userid);
        q.addBindValue(time);
        q.addBindValue(type);
        ASSERT_TRUE(q.exec());
    }
    static QStringList shown(const TFieldGrid* grid, std::initializer_list<int> columns) {
        QStringList r;
        const QAbstractItemModel* m = grid->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            QStringList cells;
            for (int c : columns)
                cells << m->index(row, c).data().toString();
            r << cells.join('|');
        }
        return r;
    }
    // Searches the punches of one whole day.
    static void searchDay(TFrmRecord& form, QDate day) {
        form.S_Date->setDate(day);
        form.E_Date->setDate(day);
        form.S_SearchClick();
    }
    void saveTo(const QString& name, int filter) {
        const QString path = folder.file(name);
        setSaveFileHandler([path, filter](const QString&, int* index) {
            *index = filter;
            return path;
        });
    }
    int root = 0, sales = 0, east = 0, otherDept = 0;
};

} // namespace

TEST_F(RecordWindowsTest, BrowserSearchesByDepartmentEmployeeAndPeriod) {
    punch("1", "2024-03-01 00:00:00", "I"); // the start time is 00:00:01: not found
    punch("1", "2024-03-01 08:00:00", "I");
    punch("2", "2024-03-02 23:59:59", "x"); // an unknown type shows as itself
    punch("3", "2024-03-01 09:00:00", "O"); // not the operator's department
    punch("4", "2024-03-02 17:00:00", "O");
    TFrmRecord form(*dm);
    form.show();
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 0); // no search on opening
    form.S_Date->setDate(QDate(2024, 3, 1));
    form.E_Date->setDate(QDate(2024, 3, 2));
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("总公司"));
    form.S_SearchClick();
    EXPECT_EQ(shown(form.DB_Record, {0, 1, 2, 3, 4}),
              QStringList({"Sales|1|Ann|2024-03-01 08:00:00|上班签到", "East|2|Ben|2024-03-02 23:59:59|x",
                           "总公司|4|Dan|2024-03-02 17:00:00|下班签退"}));
    EXPECT_EQ(form.SB_Panel1->text(), "3");
    // The sign-in row is aqua, the unknown type keeps the grid's colour.
    EXPECT_EQ(form.DB_Record->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
              QColor(0, 255, 255));
    EXPECT_FALSE(form.DB_Record->model()->index(1, 0).data(Qt::BackgroundRole).isValid());

    // A sub-department stands for itself and everything below it.
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("Sales", Qt::MatchEndsWith));
    form.S_SearchClick();
    EXPECT_EQ(shown(form.DB_Record, {1}), QStringList({"1", "2"}));
    // One employee.
    form.U_Code->setCurrentIndex(form.U_Code->findText("2    Ben"));
    form.S_SearchClick();
    EXPECT_EQ(shown(form.DB_Record, {1}), QStringList({"2"}));
    // A start after the end changes nothing.
    form.S_Date->setDate(QDate(2024, 3, 3));
    form.S_SearchClick();
    EXPECT_EQ(form.SB_Panel1->text(), "1");

    form.reject();
    EXPECT_EQ(Selinfo.SelectedUser, form.U_Code->currentIndex());
    EXPECT_EQ(Selinfo.FromDate, QDate(2024, 3, 3));
}

// Terminals deliver their users without a department, and a deleted department leaves its employees
// without one. Every window's employee list and search takes the company's root as the employee
// window does: for an operator who holds every department it reaches them too; a part of the company
// or a department below the root never does.
TEST_F(RecordWindowsTest, EveryListTakesTheEmployeesOfNoDepartmentAsTheEmployeeWindowDoes) {
    ASSERT_TRUE(exec("INSERT INTO Userinfo (Userid, Name) VALUES ('5', 'Eve')"));
    employee("6", "Fay", 0);
    employee("7", "Gil", 9999);
    for (const char* id : {"1", "3", "5", "6", "7"}) {
        punch(id, "2024-03-01 08:00:00", "M");
        QSqlQuery q(db());
        ASSERT_TRUE(q.prepare("INSERT INTO CheckLog (Userid, Checktime, Checktype, OPFlag) "
                              "VALUES (?, '2024-03-01 08:00:00', 'I', 3)"));
        q.addBindValue(QString::fromLatin1(id));
        ASSERT_TRUE(q.exec());
        ASSERT_TRUE(q.prepare("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid) "
                              "VALUES (?, '2024-03-01 08:00:00', '2024-03-01 17:00:00', 0)"));
        q.addBindValue(QString::fromLatin1(id));
        ASSERT_TRUE(q.exec());
    }
    const QString from = "2024-03-01 00:00:01", to = "2024-03-01 23:59:59";
    const auto run = [this](const QString& sql, const std::vector<std::pair<QString, QVariant>>& params) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const auto& [name, value] : params)
            q.bindValue(name.startsWith(':') ? name : ':' + name, value);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList ids;
        while (q.next())
            ids << q.value(QStringLiteral("Userid")).toString();
        return ids;
    };
    using List = std::function<QStringList(const QString& deptIds)>;
    const std::vector<std::pair<const char*, List>> lists = {
        {"employee window",
         [&](const QString& ids) {
             const EmployeeQuery e = DeptEmployeesQuery(ids, true);
             return run(e.sql, {e.params.begin(), e.params.end()});
         }},
        {"employee lists",
         [&](const QString& ids) {
             std::vector<EmployeeEntry> found;
             QSqlDatabase d = db();
             EXPECT_TRUE(EmployeesOfDepts(d, ids, &found));
             QStringList out;
             for (const EmployeeEntry& e : found)
                 out << e.Userid;
             return out;
         }},
        {"schedules",
         [&](const QString& ids) {
             const Statement st = DeptEmployees(ids);
             return run(st.sql, st.params);
         }},
        {"record log",
         [&](const QString& ids) {
             const Statement st = CheckLogSearch(from, to, QString(), ids);
             return run(st.sql, st.params);
         }},
        {"leave",
         [&](const QString& ids) {
             const Statement st = LeaveSearch(from, to, QString(), ids, {});
             return run(st.sql, st.params);
         }},
        {"door records",
         [&](const QString& ids) {
             std::vector<DoorOpenRecord> found;
             EXPECT_TRUE(LoadDoorOpenRecords(db(), from, to, QString(), ids, &found));
             QStringList out;
             for (const DoorOpenRecord& r : found)
                 out << r.Userid;
             return out;
         }},
        {"first and last punches",
         [&](const QString& ids) {
             QStringList out;
             EXPECT_TRUE(ForEachReportPunch(db(), from, to, QString(), ids, [&](const ReportPunch& p) {
                 out << p.Userid;
                 return true;
             }));
             return out;
         }},
    };
    const auto join = [](std::initializer_list<int> ids) {
        QStringList out;
        for (const int id : ids)
            out << QString::number(id);
        return out.join(',');
    };
    const struct {
        QString deptIds;
        QStringList found; // of the employees 1 (Sales), 3 (Other), 5, 6 and 7 (no department)
    } cases[] = {
        {join({root, sales, east, otherDept}), {"1", "3", "5", "6", "7"}},
        {join({root, sales, east}), {"1"}},
        {join({sales, east}), {"1"}},
        {"-1", {}},
    };
    for (const auto& [name, list] : lists)
        for (const auto& c : cases) {
            QStringList found = list(c.deptIds);
            found.removeIf([](const QString& id) { return id == "2" || id == "4"; });
            found.sort();
            EXPECT_EQ(found, c.found) << name << " " << c.deptIds.toStdString();
        }

    // The record browser's employee list and search under the root, for an operator of every
    // department and for one of a part.
    for (const bool every : {true, false}) {
        login(addOperator(every ? "Every" : "Part", "", QString(32, 'Y'),
                          DeptItem(root) + DeptItem(sales) + DeptItem(east) +
                              (every ? DeptItem(otherDept) : QString())));
        TFrmRecord form(*dm);
        form.show();
        form.U_Dept->setCurrentIndex(form.U_Dept->findText("总公司"));
        EXPECT_EQ(form.U_Code->findText("5    Eve") >= 0, every);
        EXPECT_EQ(form.U_Code->findText("7    Gil") >= 0, every);
        searchDay(form, QDate(2024, 3, 1));
        EXPECT_EQ(shown(form.DB_Record, {1}),
                  every ? QStringList({"1", "3", "5", "6", "7"}) : QStringList({"1"}));
        form.reject();
    }
}

TEST_F(RecordWindowsTest, ARememberedEmployeeBeyondTheListFindsNothing) {
    punch("1", "2024-03-05 08:00:00", "I");
    Selinfo.SelectedUser = 99;
    TFrmRecord form(*dm);
    form.show();
    EXPECT_EQ(form.U_Code->currentIndex(), -1);
    form.S_SearchClick();
    EXPECT_EQ(form.SB_Panel1->text(), "0");
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(RecordWindowsTest, RawExportWritesTheRecordTextFile) {
    punch("1", "2024-03-01 08:00:00", "I");
    punch("2", "2024-03-02 00:00:00", "O");
    TFrmRecord form(*dm);
    form.show();
    // Before the first search every stored punch is written; a midnight punch with its date alone.
    saveTo("raw.TXT", 3);
    form.S_ExportClick();
    QFile f(folder.file("raw.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1\t2024-03-01 08:00:00\t5\tI\r\n2\t2024-03-02\t5\tO\r\n"));
    EXPECT_EQ(messages.boxes.last(), QString("记录已成功导出到“ %1 ”").arg(folder.file("raw.txt")));

    // Replacing asks with the name alone; Cancel ends without a message.
    messages.answers = {false};
    const qsizetype before = messages.boxes.size();
    form.S_ExportClick();
    ASSERT_EQ(messages.boxes.size(), before + 1);
    EXPECT_EQ(messages.boxes.last(), "此文件夹中已包含一个名为\" raw.txt \"的文件,\r\n是否替换现有文件?");
}

// Making a large file durable waits for the disk; the window answers meanwhile.
TEST_F(RecordWindowsTest, RawExportWaitsForTheDiskOffTheWindowsThread) {
    punch("1", "2024-03-01 08:00:00", "I");
    TFrmRecord form(*dm);
    form.show();
    saveTo("raw.txt", 3);
    ForgetDiskSync();
    form.S_ExportClick();
    EXPECT_TRUE(QFile::exists(folder.file("raw.txt")));
    EXPECT_NE(LastDiskSyncThread(), std::thread::id());
    EXPECT_NE(LastDiskSyncThread(), std::this_thread::get_id());
}

TEST_F(RecordWindowsTest, ReportGroupsPunchesByEmployee) {
    BasePar.Company = "ACME";
    punch("1", "2024-03-01 08:00:00", "I");
    punch("1", "2024-03-01 17:00:00", "O");
    punch("2", "2024-03-01 08:00:00", "I");
    TFrmRecord form(*dm);
    form.show();
    searchDay(form, QDate(2024, 3, 1));
    EXPECT_EQ(form.frReport1GetValue("CELL100"), "ACME 员工考勤记录表");
    EXPECT_EQ(form.frReport1GetValue("cell2"), "2024-03-01 至 2024-03-01");
    EXPECT_EQ(form.frReport1GetValue("Cell1"), "制表：Admin");
    EXPECT_EQ(form.frReport1GetValue("Other"), "");
    const ReportDoc doc = form.ReportDocument();
    EXPECT_EQ(doc.title, "ACME 员工考勤记录表");
    EXPECT_EQ(doc.footer, "制表：Admin");
    QStringList lines;
    ForEachReportLine(doc, [&lines](const ReportLine& line) {
        lines << QString::number(line.kind) + ":" + line.cells.join('|');
        return true;
    });
    EXPECT_EQ(lines, QStringList({"1:Sales    Ann    1", "0:2024-03-01 08:00:00|上班签到",
                                  "0:2024-03-01 17:00:00|下班签退", "2:考勤次数:|2", "1:East    Ben    2",
                                  "0:2024-03-01 08:00:00|上班签到", "2:考勤次数:|1"}));
}

// A header click orders the grid only: the report still makes one group per employee with its
// count, and the raw export writes the rows in the search's order.
TEST_F(RecordWindowsTest, ReportAndRawExportKeepTheSearchOrderAfterAHeaderSort) {
    punch("1", "2024-03-01 08:00:00", "I");
    punch("2", "2024-03-01 09:00:00", "I");
    punch("1", "2024-03-01 17:00:00", "O");
    TFrmRecord form(*dm);
    form.show();
    searchDay(form, QDate(2024, 3, 1));
    form.DB_Record->sortByColumn(3, Qt::AscendingOrder); // "考勤时间"
    ASSERT_EQ(shown(form.DB_Record, {1}), QStringList({"1", "2", "1"}));

    QStringList lines;
    ForEachReportLine(form.ReportDocument(), [&lines](const ReportLine& line) {
        lines << QString::number(line.kind) + ":" + line.cells.join('|');
        return true;
    });
    EXPECT_EQ(lines, QStringList({"1:Sales    Ann    1", "0:2024-03-01 08:00:00|上班签到",
                                  "0:2024-03-01 17:00:00|下班签退", "2:考勤次数:|2", "1:East    Ben    2",
                                  "0:2024-03-01 09:00:00|上班签到", "2:考勤次数:|1"}));

    saveTo("raw.txt", 3);
    form.S_ExportClick();
    QFile f(folder.file("raw.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1\t2024-03-01 08:00:00\t5\tI\r\n1\t2024-03-01 17:00:00\t5\tO\r\n"
                                      "2\t2024-03-01 09:00:00\t5\tI\r\n"));
}

// The status column is calculated from the punch type and still sorts as it shows; "I" and "i"
// differ by case alone but are different types.
TEST_F(RecordWindowsTest, TheStatusColumnSortsByItsCaption) {
    punch("1", "2024-03-01 08:00:00", "i");
    punch("1", "2024-03-01 09:00:00", "I");
    punch("2", "2024-03-01 10:00:00", "O");
    punch("4", "2024-03-01 11:00:00", "x");
    TFrmRecord form(*dm);
    form.show();
    searchDay(form, QDate(2024, 3, 1));
    const QStringList ascending({"x", "上班签到", "下班签退", "加班到"});
    form.DB_Record->sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(shown(form.DB_Record, {4}), ascending);
    form.DB_Record->sortByColumn(4, Qt::DescendingOrder);
    EXPECT_EQ(shown(form.DB_Record, {4}), QStringList(ascending.rbegin(), ascending.rend()));
}

// A new search shows its rows in the search's order again; the header then marks no column, also
// when the search is the same as before.
TEST_F(RecordWindowsTest, ANewSearchClearsTheHeadersSortMark) {
    punch("1", "2024-03-01 17:00:00", "O");
    punch("2", "2024-03-01 08:00:00", "I");
    TFrmRecord form(*dm);
    form.show();
    searchDay(form, QDate(2024, 3, 1));
    const QHeaderView* header = form.DB_Record->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    form.DB_Record->sortByColumn(3, Qt::DescendingOrder);
    ASSERT_EQ(shown(form.DB_Record, {1}), QStringList({"1", "2"}));
    ASSERT_EQ(header->sortIndicatorSection(), 3);
    form.DB_Record->sortByColumn(3, Qt::AscendingOrder);
    ASSERT_EQ(shown(form.DB_Record, {1}), QStringList({"2", "1"}));
    searchDay(form, QDate(2024, 3, 1));
    EXPECT_EQ(shown(form.DB_Record, {1}), QStringList({"1", "2"}));
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

// More rows than the database hands over in one batch: the grid and every export hold all of them.
TEST_F(RecordWindowsTest, GridAndExportsHoldEveryRowFound) {
    constexpr int kRows = 1000;
    QSqlQuery q(db());
    ASSERT_TRUE(db().transaction());
    q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, 'I', '5')");
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(QString::number(1 + i % 2));
        q.addBindValue(start.addSecs(60 * i).toString("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(db().commit());
    TFrmRecord form(*dm);
    form.show();
    form.S_Date->setDate(QDate(2024, 3, 1));
    form.E_Date->setDate(QDate(2024, 3, 2));
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("总公司"));
    // The first rows show at once, the rest once they are counted.
    dm->Qryrecord.setBackgroundCount(true, 100);
    QSignalSpy counted(&dm->Qryrecord, &TDataSet::counted);
    form.S_SearchClick();
    EXPECT_EQ(form.SB_Panel1->text(), "100+");
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 100);
    ASSERT_TRUE(counted.wait());
    EXPECT_EQ(form.SB_Panel1->text(), QString::number(kRows));
    EXPECT_EQ(form.DB_Record->model()->rowCount(), kRows);
    // A header click reads all rows again in the database's order of that column: in the
    // background, the status saying so meanwhile.
    // The current cell, at the end before the click, stays on its punch wherever the new order
    // puts it, and the next Ctrl+End goes to the end of the new order.
    const QAbstractItemModel* grid = form.DB_Record->model();
    for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        form.DB_Record->setCurrentIndex(grid->index(kRows - 1, 3));
        const QString current = shown(form.DB_Record, {1, 3}).last();
        form.DB_Record->sortByColumn(1, order); // the employee number, as a number
        EXPECT_EQ(form.SB_Panel2->text(), "排序中…");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dm->Qryrecord.sorting(); }, 60000));
        EXPECT_EQ(form.SB_Panel2->text(), "");
        const QStringList sorted = shown(form.DB_Record, {1, 3});
        const QModelIndex at = form.DB_Record->currentIndex();
        ASSERT_TRUE(at.isValid());
        EXPECT_EQ(at.column(), 3);
        EXPECT_EQ(sorted[at.row()], current);
        QTest::keyClick(form.DB_Record, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(form.DB_Record->currentIndex().row(), kRows - 1);
        QStringList expected;
        QSqlQuery all(db());
        ASSERT_TRUE(all.exec(QString("SELECT Userid || '|' || CheckTime FROM Checkinout ORDER BY "
                                     "CAST(Userid AS INTEGER) %1, Userid, CheckTime")
                                 .arg(order == Qt::AscendingOrder ? "ASC" : "DESC")));
        while (all.next())
            expected << all.value(0).toString();
        EXPECT_EQ(sorted, expected);
    }

    const auto lines = [this](const QString& name) {
        QFile f(folder.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("\r\n") : -1;
    };
    saveTo("grid.txt", 1);
    form.S_ExportClick();
    EXPECT_EQ(lines("grid.txt"), kRows);
    saveTo("grid.xlsx", 2);
    form.S_ExportClick();
    EXPECT_EQ(XlsxRowCount(folder.file("grid.xlsx")), kRows + 1); // the captions first
    saveTo("raw.txt", 3);
    form.S_ExportClick();
    EXPECT_EQ(lines("raw.txt"), kRows);
}

TEST_F(RecordWindowsTest, SystemParametersStoreWhatTheFormShows) {
    BasePar.Company = "总公司";
    BasePar.Latetime = 0; // shows as the spin box's minimum
    BasePar.WOvertime = 1.5;
    exec("INSERT INTO BasePara (Company) VALUES ('总公司')");
    for (int i = 0; i < RuleItem::Count; ++i) {
        Rule[size_t(i)].Itemname = kStatItemNames[size_t(i)];
        exec(QString("INSERT INTO Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) VALUES "
                     "('%1', 0, "
                     "0.25, 2, 1, 0)")
                 .arg(kStatItemNames[size_t(i)]));
        Rule[size_t(i)].MinUnit = 0.25;
        Rule[size_t(i)].SRControl = 2;
        Rule[size_t(i)].Isaddup = true;
    }
    Rule[1].Istimes = true;

    TFrmSet form(*dm);
    form.show();
    EXPECT_EQ(rows("SELECT OPlog FROM OPLog"), QStringList({"操作系统参数设定"}));
    EXPECT_EQ(form.T_count->text(), "0.3");
    EXPECT_EQ(form.T_latetime->value(), 1);
    EXPECT_EQ(form.Overtime_1->text(), "1.5");

    form.T_xm->setCurrentRow(1); // item 0 is stored as shown
    EXPECT_EQ(scalar("SELECT MinUnit FROM Statitems WHERE Itemname = 'Normal'").toDouble(), 0.3);
    EXPECT_FALSE(form.T_lj->isChecked()); // counted by occurrences: no rounding of the total
    EXPECT_FALSE(form.T_count->isEnabled());
    form.T_xm->setCurrentRow(2);
    EXPECT_EQ(scalar("SELECT Isaddup FROM Statitems WHERE Itemname = 'Late'").toInt(), 0);
    form.T_count->setText("0");
    form.B_name->setText("ACME");
    form.S_OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("SELECT MinUnit FROM Statitems WHERE Itemname = 'Early'").toDouble(), 1.0);
    EXPECT_EQ(rows("SELECT Company, Latetime, WOvertime FROM BasePara"), QStringList({"ACME|1|1.5"}));
    EXPECT_EQ(BasePar.Company, "ACME");
    EXPECT_EQ(BasePar.Latetime, 1);
    EXPECT_EQ(scalar(QString("SELECT DeptName FROM Dept WHERE Deptid = %1").arg(root)).toString(), "ACME");

    // A multiplier that is no number stores nothing and keeps the form open.
    TFrmSet again(*dm);
    again.show();
    again.Overtime_2->setText("two");
    again.B_name->setText("Other name");
    again.S_OKClick();
    EXPECT_NE(again.result(), QDialog::Accepted);
    EXPECT_EQ(BasePar.Company, "ACME");
    // A company name that another department bears is refused whole.
    again.Overtime_2->setText("2");
    again.B_name->setText("Sales");
    again.S_OKClick();
    EXPECT_EQ(scalar("SELECT Company FROM BasePara").toString(), "ACME");
    EXPECT_EQ(BasePar.Company, "ACME");
}

TEST_F(RecordWindowsTest, OneDecimalParametersAreUsedAsTheyAreStored) {
    // The rounding step and the overtime multipliers have columns of one decimal: what is typed is
    // stored, kept in use and read again as that one decimal, whatever the engine.
    exec("INSERT INTO BasePara (Company) VALUES ('总公司')");
    exec("INSERT INTO Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) "
         "VALUES ('Normal', 0, 1, 0, 1, 0)");
    Rule[0].Itemname = kStatItemNames[0];
    BasePar.Company = "总公司";
    const struct {
        const char* typed;
        double stored;
    } cases[] = {{"0.25", 0.3}, {"1.05", 1.1}, {"0.15", 0.2}, {"2.675", 2.7}, {"1.5", 1.5}, {"2", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TFrmSet form(*dm);
        form.show();
        for (QLineEdit* field : {form.T_count, form.Overtime_1, form.Overtime_2, form.Overtime_3})
            field->setText(c.typed);
        form.S_OKClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(scalar("SELECT MinUnit FROM Statitems WHERE Itemname = 'Normal'").toDouble(),
                         c.stored);
        EXPECT_DOUBLE_EQ(Rule[0].MinUnit, c.stored);
        for (const char* column : {"WOvertime", "HOvertime", "FOvertime"})
            EXPECT_DOUBLE_EQ(scalar(QString("SELECT %1 FROM BasePara").arg(column)).toDouble(), c.stored)
                << column;
        EXPECT_DOUBLE_EQ(BasePar.WOvertime, c.stored);
        EXPECT_DOUBLE_EQ(BasePar.HOvertime, c.stored);
        EXPECT_DOUBLE_EQ(BasePar.FOvertime, c.stored);
    }
}

TEST_F(RecordWindowsTest, LeaveClassesAndCustomFieldValues) {
    TFrmSet form(*dm);
    form.show();
    form.T_InsertClick();
    EXPECT_FALSE(form.T_Insert->isEnabled());
    form.L_name->setText("病假");
    form.L_Show->setText("病");
    form.T_SaveClick();
    EXPECT_EQ(rows("SELECT Classname, ViewColor, Showas FROM LeaveClass"), QStringList({"病假|16776960|病"}));
    EXPECT_EQ(form.LeaveState(), 2);
    form.T_EditClick();
    form.L_name->setText("事假");
    form.T_SaveClick();
    EXPECT_EQ(rows("SELECT Classname FROM LeaveClass"), QStringList({"事假"}));
    messages.answers = {false};
    form.T_DelClick();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LeaveClass").toInt(), 1);
    form.T_DelClick();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LeaveClass").toInt(), 0);

    // No field chosen: nothing is added.
    form.Z_Text->setText("经理");
    form.Z_AddClick();
    EXPECT_EQ(form.Z_List->count(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DefineField").toInt(), 0);
    form.Z_type->setCurrentIndex(1);
    form.Z_Text->setText("本科");
    form.Z_AddClick();
    form.Z_Text->setText("本科");
    form.Z_AddClick();
    EXPECT_EQ(messages.boxes.last(), "输入的字段值已经存在，请重新输入！");
    EXPECT_EQ(rows("SELECT Fieldname, FieldValue FROM DefineField"), QStringList({"Field2|本科"}));
    form.Z_List->setCurrentRow(0);
    form.Z_DelClick();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DefineField").toInt(), 0);
    EXPECT_EQ(form.Z_List->count(), 0);
}

TEST_F(RecordWindowsTest, AboutBoxShowsItsPictureAndClosesOnAClick) {
    {
        TFrmAbout about;
        about.show();
        EXPECT_FALSE(about.Image1->pixmap().isNull());
        EXPECT_EQ(about.windowTitle(), "关于...");
        QTest::mouseClick(about.Image1, Qt::LeftButton);
        EXPECT_EQ(about.result(), QDialog::Accepted);
        EXPECT_TRUE(messages.boxes.isEmpty());
    }
    QDir().mkpath(folder.file("pngbmp"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder.file("pngbmp/about.jpg"), "JPG"));
    {
        TFrmAbout about;
        about.show();
        EXPECT_EQ(about.Image1->pixmap().size(), QSize(40, 20));
    }
    writeFile("pngbmp/about.jpg", "not a picture");
    TFrmAbout broken;
    broken.show();
    EXPECT_EQ(messages.boxes.size(), 1);
}

// Sorting by the employee number orders the numbers by value, also beside a number that is no
// 32-bit integer and one that is no number at all (both show an empty 员工编号), on either engine.
TEST_F(RecordWindowsTest, BrowserSortsByEmployeeNumberWhateverTheNumbers) {
    employee("A01", "Eve", sales);
    employee("2147483648", "Fay", sales);
    employee("10", "Gil", sales);
    for (const char* userid : {"10", "2", "A01", "2147483648", "1"})
        punch(userid, "2024-03-05 08:00:00", "I");
    TFrmRecord form(*dm);
    form.show();
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("总公司"));
    form.S_SearchClick();
    ASSERT_EQ(form.SB_Panel1->text(), "5");
    form.DB_Record->sortByColumn(1, Qt::AscendingOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dm->Qryrecord.sorting(); }, 30000));
    EXPECT_EQ(shown(form.DB_Record, {2}), QStringList({"Eve", "Ann", "Ben", "Gil", "Fay"}));
    form.DB_Record->sortByColumn(1, Qt::DescendingOrder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dm->Qryrecord.sorting(); }, 30000));
    EXPECT_EQ(shown(form.DB_Record, {2}), QStringList({"Fay", "Gil", "Ben", "Ann", "Eve"}));
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();
}

// After the server restarted the browser searches and sorts as before, never showing the server's
// farewell; while the server is down a search shows the reason in the error box and the grid keeps
// its rows and its count.
// Lists the database could not fill hold no choice: the one remembered stays for the next opening.
// (Storing the lists' empty choice, as the form's letter has it, would find nothing at every opening
// after one with the server down, without a word.)
TEST_F(RecordWindowsTest, AListThatCouldNotBeFilledLeavesTheRememberedChoice) {
    for (const char* table : {"Dept", "Userinfo"}) {
        SCOPED_TRACE(table);
        Selinfo.SelectedDept = "Sales";
        Selinfo.SelectedUser = 2;
        ASSERT_TRUE(QSqlQuery(db()).exec(QString("ALTER TABLE %1 RENAME TO Gone").arg(table)));
        {
            TFrmRecord form(*dm);
            form.show();
            form.reject();
        }
        EXPECT_FALSE(messages.boxes.isEmpty());
        messages.boxes.clear();
        EXPECT_EQ(Selinfo.SelectedDept, "Sales");
        EXPECT_EQ(Selinfo.SelectedUser, 2);
        ASSERT_TRUE(QSqlQuery(db()).exec(QString("ALTER TABLE Gone RENAME TO %1").arg(table)));
    }
    // A filled list's choice is kept as before.
    TFrmRecord form(*dm);
    form.show();
    EXPECT_EQ(form.U_Code->currentIndex(), 2);
    form.U_Code->setCurrentIndex(1);
    form.reject();
    EXPECT_EQ(Selinfo.SelectedUser, 1);
}

TEST_F(RecordWindowsTest, BrowserWorksOnAfterTheServerRestarted) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer server;
    connectOwnServer(server);
    if (HasFatalFailure()) return;
    QString error;
    fill();
    punch("1", "2024-03-05 08:00:00", "I");
    punch("2", "2024-03-05 09:00:00", "O");
    TFrmRecord form(*dm);
    form.show();
    form.U_Dept->setCurrentIndex(form.U_Dept->findText("总公司"));
    const QStringList rows = {"1|Ann", "2|Ben"};

    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    form.S_SearchClick();
    EXPECT_EQ(shown(form.DB_Record, {1, 2}), rows);
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    form.DB_Record->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(shown(form.DB_Record, {1, 2}), QStringList({"2|Ben", "1|Ann"}));
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();

    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    form.S_SearchClick();
    expectOneErrorWithAReason();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(messages.boxes[0].contains("terminating connection"));
    EXPECT_EQ(form.SB_Panel1->text(), "2");
    EXPECT_EQ(form.DB_Record->model()->rowCount(), 2);

    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    QTest::qWait(3100); // the pause before the server is tried again
    form.S_SearchClick();
    EXPECT_EQ(shown(form.DB_Record, {1, 2}), rows);
    EXPECT_EQ(messages.boxes.size(), 1);
    dm->Disconnect();
}
