// Tests the employee window's checks, writes and searches.
#include "employees/EmployeeMaint.h"
#include "DbTestSupport.h"
#include "OfficeFixture.h"
#include "TemplateFile.h"
#include "app/OfficeGlobals.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace rotaworks;

namespace {

// Checks saving, searching and deleting employees against a real database, looking at both the
// returned result and the rows left behind. The tests seed tables with exec(), act through save(),
// found() or the functions themselves, then read back with scalar() or ColumnValues(). SetUp()
// connects and sets the operator number before each test, and the delete log depends on that
// number.
class EmployeeMaintTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        connect();
        // The delete test expects this number at the start of its OPLog row, "7|...", so the two
        // must change together.
        CZY.OPid = 7;
    }

    // A DbError fails the test here with the error text, so callers compare only the other
    // results. deptId matters for an insert; an edit keeps the stored department.
    SaveResult save(SaveMode mode, const EmployeeForm& form, int deptId = 1) {
        QSqlDatabase d = db();
        QString error;
        const SaveResult r = SaveEmployee(d, mode, deptId, form, &error);
        EXPECT_TRUE(r != SaveResult::DbError) << error.toStdString();
        return r;
    }

    // Fields not set here keep the defaults of EmployeeForm, so a test states only what it is
    // about.
    static EmployeeForm form(const QString& id, const QString& card = {}) {
        EmployeeForm f;
        f.Userid = id;
        f.Cardnum = card;
        f.Name = QStringLiteral("张三");
        return f;
    }

    // Runs a query with its bound values and returns the numbers in text order, so "112" comes
    // before "12" and "12" before "5"; expected lists must be written that way. The ORDER BY is
    // appended, so query.sql must not end in one of its own.
    QStringList found(const EmployeeQuery& query) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.prepare(query.sql + QStringLiteral(" ORDER BY Userid")));
        for (const auto& [name, value] : query.params)
            q.bindValue(name, value);
        EXPECT_TRUE(q.exec());
        QStringList ids;
        while (q.next())
            ids << q.value(QStringLiteral("Userid")).toString();
        return ids;
    }
};

TEST_F(EmployeeMaintTest, NumberIsTrimmedAndRefusedWhenEmptyOrLeadingZero) {
    EXPECT_EQ(save(SaveMode::Insert, form(QStringLiteral(" 123 "))), SaveResult::Saved);
    EXPECT_EQ(scalar("SELECT Userid FROM Userinfo").toString(), "123");
    EXPECT_EQ(save(SaveMode::Insert, form(QStringLiteral("0123"))), SaveResult::LeadingZero);
    EXPECT_EQ(save(SaveMode::Insert, form(QStringLiteral("   "))), SaveResult::EmptyNumber);
    // The first save stored " 123 " as "123", so the duplicate check meets the trimmed number.
    EXPECT_EQ(save(SaveMode::Insert, form(QStringLiteral("123"))), SaveResult::Duplicate);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo").toInt(), 1);
}

