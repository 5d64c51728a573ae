// Tests a large result sorted into a list of keys on either engine: the rows and their order are
// those of the ORDER BY, the former order shows until the new one is read, a new order cancels the
// former reading, and rows written meanwhile never show out of place.
#include "Database.h"
#include "DbTestSupport.h"
#include "PagedQuery.h"
#include "Schema.h"
#include "TempAppFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using tallydb::PagedQueryModel;

namespace {

constexpr int kRows = 700;
constexpr int kCountedAtOnce = 50;
const QString kStatement = QStringLiteral(
    "SELECT Logid, Userid, CheckTime, CheckType, Sensorid FROM Checkinout WHERE CheckTime >= :from "
    "ORDER BY Userid, CheckTime");
// Userid and CheckTime tell the rows apart, so this base order leaves no tie to the key.
const QString kBaseOrder = QStringLiteral("Userid, CheckTime");

class KeyedPagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection("keyed", folder.dbConnection(), QString(), &error))
            << error.toStdString();
        db = QSqlDatabase::database("keyed", false);
        ASSERT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
        ASSERT_TRUE(db.transaction());
        // Few terminals and types, so most rows tie on them; some of each are NULL.
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(insert(QString::number(i % 37), start.addSecs(i * 61),
                               i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("IO").mid(i % 2, 1)),
                               i % 9 == 0 ? QVariant() : QVariant(QString::number(i % 4))));
        ASSERT_TRUE(db.commit());
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        db = QSqlDatabase();
        tallydb::CloseDbConnection("keyed");
    }
    bool insert(const QString& userid, const QDateTime& at, const QVariant& type, const QVariant& sensor) {
        QString error;
        const bool ok =
            RunSql(db, "INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, ?, ?)",
                   {userid, at, type, sensor}, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    bool open(PagedQueryModel& m, int rowsPerTurn = PagedQueryModel::kRowsPerTurn) {
        m.setBackgroundCount(true, kCountedAtOnce, rowsPerTurn);
        m.setRowKey("Logid");
        QString error;
        const bool ok = m.openQuery("keyed", kStatement, {{"from", "2026-01-01 00:00:00"}}, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    // The keys of the rows as the database orders them by `order` and then the base order.
    QStringList expected(const QString& order) {
        return ColumnValues(
            db, QStringLiteral("SELECT Logid FROM Checkinout ORDER BY %1, %2").arg(order, kBaseOrder));
    }
    // The key of every row the model shows, in its order; "-" for a row that shows empty.
    static QStringList shown(const PagedQueryModel& m) {
        QStringList keys;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariant key = m.value(r, 0);
            keys << (key.isValid() ? key.toString() : QStringLiteral("-"));
        }
        return keys;
    }
    static void waitWhile(const PagedQueryModel& m, bool (PagedQueryModel::*busy)() const) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(m.*busy)(); }, 60000));
    }
    TempAppFolder folder;
    QSqlDatabase db;
};

} // namespace

// The first rows show at once and the rest follow read by key: every row, in the statement's
// order. Each later order, over columns full of ties and NULLs, shows the rows of the ORDER BY in
// its order, the former order staying on screen until the new one is read.
TEST_F(KeyedPagingTest, ShowsTheRowsOfTheOrderByInItsOrder) {
    PagedQueryModel m;
    ASSERT_TRUE(open(m));
    EXPECT_TRUE(m.counting());
    EXPECT_EQ(m.rowCount(), kCountedAtOnce);
    const QStringList base = expected(kBaseOrder);
    EXPECT_EQ(m.value(kCountedAtOnce - 1, 0).toString(), base[kCountedAtOnce - 1]);
    waitWhile(m, &PagedQueryModel::counting);
    EXPECT_EQ(shown(m), base);

    QStringList before = base;
    for (const char* order : {"Sensorid", "Sensorid DESC", "CheckType DESC, Sensorid", "CheckTime DESC"}) {
        SCOPED_TRACE(order);
        ASSERT_TRUE(m.setOrder(order));
        EXPECT_TRUE(m.sorting());
        EXPECT_EQ(m.value(0, 0).toString(), before[0]);
        EXPECT_EQ(m.value(kRows - 1, 0).toString(), before[kRows - 1]);
        waitWhile(m, &PagedQueryModel::sorting);
        before = expected(order);
        EXPECT_EQ(shown(m), before);
    }
    // A wrong order is refused at once and changes nothing.
    QSignalSpy sorting(&m, &PagedQueryModel::sortingChanged);
    EXPECT_FALSE(m.setOrder("nosuchcolumn"));
    EXPECT_FALSE(m.sorting());
    EXPECT_EQ(sorting.count(), 0);
    EXPECT_EQ(shown(m), before);
}

