/*
 * Checks the model that shows a query's rows page by page, first its splitting of a statement into
 * body and outer order as plain text, then the whole model on a real SQLite table. The table's
 * values follow a formula, so the expected content of a row can be worked out from its number.
 * Connection, model and closing are tied together by the connection's name alone.
 */
#include "PagedQuery.h"
#include "Database.h"
#include "TempAppFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using platform::PagedQueryModel;

// An ORDER BY inside a subquery or a quoted string stays in the body, and so do the same letters
// within a word, as in "recorder". The keywords match in any case and with several blanks between
// them, and the order comes back without them.
TEST(PagedQuery, SplitsOffOnlyTheOuterOrderBy) {
    const struct {
        const char* statement;
        const char* body;
        const char* order;
    } cases[] = {
        {"SELECT * FROM t", "SELECT * FROM t", ""},
        {"select * from t order by a, b desc", "select * from t", "a, b desc"},
        {"SELECT * FROM t WHERE x IN (SELECT y FROM u ORDER BY y)",
         "SELECT * FROM t WHERE x IN (SELECT y FROM u ORDER BY y)", ""},
        {"SELECT * FROM t WHERE n = 'order by z' Order  By DTime Desc",
         "SELECT * FROM t WHERE n = 'order by z'", "DTime Desc"},
        {"SELECT recorder FROM t", "SELECT recorder FROM t", ""},
    };
    for (const auto& c : cases) {
        const auto [body, order] = PagedQueryModel::SplitOrderBy(QString::fromUtf8(c.statement));
        EXPECT_EQ(body, QString::fromUtf8(c.body)) << c.statement;
        EXPECT_EQ(order, QString::fromUtf8(c.order)) << c.statement;
    }
}

// Rows far beyond the first page are read from their own page, in the order asked for; a bad
// order leaves the former one; a failing statement closes the model with the database's reason.
TEST(PagedQuery, ReadsPagesInTheChosenOrder) {
    TempAppFolder folder;
    QString error;
    ASSERT_TRUE(platform::OpenSqlite(QStringLiteral("paged"), folder.file("p.db"), &error));
    {
        // False means the handle is fetched without opening the connection. The block ends the
        // lives of handle, query and model before the connection is closed below.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("paged"), false);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER)"));
        // One transaction around the inserts spares a separate commit for each of the 1000 rows.
        db.transaction();
        // 389 and 1000 share no factor, so k takes each value from 0 to 999 once, in an order
        // unlike that of id.
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (k) VALUES (%1)").arg((i * 389) % 1000)));
        db.commit();
        PagedQueryModel m;
        ASSERT_TRUE(
            m.openQuery("paged", "SELECT id, k FROM t WHERE k >= :low ORDER BY id", {{"low", 10}}, &error));
        // The bound of 10 leaves out k from 0 to 9, hence 990 rows.
        EXPECT_EQ(m.rowCount(), 990);
        ASSERT_TRUE(m.setOrder("k DESC"));
        EXPECT_EQ(m.value(0, 1).toInt(), 999);
        EXPECT_EQ(m.value(989, 1).toInt(), 10);
        // In descending order row n holds 999 - n, so row 600 holds 399 and the last row, 989,
        // holds 10.
        EXPECT_EQ(m.value(600, 1).toInt(), 399);
        EXPECT_FALSE(m.setOrder("nosuchcolumn"));
        EXPECT_EQ(m.value(1, 1).toInt(), 998);
        int seen = 0;
        // The comma operator counts the row first and then returns whether its k respects the
        // bound.
        EXPECT_TRUE(m.forEachRow([&](const QSqlQuery& row) { return ++seen, row.value(1).toInt() >= 10; }));
        EXPECT_EQ(seen, 990);
        // Rows run from 0 to 989, so 990 is the first past the end and gives an empty record.
        EXPECT_TRUE(m.record(990).isEmpty());
        EXPECT_FALSE(m.openQuery("paged", "SELECT * FROM missing", {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(m.isActive());
        EXPECT_EQ(m.rowCount(), 0);
    }
    platform::CloseDbConnection(QStringLiteral("paged"));
}
