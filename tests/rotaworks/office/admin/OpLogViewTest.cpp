// Tests the operator log viewer's statements and lines.
#include "Clock.h"
#include "OpsFixture.h"
#include "admin/UnitOpLog.h"
#include "database/DataModule.h"
#include "input/DeptTree.h"
#include "records/LogSearch.h"
#include "widgets/FieldGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTest>
#include <QTimeEdit>
#include <algorithm>

using namespace rotaworks;

namespace {

const QDateTime kNow(QDate(2024, 3, 31), QTime(9, 0, 0));

class OpLogViewTest : public OpsTest {
protected:
    void SetUp() override {
        platform::setClock([] { return kNow; });
        OpsTest::SetUp();
        anna = addOperator("Anna", "", "", "");
        ann = addOperator("Ann", "", "", "");
        quiet = addOperator("Quiet", "", "", "");
        line(anna, "2024-03-01 00:00:00", "too early");
        line(anna, "2024-03-01 00:00:01", "first second");
        line(ann, "2024-03-10 10:00:00", "ann one");
        line(99, "2024-03-15 10:00:00", "gone"); // an operator deleted since
        line(ann, "2024-03-31 23:59:59", "ann last");
    }
    void TearDown() override {
        platform::setClock(nullptr);
        OpsTest::TearDown();
    }
    void line(int opid, const QString& time, const QString& text) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO OPLog (OPid, Optime, OPlog) VALUES (?, ?, ?)");
        q.addBindValue(opid);
        q.addBindValue(time);
        q.addBindValue(text);
        ASSERT_TRUE(q.exec());
    }
    static QStringList shown(const TFrmOpLog& form) {
        QStringList r;
        const QAbstractItemModel* m = form.DB_Oplog->model();
        for (int row = 0; row < m->rowCount(); ++row)
            r << m->index(row, 1).data().toString() + "|" + m->index(row, 2).data().toString() + "|" +
                     m->index(row, 3).data().toString();
        return r;
    }
    int anna = 0, ann = 0, quiet = 0;
};

} // namespace

TEST(OpLogSearchTest, StatementsBindEveryValue) {
    const Statement all = OpLogSearch("a", "b", -1);
    EXPECT_EQ(all.sql, "SELECT * FROM OPLog WHERE (Optime BETWEEN :Rq1 AND :Rq2) ORDER BY Logid DESC");
    const Statement one = OpLogSearch("a", "b", 7);
    EXPECT_TRUE(one.sql.contains("(OPid = :Opid)"));
    EXPECT_EQ(one.params.front().second.toInt(), 7);
    // Department lists hold whole numbers only.
    EXPECT_EQ(DeptIdList(DeptIdsOfList("1, 5,x,12")), "1,5,12");
    EXPECT_EQ(DeptIdList(DeptIdsOfList("1) OR (1=1")), "-1");
    EXPECT_EQ(DeptIdList(DeptIdsOfList("")), "-1");
    EXPECT_TRUE(CheckLogSearch("a", "b", "", "3,x").sql.contains("Deptid IN (3)"));
}

TEST_F(OpLogViewTest, LinesOfTheRangeNewestFirst) {
    TFrmOpLog form(*dm);
    form.show();
    EXPECT_EQ(form.S_Date->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form.E_Date->date(), QDate(2024, 3, 31));
    EXPECT_EQ(form.S_Time->time(), QTime(0, 0, 1));
    EXPECT_EQ(form.E_Time->time(), QTime(23, 59, 59));
    QStringList operators;
    for (int i = 0; i < form.U_Code->count(); ++i)
        operators << form.U_Code->itemText(i);
    EXPECT_EQ(operators, QStringList({"全部", "Anna", "Ann", "Quiet"}));
    EXPECT_EQ(form.DB_Oplog->model()->rowCount(), 0); // nothing until the first search

    form.S_Search->trigger();
    EXPECT_EQ(shown(form),
              QStringList({"Ann|2024-03-31 23:59:59|ann last", "|2024-03-15 10:00:00|gone",
                           "Ann|2024-03-10 10:00:00|ann one", "Anna|2024-03-01 00:00:01|first second"}));

    // The chosen operator's own lines, whatever begins with the same name.
    form.U_Code->setCurrentIndex(2);
    form.S_Search->trigger();
    EXPECT_EQ(shown(form),
              QStringList({"Ann|2024-03-31 23:59:59|ann last", "Ann|2024-03-10 10:00:00|ann one"}));
    form.U_Code->setCurrentIndex(3);
    form.S_Search->trigger();
    EXPECT_TRUE(shown(form).isEmpty());

    // One second.
    form.U_Code->setCurrentIndex(0);
    form.S_Date->setDate(QDate(2024, 3, 10));
    form.E_Date->setDate(QDate(2024, 3, 10));
    form.S_Time->setTime(QTime(10, 0, 0));
    form.E_Time->setTime(QTime(10, 0, 0));
    form.S_Search->trigger();
    EXPECT_EQ(shown(form), QStringList({"Ann|2024-03-10 10:00:00|ann one"}));
    // A start after the end keeps the rows.
    form.S_Time->setTime(QTime(10, 0, 1));
    form.S_Search->trigger();
    EXPECT_EQ(shown(form).size(), 1);
}