// Each case runs as an insert of the free number 2 and as an edit of employee 1. The accepted case
// stays last because its insert takes number 2, which the refused inserts rely on being free.
TEST_F(EmployeeMaintTest, TextsLongerThanTheirColumnsAreRefusedBeforeAnythingIsStored) {
    ASSERT_EQ(save(SaveMode::Insert, form("1")), SaveResult::Saved);
    // Widths count characters, not bytes: U+5F20 takes three bytes in UTF-8, so 50 of them are 150
    // bytes and still fit the 50 of Name, while 51 are refused.
    const struct {
        void (*set)(EmployeeForm&);
        const char* column; // empty: stored
        int width;
    } cases[] = {
        {[](EmployeeForm& f) { f.Sex = QString(11, 'x'); }, "Sex", 10},
        {[](EmployeeForm& f) { f.Name = QString(51, QChar(0x5F20)); }, "Name", 50},
        {[](EmployeeForm& f) { f.Address = QString(151, 'a'); }, "Address", 150},
        {[](EmployeeForm& f) { f.Cardnum = QString(21, '9'); }, "Cardnum", 20},
        {[](EmployeeForm& f) { f.Userid = QString(21, '9'); }, "Userid", 20},
        {[](EmployeeForm& f) { f.Name = QString(50, QChar(0x5F20)); }, "", 0},
    };
    for (const auto& c : cases) {
        for (const SaveMode mode : {SaveMode::Insert, SaveMode::Edit}) {
            EmployeeForm f = form(mode == SaveMode::Insert ? "2" : "1");
            c.set(f);
            QSqlDatabase d = db();
            TooLongField tooLong;
            // The edit with a 21-digit Userid matches no employee, yet TooLong is expected and not
            // NotFound: length is checked before the row is looked for.
            const SaveResult r = SaveEmployee(d, mode, 1, f, nullptr, &tooLong);
            if (!*c.column) {
                EXPECT_EQ(r, SaveResult::Saved);
                continue;
            }
            EXPECT_EQ(r, SaveResult::TooLong) << c.column;
            EXPECT_EQ(tooLong.column, c.column);
            EXPECT_EQ(tooLong.width, c.width);
        }
    }
    // Nothing of the refused saves reached the database, on either engine.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo").toInt(), 2);
    // The last case's edit is the one write that changed employee 1, so the name is the
    // 50-character one.
    EXPECT_EQ(scalar("SELECT Name FROM Userinfo WHERE Userid = '1'").toString(), QString(50, QChar(0x5F20)));
}

TEST_F(EmployeeMaintTest, CardMustBeUniqueAmongOtherEmployees) {
    EXPECT_EQ(save(SaveMode::Insert, form("1", " 555 ")), SaveResult::Saved);
    EXPECT_EQ(scalar("SELECT Cardnum FROM Userinfo WHERE Userid = '1'").toString(), "555");
    // Two employees without a card, and an edit keeping its own card, are accepted.
    EXPECT_EQ(save(SaveMode::Insert, form("2")), SaveResult::Saved);
    EXPECT_EQ(save(SaveMode::Insert, form("3")), SaveResult::Saved);
    EXPECT_EQ(save(SaveMode::Edit, form("1", "555")), SaveResult::Saved);
    // Another employee's card is refused, and nothing is written; a corrected card saves.
    EXPECT_EQ(save(SaveMode::Insert, form("4", "555")), SaveResult::CardTaken);
    // The edit path checks cards too, leaving out just the employee's own row, which is why
    // employee 1 could keep 555 above.
    EXPECT_EQ(save(SaveMode::Edit, form("2", "555")), SaveResult::CardTaken);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo WHERE Cardnum = '555'").toInt(), 1);
    EXPECT_EQ(save(SaveMode::Insert, form("4", "556")), SaveResult::Saved);
}

TEST_F(EmployeeMaintTest, FieldsAreWrittenAndUntouchedColumnsKept) {
    EmployeeForm f = form("12");
    f.Brithday = "1990-05-06";
    f.EmployDate = "";
    f.IsAtt = false;
    f.Isrest = false;
    f.UserTypeIndex = 1;
    f.GroupIndex = 16;
    f.Duty = "经理";
    ASSERT_EQ(save(SaveMode::Insert, f, 5), SaveResult::Saved);
    // A NULL operand makes the whole || result NULL, so the date goes through CASE; with no ELSE,
    // a stored date would also turn the text NULL and fail the test. In "010" the middle 1 is
    // Isovertime, which the form left at its default, between the cleared IsAtt and Isrest.
    EXPECT_EQ(scalar("SELECT Deptid || '|' || Brithday || '|' || (CASE WHEN EmployDate IS NULL THEN 'null' "
                     "END) || '|' || IsAtt || "
                     "Isovertime || Isrest || '|' || MgFlag || '|' || Groupid || '|' || Duty FROM Userinfo")
                  .toString(),
              "5|1990-05-06|null|010|3|16|经理");

    // An edit keeps the department, password and picture, and stores item 0 as MgFlag 1.
    exec("UPDATE Userinfo SET Pwd = 'x', MgFlag = 2, Remark = 'r' WHERE Userid = '12'");
    EXPECT_EQ(IndexFromMgFlag(scalar("SELECT MgFlag FROM Userinfo")), 0);
    // Flag 2 reads as item 0, and item 0 is written back as 1, so this edit changes MgFlag from 2
    // to 1.
    f.UserTypeIndex = IndexFromMgFlag(2);
    f.Brithday.clear();
    f.EmployDate = "2020-01-02";
    // Department 9 is passed but 5 is expected afterwards: an edit ignores deptId.
    ASSERT_EQ(save(SaveMode::Edit, f, 9), SaveResult::Saved);
    EXPECT_EQ(scalar("SELECT Deptid || '|' || Pwd || '|' || Remark || '|' || MgFlag || '|' || "
                     "(CASE WHEN Brithday IS NULL THEN 'null' END) || '|' || EmployDate FROM Userinfo")
                  .toString(),
              "5|x|r|1|null|2020-01-02");
    EXPECT_EQ(save(SaveMode::Edit, form("99")), SaveResult::NotFound);
}

