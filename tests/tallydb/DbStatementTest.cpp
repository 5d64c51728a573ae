// Tests the statement helper, the transaction guard, the savepoint and the text widths on both engines.
#include "DbStatement.h"
#include "Database.h"
#include "DbTestSupport.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TempAppFolder.h"
#include "TextWidth.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tallydb;

namespace {

// Checks on a real connection that failed inserts leave neither rows nor prepared statements
// behind, and that a refused row can be told from a broken statement. Each test gets a new
// fixture, so it starts with its own folder and a newly created schema. The connection is shared
// by name: the helpers look it up on each call, and it is closed after the test while the folder
// object still exists. The text width test at the end needs no connection.
class DbStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(OpenDbConnection(kName, folder.dbConnection(), folder.path(), &error))
            << error.toStdString();
        QSqlDatabase d = db();
        ASSERT_TRUE(tallydb::CreateSchema(d, &error)) << error.toStdString();
    }
    void TearDown() override { CloseDbConnection(kName); }
    QSqlDatabase db() const { return QSqlDatabase::database(kName); }
    QStringList ids() const { return ColumnValues(db(), "SELECT Userid FROM Userinfo ORDER BY Userid"); }
    // The statements the server keeps prepared for this connection (none on the file).
    int preparedOnServer() const {
        // On a file both the count before and the count after are 0, so the leak checks have force
        // only on a server.
        if (!IsServerDatabase(db())) return 0;
        return ColumnValues(db(), "SELECT COUNT(*) FROM pg_prepared_statements").value(0).toInt();
    }

    static constexpr const char* kName = "statement-test";
    TempAppFolder folder;
};

const QString kInsert = "INSERT INTO Userinfo (Userid, Name) VALUES (?, ?)";

} // namespace

TEST_F(DbStatementTest, AFailedStatementUndoesTheTransactionAndLeavesNoStatementOpen) {
    ASSERT_TRUE(RunSql(db(), kInsert, {"1", "a"}));
    const int before = preparedOnServer();
    const DriverWarnings warnings;
    // As a writer gives up at its first failure: the query goes first, then the guard.
    const auto write = [this] {
        // Locals are destroyed in reverse order, so declaring the guard before the query is what
        // makes the query go first on every return.
        TDbTransaction t(db());
        if (!t.begun(nullptr)) return false;
        QSqlQuery q(db());
        EXPECT_TRUE(t.run(q, kInsert, {"2", "b"}, nullptr));
        QString error;
        // Number 1 was stored before the transaction, so this insert is refused. Returning without
        // a commit must also take back row 2, whose own insert succeeded.
        if (!t.run(q, kInsert, {"1", "again"}, &error)) {
            EXPECT_TRUE(IsRefusedRow(q.lastError())) << error.toStdString();
            return false;
        }
        return t.commit(nullptr);
    };
    EXPECT_FALSE(write());
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
    EXPECT_EQ(ids(), QStringList({"1"}));
    // The failed statement was freed with its query: nothing stays prepared on the server.
    EXPECT_EQ(preparedOnServer(), before);
    // The connection goes on working.
    QSqlQuery q(db());
    EXPECT_TRUE(RunStatement(q, kInsert, {"3", "c"}, nullptr));
    EXPECT_EQ(ids(), QStringList({"1", "3"}));
}

