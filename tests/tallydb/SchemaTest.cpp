// Tests the creation and in-place upgrade of the shared database and its unique key.
#include "Database.h"
#include "DbTestSupport.h"
#include "QtPrinters.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TempAppFolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace tallydb;

namespace {
// Each test starts on a new connection to the temporary folder's database, and the fixture itself
// creates no tables. A test can therefore call start() straight away for the fresh case, or first
// lay down older tables and let start() work on those. The helpers look the connection up by name
// on each call instead of keeping a handle.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tallydb::OpenDbConnection("schema-test", folder.dbConnection(), folder.path(), nullptr));
    }
    // Queries and handles are locals of the test body or of a helper, so they are gone before this
    // runs. One kept in a fixture member would still refer to the connection while it closes.
    void TearDown() override { tallydb::CloseDbConnection("schema-test"); }
    QSqlDatabase db() { return QSqlDatabase::database("schema-test"); }
    // Gives the first column of the first row, or -1 when the statement fails or has no row, so a
    // failure can't pass for a count of 0.
    int count(const QString& sql) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toInt() : -1;
    }
    bool exec(const QString& sql) { return RunSql(db(), sql); }
    QStringList columns(const QString& table) { return tallydb::TableColumns(db(), table); }
    // What a start of the terminal program does to the database.
    void start() {
        auto d = db();
        // A failed assertion here leaves only start(); the calling test goes on with its next
        // line.
        ASSERT_TRUE(EnsureSchema(d));
        UpgradeSchema(d);
        EnsureUserCtrlLog(d);
        ASSERT_TRUE(LoadStatusTable(d));
    }
    TempAppFolder folder;
};
} // namespace

TEST_F(SchemaTest, FreshDatabaseIsCompleteAndSeeded) {
    start();
    for (const char* t : {"Checkinout", "T_Checkinout", "T_UpdateClient", "Userinfo", "Dept", "FingerClient",
                          "UserPower", "Status", "UserCtrlLog", "BasePara", "V_UserClient", "V_Record"})
        EXPECT_FALSE(columns(t).isEmpty()) << t;
    // Only the first 23 columns are compared, by name and position, so columns after them don't
    // affect this check.
    EXPECT_EQ(columns("Userinfo").mid(0, 23),
              LowerCase({"Userid",   "Name",       "Sex",       "Pwd",      "Deptid",      "Nation",
                         "Brithday", "EmployDate", "Telephone", "Duty",     "NativePlace", "IDCard",
                         "Address",  "Mobile",     "Educated",  "Polity",   "Specialty",   "Remark",
                         "MgFlag",   "Cardnum",    "Picture",   "UserFlag", "Groupid"}));
    EXPECT_EQ(count("SELECT count(*) FROM Status"), 16);
    EXPECT_EQ(StatusCache[0].StatusChar, "I");
    EXPECT_EQ(StatusCache[1].StatusChar, "O");
    // Codes 0 and 1 get letters, while 15 gets its own number as both character and text.
    EXPECT_EQ(StatusCache[15].StatusChar, "15");
    EXPECT_EQ(StatusCache[15].StatusText, "15");

    const QStringList objects = CatalogueLines(db());
    start(); // a second start changes nothing
    EXPECT_EQ(CatalogueLines(db()), objects);
    EXPECT_EQ(count("SELECT count(*) FROM Status"), 16);
}

TEST_F(SchemaTest, EditedStatusRowsSurviveAndMissingOnesReturn) {
    start();
    ASSERT_TRUE(exec("UPDATE Status SET StatusChar='X', StatusText='上班' WHERE Statusid=0"));
    // Row 0 is edited and row 5 removed before the same start, so filling the table only when it
    // is empty would fail here: 15 rows are still there.
    ASSERT_TRUE(exec("DELETE FROM Status WHERE Statusid=5"));
    start();
    EXPECT_EQ(StatusCache[0].StatusChar, "X");
    EXPECT_EQ(StatusCache[0].StatusText, "上班");
    EXPECT_EQ(StatusCache[5].StatusChar, "5");
    EXPECT_EQ(StatusCache[5].StatusText, "5");
}