// The two mappings are not inverses: index 2 writes flag 2, but flag 2 reads back as index 0, as
// do 0, 1 and NULL.
TEST_F(EmployeeMaintTest, UserTypeMapping) {
    const struct { int index, flag; } cases[] = {{0, 1}, {1, 3}, {2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(MgFlagFromIndex(c.index), c.flag) << c.index;
    EXPECT_EQ(IndexFromMgFlag(3), 1);
    for (const QVariant& v : {QVariant(0), QVariant(1), QVariant(2), QVariant()})
        EXPECT_EQ(IndexFromMgFlag(v), 0);
}

// A scope is a comma-separated list of department numbers, and parts that are not numbers are
// dropped: "4) OR (1=1,2" leaves 2, whose employees are 5, 6 and 8.
TEST_F(EmployeeMaintTest, SearchStaysInScopeAndBindsTheText) {
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (1, 'a', 0), (2, 'b', 1), (3, 'c', 1), "
         "(4, 'd', 0)");
    // For the text 12 the number must match exactly, so 112 is left out, while 5, 6 and 7 match by
    // name, telephone and duty containing it. Employee 9 matches by name but sits in department 4.
    exec("INSERT INTO Userinfo (Userid, Name, Telephone, Duty, Deptid) VALUES "
         "('12', 'a', '', '', 1), ('112', 'b', '', '', 1), ('5', 'x12y', '', '', 2), "
         "('6', '', '0123', '', 2), ('7', '', '', 'D12', 3), ('8', '', '', '', 2), ('9', '12', '', '', 4)");
    // Users that a terminal delivered have no department; one whose department is gone has none.
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('20', 'T12', NULL), ('21', 'gone', 99)");
    // They belong to no operator's part of the company: only a scope of every department reaches them.
    const struct {
        // With true as second argument, DeptEmployeesQuery adds 20 and 21, who have no existing
        // department, once the scope names all four departments; "4" with true still gives 9
        // alone. A search adds them by the same rule, in whatever order the scope is written, but
        // 21 does not contain 12.
        EmployeeQuery query;
        QStringList found;
    } cases[] = {
        {SearchEmployeesQuery("1,2,3", "12"), {"12", "5", "6", "7"}},
        {SearchEmployeesQuery("1,2", ""), {"112", "12", "5", "6", "8"}},
        {DeptEmployeesQuery("4", true), {"9"}},
        {DeptEmployeesQuery("4"), {"9"}},
        {DeptEmployeesQuery("-1", true), {}},
        {SearchEmployeesQuery("4,3,2,1", "12"), {"12", "20", "5", "6", "7", "9"}},
        {DeptEmployeesQuery("1,2,3,4", true), {"112", "12", "20", "21", "5", "6", "7", "8", "9"}},
        {DeptEmployeesQuery("1,2,3,4"), {"112", "12", "5", "6", "7", "8", "9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.query), c.found) << c.query.sql.toStdString();
    // Text is never part of the statement; a quote finds nothing and breaks nothing.
    EXPECT_TRUE(found(SearchEmployeesQuery("1,2,3", "' OR 1=1 --")).isEmpty());
    // A scope with rubbish or nothing in it lists nobody outside the valid ids.
    EXPECT_EQ(found(DeptEmployeesQuery("4) OR (1=1,2")), QStringList({"5", "6", "8"}));
    EXPECT_TRUE(found(DeptEmployeesQuery("-1")).isEmpty());
    // An empty scope must still give a valid statement, because found() expects prepare and exec
    // to succeed.
    EXPECT_TRUE(found(DeptEmployeesQuery("")).isEmpty());
}

TEST_F(EmployeeMaintTest, DefineFieldItemsInStoredOrder) {
    // b goes in before a, so a list sorted by value would fail the check below.
    exec("INSERT INTO DefineField (Fieldname, FieldValue) VALUES ('Field1', 'b'), ('Field2', 'x'), "
         "('Field1', 'a')");
    EXPECT_EQ(DefineFieldItems(db(), "Field1"), QStringList({"b", "a"}));
    EXPECT_TRUE(DefineFieldItems(db(), "Field9").isEmpty());
}

// Employee 4 has the same rows and files as the deleted three and is the control: what remains
// must be exactly its own.
TEST_F(EmployeeMaintTest, DeleteCascadesAndLogsOnce) {
    for (const char* id : {"1", "2", "3", "4"}) {
        const QString u = QString::fromLatin1(id);
        exec("INSERT INTO Userinfo (Userid, Deptid) VALUES ('" + u + "', 1)");
        exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('" + u + "', '2026-01-01 08:00:00')");
        exec("INSERT INTO CheckLog (Userid) VALUES ('" + u + "')");
        exec("INSERT INTO Usershift (Userid, Schid) VALUES ('" + u + "', 1)");
        exec("INSERT INTO UserTempshift (Userid, Timeid) VALUES ('" + u + "', 1)");
        exec("INSERT INTO UserLeave (Userid) VALUES ('" + u + "')");
        exec("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('" + u + "', '1', 0)");
    }
    // Opening a file for writing creates the file but not its folder. Empty files are enough,
    // since only their existence is checked.
    QDir().mkpath(ExeDir() + "Template");
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("4")})
        for (int n : {0, 1, 2}) {
            QFile f(fingerprint::UserTemplatePath(id, n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }

    QSqlDatabase d = db();
    QString error;
    ASSERT_TRUE(DeleteEmployees(d, {"1", "2", "3"}, "进行员工维护，删除员工", &error)) << error.toStdString();
    for (const char* table :
         {"Userinfo", "Checkinout", "CheckLog", "Usershift", "UserTempshift", "UserLeave"})
        EXPECT_EQ(ColumnValues(d, QStringLiteral("SELECT Userid FROM ") + table), QStringList{"4"}) << table;
    // UserPower is not part of the cascade: all four rows stay, those of the deleted employees
    // included.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM UserPower").toInt(), 4);
    EXPECT_FALSE(QFile::exists(fingerprint::UserTemplatePath("1", 0)));
    EXPECT_FALSE(QFile::exists(fingerprint::UserTemplatePath("1", 1)));
    // Only templates 0 and 1 go with the employee; number 2 stays on disk.
    EXPECT_TRUE(QFile::exists(fingerprint::UserTemplatePath("1", 2)));
    EXPECT_TRUE(QFile::exists(fingerprint::UserTemplatePath("4", 0)));
    // Three employees are deleted in one call, but it writes a single log row.
    EXPECT_EQ(ColumnValues(d, "SELECT OPid || '|' || OPlog FROM OPLog"),
              QStringList{"7|进行员工维护，删除员工"});
}

TEST_F(EmployeeMaintTest, FailedDeleteLeavesEverything) {
    const DriverWarnings warnings; // a refused write leaves no statement prepared on a server
    exec("INSERT INTO Userinfo (Userid, Deptid) VALUES ('1', 1)");
    exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('1', '2026-01-01 08:00:00')");
    // Without this table the cascade fails partway.
    exec("DROP TABLE UserLeave");
    QSqlDatabase d = db();
    QString error;
    EXPECT_FALSE(DeleteEmployees(d, {"1"}, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // Rows removed before the failing step must be back, so the deletes have to share one
    // transaction, and the log row must not outlive it either.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Checkinout").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Userinfo").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OPLog").toInt(), 0);
    EXPECT_TRUE(DriverWarnings::seen().isEmpty()) << DriverWarnings::seen().join("|").toStdString();
}

} // namespace