TEST_F(DbStatementTest, ARefusedPartIsUndoneAloneAndTheTransactionGoesOn) {
    ASSERT_TRUE(RunSql(db(), kInsert, {"1", "a"}));
    const int before = preparedOnServer();
    const DriverWarnings warnings;
    {
        TDbTransaction t(db());
        ASSERT_TRUE(t.begun(nullptr));
        const struct {
            const char* id;
            bool stored;
        } rows[] = {{"2", true}, {"1", false}, {"4", true}, {"4", false}, {"5", true}};
        // Each row gets its own savepoint because PostgreSQL refuses further statements in a
        // transaction after an error until it is rolled back, at least to a savepoint. Without
        // one, the refusal of 1 would make the first 4 fail too.
        for (const auto& r : rows) {
            TDbSavepoint part(db());
            ASSERT_TRUE(part.begun(nullptr));
            QSqlQuery q(db());
            const bool ran = part.run(q, kInsert, {r.id, "x"}, nullptr);
            EXPECT_EQ(ran, r.stored) << r.id;
            // Only a row that ran is released. A refused one leaves the scope unreleased, which
            // must undo that part alone.
            if (ran)
                EXPECT_TRUE(part.release(nullptr));
            else
                EXPECT_TRUE(IsRefusedRow(q.lastError())) << q.lastError().text().toStdString();
        }
        QString error;
        EXPECT_TRUE(t.commit(&error)) << error.toStdString();
    }
    // Number 1 was there from the start and the second 4 met the one stored earlier in this same
    // transaction, so each appears once.
    EXPECT_EQ(ids(), QStringList({"1", "2", "4", "5"}));
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
    EXPECT_EQ(preparedOnServer(), before);
}

TEST_F(DbStatementTest, RefusedRowsAreToldFromFaults) {
    QSqlQuery q(db());
    ASSERT_TRUE(RunStatement(q, kInsert, {"1", "a"}, nullptr));
    const struct {
        const char* sql;
        // An empty QVariant binds NULL, which the user number does not accept. That is the row's
        // fault, as a duplicate is, while a missing table would fail for any row.
        QVariantList values;
        bool refused;
    } cases[] = {
        {"INSERT INTO Userinfo (Userid, Name) VALUES (?, ?)", {"1", "twice"}, true},
        {"INSERT INTO Userinfo (Userid, Name) VALUES (?, ?)", {QVariant(), "no number"}, true},
        {"INSERT INTO NoSuchTable (Userid) VALUES (?)", {"1"}, false},
    };
    // No transaction is open here, so one failure cannot cause the next on a server, and each case
    // reports its own error.
    for (const auto& c : cases) {
        QSqlQuery failing(db());
        EXPECT_FALSE(RunStatement(failing, c.sql, c.values, nullptr)) << c.sql;
        EXPECT_EQ(IsRefusedRow(failing.lastError()), c.refused) << failing.lastError().text().toStdString();
    }
    // A default QSqlError means that nothing failed, so it must not pass for a refusal.
    EXPECT_FALSE(IsRefusedRow(QSqlError()));
}

TEST(TextWidth, TheSchemasWidthsAndTheFirstTextThatDoesNotFit) {
    EXPECT_EQ(TextColumnWidth("Userinfo", "Userid"), 20);
    EXPECT_EQ(TextColumnWidth("USERINFO", "sex"), 10);
    EXPECT_EQ(TextColumnWidth("Userinfo", "Address"), 150);
    // Zero answers for columns without a width and for an unknown table alike, so it does not show
    // whether the table exists.
    EXPECT_EQ(TextColumnWidth("Userinfo", "Deptid"), 0);
    EXPECT_EQ(TextColumnWidth("Userinfo", "Brithday"), 0);
    EXPECT_EQ(TextColumnWidth("NoTable", "Name"), 0);
    EXPECT_EQ(TextColumnWidth("Dept", "DeptName"), TextColumnWidth("dept", "DEPTNAME"));

    QString column;
    int width = 0;
    // Characters are counted, not bytes: fifty Chinese characters fit a name.
    EXPECT_FALSE(FindTooLongText("Userinfo", {{"Name", QString(50, QChar(0x5F20))}, {"Deptid", 12345}},
                                 &column, &width));
    // Sex has 11 characters against a width of 10 and stands before Duty, so it is the one
    // reported although a later text is long as well.
    EXPECT_TRUE(FindTooLongText("Userinfo",
                                {{"Name", "ok"}, {"Sex", QString(11, 'x')}, {"Duty", QString(51, 'y')}},
                                &column, &width));
    EXPECT_EQ(column, "Sex");
    EXPECT_EQ(width, 10);
}