TEST_F(SchemaTest, OlderDatabaseIsUpgradedOnce) {
    // The base tables as an old installation shipped them, without the terminal program's additions.
    ASSERT_TRUE(exec("CREATE TABLE Userinfo (Userid VARCHAR(20) NOT NULL UNIQUE, Name VARCHAR(50), Deptid INTEGER,"
                     " UserFlag INTEGER, Groupid INTEGER, Pwd TEXT, Cardnum TEXT, MgFlag INTEGER, Duty TEXT)"));
    ASSERT_TRUE(exec("CREATE TABLE Dept (Deptid INTEGER PRIMARY KEY AUTOINCREMENT, DeptName TEXT, SupDeptid INTEGER)"));
    ASSERT_TRUE(exec("CREATE TABLE Checkinout (Logid INTEGER PRIMARY KEY AUTOINCREMENT, Userid TEXT, CheckTime TEXT,"
                     " CheckType TEXT, Sensorid TEXT, WorkType INTEGER, AttFlag INTEGER, UNIQUE(Userid, CheckTime))"));
    // RecStatus and ClientNumber are left out here, as Picture is from Userinfo and DownRecTime
    // from BasePara; the upgrade has to add them to existing tables.
    ASSERT_TRUE(exec("CREATE TABLE FingerClient (Clientid INTEGER, ClientName TEXT, LinkMode INTEGER, IPaddress TEXT)"));
    ASSERT_TRUE(exec("CREATE TABLE BasePara (Company TEXT)"));
    start();
    for (const char* t : {"T_Checkinout", "T_UpdateClient", "Status", "UserPower", "UserCtrlLog"})
        EXPECT_FALSE(columns(t).isEmpty()) << t;
    EXPECT_TRUE(columns("FingerClient").contains("RecStatus", Qt::CaseInsensitive));
    EXPECT_TRUE(columns("FingerClient").contains("ClientNumber", Qt::CaseInsensitive));
    EXPECT_TRUE(columns("BasePara").contains("DownRecTime", Qt::CaseInsensitive));
    EXPECT_TRUE(columns("Userinfo").contains("Picture", Qt::CaseInsensitive));
    // A result of 0 also shows that the view can be queried, since a missing one would give -1.
    EXPECT_EQ(count("SELECT count(*) FROM V_Record"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Status"), 16);

    // The marker stops a second run, even where an element is missing.
    ASSERT_TRUE(exec("DROP VIEW V_UserClient"));
    start();
    EXPECT_TRUE(columns("V_UserClient").isEmpty());
}

TEST_F(SchemaTest, OnlyTheUniqueKeyIsADuplicate) {
    start();
    QSqlQuery q(db());
    const QString ins = "INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES (?, ?, 'I')";
    q.prepare(ins);
    q.addBindValue("12");
    q.addBindValue("2014-01-02 03:04:05");
    ASSERT_TRUE(q.exec());
    q.prepare(ins);
    q.addBindValue("12");
    // Both key values repeat those of the first insert, so the pair (Userid, CheckTime) collides.
    q.addBindValue("2014-01-02 03:04:05");
    EXPECT_FALSE(q.exec());
    EXPECT_TRUE(tallydb::IsUniqueViolation(q.lastError()));

    QSqlQuery n(db());
    // This breaks a constraint too, so a check for constraint errors in general would wrongly
    // count it as a duplicate.
    n.prepare("INSERT INTO Checkinout (Userid, CheckTime) VALUES (NULL, '2014-01-02 03:04:05')");
    EXPECT_FALSE(n.exec());
    EXPECT_FALSE(tallydb::IsUniqueViolation(n.lastError())); // NOT NULL is no duplicate
    QSqlQuery m(db());
    EXPECT_FALSE(m.exec("INSERT INTO NoSuchTable VALUES (1)"));
    EXPECT_FALSE(tallydb::IsUniqueViolation(m.lastError()));
    // Text keys compare without regard to case: A1 and a1 are one employee.
    ASSERT_TRUE(exec("INSERT INTO Userinfo (Userid, Name) VALUES ('A1', 'x')"));
    // Only the case of the Userid differs, so the insert can fail only if the unique key ignores
    // case.
    EXPECT_FALSE(exec("INSERT INTO Userinfo (Userid, Name) VALUES ('a1', 'y')"));
}