// A new order while the former one is read cancels that reading: its rows never land, and the
// grid goes from the former order straight to the last one asked for. The same while the first
// rows are still being counted.
TEST_F(KeyedPagingTest, ANewOrderCancelsTheFormerReading) {
    PagedQueryModel m;
    ASSERT_TRUE(open(m));
    QSignalSpy counted(&m, &PagedQueryModel::counted);
    ASSERT_TRUE(m.setOrder("Sensorid"));
    waitWhile(m, &PagedQueryModel::sorting);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_FALSE(m.counting());
    EXPECT_EQ(shown(m), expected("Sensorid"));

    QSignalSpy sorting(&m, &PagedQueryModel::sortingChanged);
    QSignalSpy landed(&m, &QAbstractItemModel::layoutChanged);
    ASSERT_TRUE(m.setOrder("CheckType"));
    ASSERT_TRUE(m.setOrder("CheckTime DESC"));
    waitWhile(m, &PagedQueryModel::sorting);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(landed.count(), 1);
    ASSERT_EQ(sorting.count(), 2);
    EXPECT_TRUE(sorting[0][0].toBool());
    EXPECT_FALSE(sorting[1][0].toBool());
    EXPECT_EQ(shown(m), expected("CheckTime DESC"));

    // Back to the order shown while another is read: the reading stops, nothing changes.
    ASSERT_TRUE(m.setOrder("Sensorid DESC"));
    ASSERT_TRUE(m.setOrder("CheckTime DESC"));
    EXPECT_FALSE(m.sorting());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(landed.count(), 1);
    EXPECT_EQ(shown(m), expected("CheckTime DESC"));
}

// The rest of the count joins the rows shown a slice at a time, with turns of the event loop between
// the slices (a grid's header makes an item per row, so millions at once would stop the window):
// the grid is never reset, its current cell and selection stay on their rows, and the count is
// told once the last slice is in.
TEST_F(KeyedPagingTest, TheCountJoinsInSlicesKeepingTheCurrentCellAndSelection) {
    constexpr int kPerTurn = 100;
    PagedQueryModel m;
    QItemSelectionModel selection(&m);
    ASSERT_TRUE(open(m, kPerTurn));
    ASSERT_TRUE(m.counting());
    selection.setCurrentIndex(m.index(7, 2), QItemSelectionModel::NoUpdate);
    selection.select(m.index(30, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString currentKey = m.value(7, 0).toString();

    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    int rowsWhenCounted = -1;
    QObject::connect(&m, &PagedQueryModel::counted, [&] { rowsWhenCounted = m.rowCount(); });
    // What the event loop does between slices, as a paint or a key press would.
    int rowsAtTheNextTurn = -1;
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] {
        if (inserted.count() == 1)
            QMetaObject::invokeMethod(
                &m, [&] { rowsAtTheNextTurn = m.rowCount(); }, Qt::QueuedConnection);
    });
    waitWhile(m, &PagedQueryModel::counting);

    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(rowsWhenCounted, kRows);
    ASSERT_EQ(inserted.count(), (kRows - kCountedAtOnce + kPerTurn - 1) / kPerTurn);
    int next = kCountedAtOnce;
    for (const QList<QVariant>& slice : inserted) {
        EXPECT_EQ(slice[1].toInt(), next);
        EXPECT_LE(slice[2].toInt() - slice[1].toInt() + 1, kPerTurn);
        next = slice[2].toInt() + 1;
    }
    EXPECT_EQ(next, kRows);
    EXPECT_GT(rowsAtTheNextTurn, kCountedAtOnce);
    EXPECT_LT(rowsAtTheNextTurn, kRows);

    EXPECT_EQ(selection.currentIndex(), m.index(7, 2));
    EXPECT_EQ(m.value(7, 0).toString(), currentKey);
    EXPECT_EQ(selection.selectedRows(), QModelIndexList{m.index(30, 0)});
    EXPECT_EQ(shown(m), expected(kBaseOrder));
}

