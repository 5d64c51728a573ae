// Tests the orders of a paged result that the database may refuse only when it meets a row, and
// the numeric order of employee numbers, on either engine, read in pages and sorted into keys.
#include "Database.h"
#include "DbTestSupport.h"
#include "PagedQuery.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TempAppFolder.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using tallydb::PagedQueryModel;

namespace {

const QStringList kUserids = {"10", "9", "A01", "007", "2147483648", "99999999999", "b", "0"};
const QString kStatement = QStringLiteral(
    "SELECT Logid, Userid, CheckTime FROM Checkinout WHERE CheckTime >= :from ORDER BY CheckTime");
// Fails on either engine, but only on the row of "A01": the absolute value of the least integer.
const QString kFailsOnARow =
    QStringLiteral("abs(CASE WHEN Userid = 'A01' THEN -9223372036854775807 - 1 ELSE 0 END)");

// Read in pages (the whole count at once), and sorted into keys (a count of 3 at once, the rest in
// the background).
struct Reading {
    const char* name;
    bool keyed;
};
const Reading kReadings[] = {{"pages", false}, {"keys", true}};

class PagedOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection("ordered", folder.dbConnection(), QString(), &error))
            << error.toStdString();
        db = QSqlDatabase::database("ordered", false);
        ASSERT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
        for (int i = 0; i < kUserids.size(); ++i)
            ASSERT_TRUE(
                RunSql(db, "INSERT INTO Checkinout (Userid, CheckTime) VALUES (?, ?)",
                       {kUserids[i], QStringLiteral("2026-01-01 08:%1:00").arg(i, 2, 10, QChar('0'))}));
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        db = QSqlDatabase();
        tallydb::CloseDbConnection("ordered");
    }
    static void open(PagedQueryModel& m, const Reading& reading) {
        m.setBackgroundCount(reading.keyed, 3);
        m.setRowKey("Logid");
        QString error;
        ASSERT_TRUE(m.openQuery("ordered", kStatement, {{"from", "2026-01-01 00:00:00"}}, &error))
            << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m.counting() && !m.sorting(); }, 30000));
        ASSERT_EQ(m.rowCount(), kUserids.size());
    }
    static QStringList userids(const PagedQueryModel& m) {
        QStringList shown;
        for (int r = 0; r < m.rowCount(); ++r)
            shown << m.value(r, 1).toString();
        return shown;
    }
    TempAppFolder folder;
    QSqlDatabase db;
};

} // namespace

// Employee numbers in numeric order whatever their text: the texts that are no numbers first, then
// the numbers by value, beyond 32 and 64 bits too, and leading zeros aside.
TEST_F(PagedOrderTest, EmployeeNumbersSortAsNumbersWhateverTheirText) {
    const QStringList ascending = {"A01", "b", "0", "007", "9", "10", "2147483648", "99999999999"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const Reading& reading : kReadings) {
        SCOPED_TRACE(reading.name);
        PagedQueryModel m;
        open(m, reading);
        QSignalSpy failed(&m, &PagedQueryModel::failed);
        const QString byNumber = tallydb::NumericTextOrder("Userid");
        for (const auto& [order, expected] :
             {std::pair(byNumber, ascending), std::pair(byNumber + " DESC", descending)}) {
            QString error;
            ASSERT_TRUE(m.setOrder(order, &error)) << error.toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 30000));
            EXPECT_EQ(userids(m), expected);
        }
        EXPECT_EQ(failed.count(), 0);
    }
}

// An order the database refuses only on a row, and a search that fails there: the reason is told,
// and the model keeps the rows, their order and their count.
TEST_F(PagedOrderTest, AFailedSortOrSearchKeepsTheRowsAndTheCount) {
    for (const Reading& reading : kReadings) {
        SCOPED_TRACE(reading.name);
        PagedQueryModel m;
        open(m, reading);
        const QStringList before = userids(m);
        QSignalSpy failed(&m, &PagedQueryModel::failed);
        QString error;
        if (m.setOrder(kFailsOnARow, &error)) {
            // Sorted into keys, the refusal comes from the background reading.
            ASSERT_TRUE(failed.wait(30000));
            EXPECT_FALSE(m.sorting());
            error = failed.at(0).at(0).toString();
        }
        EXPECT_FALSE(error.trimmed().isEmpty());
        EXPECT_TRUE(m.chosenOrder().isEmpty());
        EXPECT_EQ(userids(m), before);

        // A search the database fails on its first row.
        error.clear();
        EXPECT_FALSE(m.openQuery(
            "ordered",
            "SELECT Logid, Userid FROM Checkinout WHERE abs(-9223372036854775807 - 1 + 0 * Logid) >= 0", {},
            &error));
        EXPECT_FALSE(error.trimmed().isEmpty());
        EXPECT_TRUE(m.isActive());
        EXPECT_EQ(m.rowCount(), kUserids.size());
        EXPECT_EQ(userids(m), before);
        // The next order works on the rows kept.
        ASSERT_TRUE(m.setOrder("Userid DESC", &error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m.sorting(); }, 30000));
        EXPECT_EQ(m.value(0, 1).toString(), "b");
    }
}