// A search the database refuses shows its reason in the error box and keeps the rows shown.
TEST_F(OpLogViewTest, AFailedSearchKeepsTheRows) {
    TFrmOpLog form(*dm);
    form.show();
    form.S_Search->trigger();
    const QStringList before = shown(form);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(exec("ALTER TABLE OPLog RENAME TO OPLogAway"));
    messages.boxes.clear();
    messages.kinds.clear();
    form.S_Search->trigger();
    expectOneErrorWithAReason();
    EXPECT_EQ(shown(form), before);
    ASSERT_TRUE(exec("ALTER TABLE OPLogAway RENAME TO OPLog"));
}

// After the server restarted under the open log, its searches, sorts and pages read as before with
// no box; while the server is down a search shows the reason in one error box and the grid keeps
// its rows; once the server is back the search works again.
TEST_F(OpLogViewTest, TheLogWorksOnAfterTheServerRestarted) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer server;
    connectOwnServer(server);
    if (HasFatalFailure()) return;
    QString error;
    const int bob = addOperator("Bob", "", "", "");
    const int cid = addOperator("Cid", "", "", "");
    // More lines than a page of the grid, so that a far row is read after the restart.
    QStringList newestFirst;
    for (int i = 0; i < 300; ++i) {
        const QString time =
            QDateTime(QDate(2024, 3, 2), QTime(0, 0)).addSecs(i * 60).toString("yyyy-MM-dd HH:mm:ss");
        const QString text = QStringLiteral("line %1").arg(i);
        line(i % 2 ? bob : cid, time, text);
        newestFirst.prepend((i % 2 ? "Bob|" : "Cid|") + time + "|" + text);
    }
    TFrmOpLog form(*dm);
    form.show();

    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    form.S_Search->trigger();
    EXPECT_EQ(shown(form).first(), newestFirst.first());
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    EXPECT_EQ(shown(form), newestFirst);
    ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
    form.DB_Oplog->sortByColumn(2, Qt::AscendingOrder);
    QStringList oldestFirst = newestFirst;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    EXPECT_EQ(shown(form), oldestFirst);
    EXPECT_TRUE(messages.boxes.isEmpty()) << messages.boxes.join('\n').toStdString();

    ASSERT_TRUE(server.Stop(&error)) << error.toStdString();
    form.S_Search->trigger();
    expectOneErrorWithAReason();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(messages.boxes[0].contains("terminating connection"));
    EXPECT_EQ(form.DB_Oplog->model()->rowCount(), 300);

    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    QTest::qWait(3100); // the pause before the server is tried again
    form.S_Search->trigger(); // a new search shows the log's own order again
    EXPECT_EQ(shown(form), newestFirst);
    EXPECT_EQ(messages.boxes.size(), 1);
    dm->Disconnect();
}

// The operator's name is looked up, and still sorts as it shows; a deleted operator's rows show no
// name.
TEST_F(OpLogViewTest, TheNameColumnSortsByTheNamesShown) {
    TFrmOpLog form(*dm);
    form.show();
    form.S_Search->trigger();
    auto names = [&form] {
        QStringList r;
        const QAbstractItemModel* m = form.DB_Oplog->model();
        for (int row = 0; row < m->rowCount(); ++row)
            r << m->index(row, 1).data().toString();
        return r;
    };
    form.DB_Oplog->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(names(), QStringList({"", "Ann", "Ann", "Anna"}));
    form.DB_Oplog->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(names(), QStringList({"Anna", "Ann", "Ann", ""}));
}

TEST_F(OpLogViewTest, RowsAlternateTheirColourAsShown) {
    TFrmOpLog form(*dm);
    form.show();
    form.S_Search->trigger();
    const QColor first = form.palette().color(QPalette::ToolTipBase);
    const QColor aqua(0, 255, 255);
    auto colours = [&form] {
        QList<QColor> r;
        const QAbstractItemModel* m = form.DB_Oplog->model();
        for (int row = 0; row < m->rowCount(); ++row)
            r << m->index(row, 2).data(Qt::BackgroundRole).value<QColor>();
        return r;
    };
    EXPECT_EQ(colours(), QList<QColor>({first, aqua, first, aqua}));
    form.DB_Oplog->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(form.DB_Oplog->model()->index(0, 3).data().toString(), "first second");
    EXPECT_EQ(colours(), QList<QColor>({first, aqua, first, aqua}));
}
