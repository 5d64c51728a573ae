// Tests that the schema check completes, upgrades or leaves alone each kind of database.
#include "database/CheckDBStructure.h"
#include "DbTestSupport.h"
#include "OfficeFixture.h"
#include "Schema.h"

using namespace rotaworks;

TEST_F(OfficeTest, FreshDatabaseHoldsEveryOfficeTableAndView) {
    connect();
    struct Expect {
        const char* table;
        QStringList columns;
    };
    const Expect expected[] = {
        {"OPinfo", {"OPid", "Name", "Pwd", "Authority", "Deptpower"}},
        {"OPLog", {"Logid", "OPid", "Optime", "OPlog"}},
        {"CheckLog",
         {"Logid", "Userid", "Checktime", "Checktype", "Sensorid", "OPFlag", "Whys", "OPname", "DTime"}},
        {"TimeTable",
         {"Timeid", "Timename", "Intime", "Outtime", "BIntime", "EIntime", "BOuttime", "EOuttime", "Latetime",
          "Leavetime", "WorkDays", "Longtime", "MustIn", "MustOut", "IsFreeTime", "IsOverTime"}},
        {"Schedule", {"Schid", "Schname", "Cycles", "Units", "AutoClass"}},
        {"SchTime", {"Schid", "BeginDay", "Timeid"}},
        {"Usershift", {"Userid", "Schid", "BeginDate", "EndDate"}},
        {"UserTempshift", {"Userid", "Timeid", "Workdate", "Isovertime"}},
        {"Holiday", {"Holidayid", "Name", "BDate", "Days"}},
        {"LeaveClass", {"Classid", "Classname", "ViewColor", "Showas"}},
        {"UserLeave", {"Lsh", "Userid", "BeginTime", "EndTime", "LeaveClassid", "Whys"}},
        {"Statitems",
         {"Itemid", "Itemname", "Units", "MinUnit", "SRControl", "Isaddup", "Istimes", "Showas"}},
        {"DefineField", {"Fieldid", "Fieldname", "FieldValue"}},
        {"OutProg", {"Progid", "ProgName", "ProgPath"}},
        {"Addtimeset", {"Lsh", "Userid", "date", "Timeid", "Addtime"}},
        {"MemStat",
         {"Lsh", "Userid", "Udept", "Uname", "Normal", "Actual", "Latetime", "Earlytime", "Absenttime",
          "Overtime", "Noin", "Noout", "Awaytime", "BLeave", "Leave", "Freeovertime", "Worktime", "Attrate"}},
        {"V_Class",
         {"Schid",    "Schname",  "Cycles",  "Units",   "AutoClass",  "BeginDay",  "Timeid",   "Timename",
          "Intime",   "Outtime",  "BIntime", "EIntime", "BOuttime",   "EOuttime",  "Latetime", "Leavetime",
          "WorkDays", "Longtime", "MustIn",  "MustOut", "IsFreeTime", "IsOverTime"}},
        {"考勤记录", {"员工编号", "考勤时间", "机器号", "考勤状态"}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(columns(e.table), LowerCase(e.columns)) << e.table;
    for (const char* c : {"Twoday", "Noclockin", "Noclockout", "Isovertime", "Latetime", "Leavetime",
                          "Overtime", "Workdaylong", "WOvertime", "HOvertime", "FOvertime", "IsovertimeIn",
                          "OvertimeIn", "DeductIn", "DeductOut"})
        EXPECT_TRUE(columns("BasePara").contains(c, Qt::CaseInsensitive)) << c;
    for (const char* c : {"IsAtt", "Isovertime", "Isrest", "workdaylong"})
        EXPECT_TRUE(columns("Userinfo").contains(c, Qt::CaseInsensitive)) << c;

    // The views read what the tables hold.
    exec("INSERT INTO TimeTable (Timename, Intime, Outtime) VALUES ('早班', '08:00', '12:00')");
    exec("INSERT INTO Schedule (Schname) VALUES ('白班')");
    exec("INSERT INTO SchTime (Schid, BeginDay, Timeid) VALUES (1, 0, 1)");
    EXPECT_EQ(scalar("SELECT Timename FROM V_Class WHERE Schid = 1").toString(), "早班");
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES ('7', '2024-01-02 "
         "08:00:00', 'I', '1')");
    EXPECT_EQ(scalar("SELECT 员工编号 FROM 考勤记录 WHERE 考勤时间 BETWEEN '2024-01-02 00:00:00' AND "
                     "'2024-01-03 00:00:00'")
                  .toString(),
              "7");
}

TEST_F(OfficeTest, CheckDBStructureLeavesACompleteDatabaseAsItIs) {
    connect();
    QSqlDatabase d = db();
    const QStringList before = CatalogueLines(d);
    EXPECT_EQ(CheckDBStructure(d), QStringList());
    EXPECT_EQ(CheckDBStructure(d), QStringList());
    EXPECT_EQ(CatalogueLines(d), before);
}

TEST_F(OfficeTest, CheckDBStructureUpgradesAnOlderDatabase) {
    ASSERT_TRUE(dm->Connect(folder.dbConnection()));
    // The tables as an older installation holds them, with rows.
    exec("CREATE TABLE Userinfo (Userid VARCHAR(20) NOT NULL, Name VARCHAR(50), Deptid INTEGER)");
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A'), ('2', 'B')");
    exec("CREATE TABLE OPinfo (OPid INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Pwd TEXT, Authority TEXT)");
    exec("INSERT INTO OPinfo (Name, Pwd, Authority) VALUES ('Admin', '', 'YYYY')");
    exec("CREATE TABLE BasePara (Company TEXT, OvertimeIn INTEGER, IsovertimeIn INTEGER, DeductIn INTEGER)");
    exec("INSERT INTO BasePara (Company) VALUES ('X')");
    exec(
        "CREATE TABLE Schedule (Schid INTEGER PRIMARY KEY AUTOINCREMENT, Schname TEXT, Cycles INTEGER, Units "
        "INTEGER)");
    exec("CREATE TABLE SchTime (Schid INTEGER, BeginDay INTEGER, Timeid INTEGER)");
    exec("CREATE TABLE TimeTable (Timeid INTEGER PRIMARY KEY AUTOINCREMENT, Timename TEXT, Intime TEXT)");
    exec("CREATE VIEW V_Class AS SELECT Schedule.Schid FROM Schedule");
    exec("CREATE TABLE UserLeave (Userid TEXT, BeginTime TEXT, EndTime TEXT, LeaveClassid INTEGER, Whys "
         "TEXT)");
    exec("INSERT INTO UserLeave VALUES ('1', '2024-01-01 08:00:00', '2024-01-01 12:00:00', 0, 'a'), "
         "('2', '2024-01-02 08:00:00', '2024-01-02 12:00:00', 3, 'b')");
    exec("CREATE VIEW V_Leave AS SELECT Userid FROM UserLeave");

    QSqlDatabase d = db();
    EXPECT_EQ(CheckDBStructure(d), QStringList());

    EXPECT_TRUE(columns("OPinfo").contains("Deptpower", Qt::CaseInsensitive));
    EXPECT_EQ(scalar("SELECT Authority FROM OPinfo").toString(), "YYYY");
    EXPECT_EQ(scalar("SELECT count(*) FROM Userinfo WHERE workdaylong = 0").toInt(), 2);
    for (const char* c : {"DeductOut", "WOvertime", "HOvertime", "FOvertime", "Workdaylong"})
        EXPECT_TRUE(columns("BasePara").contains(c, Qt::CaseInsensitive)) << c;
    EXPECT_EQ(scalar("SELECT WOvertime FROM BasePara").toDouble(), 1.0);
    EXPECT_TRUE(columns("Schedule").contains("AutoClass", Qt::CaseInsensitive));
    EXPECT_TRUE(columns("V_Class").contains("IsOverTime", Qt::CaseInsensitive));
    EXPECT_EQ(columns("MemStat").size(), 18);
    EXPECT_FALSE(columns("Addtimeset").isEmpty());
    EXPECT_FALSE(columns("CheckLog").isEmpty());
    // The counter column came by rebuilding the table: the rows are kept and numbered.
    EXPECT_TRUE(columns("UserLeave").contains("lsh"));
    EXPECT_EQ(ColumnValues(db(), "SELECT Lsh || ':' || Userid || ':' || Whys FROM UserLeave ORDER BY Lsh"),
              QStringList({"1:1:a", "2:2:b"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM V_Leave").toInt(), 2);
    exec("INSERT INTO UserLeave (Userid) VALUES ('3')");
    EXPECT_EQ(scalar("SELECT max(Lsh) FROM UserLeave").toInt(), 3);

    // A second run finds nothing left to do.
    const QStringList after = CatalogueLines(d);
    EXPECT_EQ(CheckDBStructure(d), QStringList());
    EXPECT_EQ(CatalogueLines(d), after);
}

// The upgrade only adds: a table that gets its counter keeps the columns the schema does not know,
// with their data, and its own definitions of them.
TEST_F(OfficeTest, CheckDBStructureKeepsColumnsItDoesNotKnow) {
    connect();
    exec("DROP TABLE UserLeave");
    exec("CREATE TABLE UserLeave (Userid VARCHAR(20) NOT NULL COLLATE NOCASE, BeginTime TEXT, EndTime TEXT, "
         "LeaveClassid INTEGER DEFAULT 0, Whys VARCHAR(250), Approver VARCHAR(20) COLLATE NOCASE, "
         "\"approved on\" TEXT DEFAULT 'never')");
    exec("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys, Approver, \"approved on\") "
         "VALUES ('1', '2024-01-01 08:00:00', '2024-01-01 12:00:00', 0, 'a', 'Wang', '2024-01-01'), "
         "('2', '2024-01-02 08:00:00', '2024-01-02 12:00:00', 3, 'b', NULL, 'later')");

    QSqlDatabase d = db();
    EXPECT_EQ(CheckDBStructure(d), QStringList());
    // The server adds the counter at the end, the file's rebuilt table has it first.
    QStringList have = columns("UserLeave");
    have.sort();
    EXPECT_EQ(have, QStringList({"approved on", "approver", "begintime", "endtime", "leaveclassid", "lsh",
                                 "userid", "whys"}));
    EXPECT_EQ(ColumnValues(db(),
                           "SELECT Lsh || ':' || Userid || ':' || Whys || ':' || coalesce(Approver, '-') || "
                           "':' || \"approved on\" FROM UserLeave ORDER BY Lsh"),
              QStringList({"1:1:a:Wang:2024-01-01", "2:2:b:-:later"}));
    // The kept columns keep what their definitions said.
    exec("INSERT INTO UserLeave (Userid, Approver) VALUES ('3', 'LI')");
    EXPECT_EQ(scalar("SELECT \"approved on\" FROM UserLeave WHERE Approver = 'li'").toString(), "never");
    EXPECT_EQ(CheckDBStructure(d), QStringList());
}

TEST_F(OfficeTest, CheckDBStructureCompletesTheTerminalProgramsDatabase) {
    ASSERT_TRUE(dm->Connect(folder.dbConnection()));
    QSqlDatabase d = db();
    ASSERT_TRUE(tallydb::EnsureSchema(d));
    tallydb::UpgradeSchema(d);
    tallydb::EnsureUserCtrlLog(d);
    exec("DROP TABLE OPinfo");
    exec("DROP VIEW 考勤记录");
    CheckDBStructure(d);
    EXPECT_FALSE(columns("OPinfo").isEmpty());
    EXPECT_FALSE(columns("考勤记录").isEmpty());
}