// A new order of the same rows: the current cell and the selected rows follow their rows (the grid
// at the end stays on its row, now elsewhere), and the grid is not reset.
TEST_F(KeyedPagingTest, TheCurrentCellAndTheSelectionFollowTheirRows) {
    PagedQueryModel m;
    ASSERT_TRUE(open(m));
    waitWhile(m, &PagedQueryModel::counting);
    const QList<int> rows = {0, 7, kRows - 1};
    QList<QPersistentModelIndex> held;
    QStringList keys;
    for (const int row : rows) {
        held << QPersistentModelIndex(m.index(row, 2));
        keys << m.value(row, 0).toString();
    }
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(m.setOrder("CheckTime DESC"));
    waitWhile(m, &PagedQueryModel::sorting);
    EXPECT_EQ(reset.count(), 0);
    const QStringList now = expected("CheckTime DESC");
    ASSERT_EQ(shown(m), now);
    for (int i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        ASSERT_TRUE(held[i].isValid());
        EXPECT_EQ(held[i].row(), now.indexOf(keys[i]));
        EXPECT_EQ(held[i].column(), 2);
    }
}

// Rows deleted and written while a new order is read: the rows that show are in the order of the
// ORDER BY, every row that stayed shows, a deleted row never shows its values; the next order
// shows exactly the rows there are.
TEST_F(KeyedPagingTest, RowsWrittenWhileSortingNeverShowOutOfPlace) {
    PagedQueryModel m;
    ASSERT_TRUE(open(m));
    waitWhile(m, &PagedQueryModel::counting);
    const QStringList deleted = ColumnValues(db, "SELECT Logid FROM Checkinout WHERE Userid = '5'");
    ASSERT_FALSE(deleted.isEmpty());

    ASSERT_TRUE(m.setOrder("Sensorid DESC"));
    ASSERT_TRUE(RunSql(db, "DELETE FROM Checkinout WHERE Userid = '5'"));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(insert(QStringLiteral("new%1").arg(i), QDateTime(QDate(2026, 3, 1), QTime(9, i)),
                           QStringLiteral("I"), i % 2 ? QVariant() : QVariant(QStringLiteral("2"))));
    waitWhile(m, &PagedQueryModel::sorting);

    const QStringList now = expected("Sensorid DESC");
    QStringList rows = shown(m);
    for (const QString& gone : deleted)
        EXPECT_FALSE(rows.contains(gone)) << gone.toStdString();
    rows.removeAll(QStringLiteral("-"));
    // In the database's order: each shown row is found after the one before it.
    qsizetype at = 0;
    for (const QString& key : rows) {
        at = now.indexOf(key, at);
        ASSERT_GE(at, 0) << key.toStdString();
    }
    const QStringList stayed = ColumnValues(db, "SELECT Logid FROM Checkinout WHERE Userid NOT LIKE 'new%'");
    for (const QString& key : stayed)
        EXPECT_TRUE(rows.contains(key)) << key.toStdString();

    ASSERT_TRUE(m.setOrder("CheckTime"));
    waitWhile(m, &PagedQueryModel::sorting);
    EXPECT_EQ(shown(m), expected("CheckTime"));
}
