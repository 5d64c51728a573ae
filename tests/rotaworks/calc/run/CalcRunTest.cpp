// Tests the run: both readers agree, parameters load as stored, department rights choose employees.
#include "CalcDbFixture.h"
#include "CalcFixture.h"
#include "Database.h"
#include "QtPrinters.h"
#include "StallingProxy.h"
#include "input/CalcParams.h"
#include "input/DeptTree.h"
#include "input/SqlCalcReader.h"
#include "run/CountHandler.h"

#include <gtest/gtest.h>

using namespace rotaworks;
using namespace calctest;

namespace {

// Records what the run tells the window; cancels once `cancelAfter` employees were announced.
class RecordingObserver : public CalcRunObserver {
public:
    QStringList events;
    int cancelAfter = -1;
    int positions = 0;

    void runStarted() override { events << "started"; }
    void runEnded() override { events << "ended"; }
    void noUser(const QString& text) override { events << "noUser " + text; }
    void showProgress(const QString& caption, const QString& text, int maximum) override {
        events << QStringLiteral("show %1 %2 %3").arg(caption, text).arg(maximum);
    }
    void progress(const QString&, int position) override { positions = position; }
    void progressDone(const QString& text) override { events << "done " + text; }
    void closeProgress() override { events << "close"; }
    bool cancelRequested() override { return cancelAfter >= 0 && positions >= cancelAfter; }
};

QString num(double v) {
    return QString::number(v, 'g', 12);
}

// Every view table as lines of text, for comparing two runs.
QStringList dump(const CalcViewTables& t) {
    QStringList out;
    for (const MemRecord& r : t.memRecord2)
        out << QStringList{"rec",
                           QString::number(r.Lsh),
                           r.Ucode,
                           r.Checktime,
                           r.Udept,
                           r.Uname,
                           r.Utype,
                           r.Utypename,
                           r.Sensorid,
                           r.Timename,
                           r.Disposeplan,
                           r.Errorshow,
                           QString::number(r.Checked),
                           QString::number(r.WorkCode)}
                   .join('|');
    for (const MemUClass& s : t.memUClass)
        out << QStringList{"slot",
                           s.Ucode,
                           s.UDate,
                           s.TimeName,
                           s.OnTime,
                           s.OffTime,
                           s.AOntime,
                           s.AOfftime,
                           s.TLate,
                           s.TEarly,
                           s.TAdd,
                           QString::number(s.IsNoIn),
                           QString::number(s.IsNoOut),
                           QString::number(s.IsNowork),
                           s.Memo,
                           QString::number(s.AbnorFlag)}
                   .join('|');
    for (const MemAbnor& a : t.memAbnor)
        out << QStringList{"abnor",    QString::number(a.Lsh), a.Ucode, a.Begintime, a.Endtime, a.Abnorshow,
                           a.Timelong, num(a.Workday),         a.Remark}
                   .join('|');
    for (const MemStat& s : t.memStat) {
        QStringList v{"stat", QString::number(s.Lsh), s.Ucode, s.Udept, s.Uname};
        for (double x : {s.Normal, s.Actual, s.Latetime, s.Earlytime, s.Absenttime, s.Overtime, s.WOvertime,
                         s.HOvertime, s.FOvertime, s.Freeovertime, double(s.Noin), double(s.Noout),
                         s.Awaytime, s.Busyleave, s.Leave, s.Worktime, s.Attrate})
            v << num(x);
        for (double x : s.LeaveClassValues)
            v << num(x);
        out << v.join('|');
    }
    for (const MemDay& d : t.memDay)
        out << "day|" + d.Ucode + '|' + QStringList(d.Day.begin(), d.Day.end()).join(',');
    return out;
}

// The parameters `par`, every statistic counted in whole minutes, rounded to the nearest.
CalcSettings minuteSettings(const TBasePar& par) {
    CalcSettings settings;
    settings.BasePar = par;
    for (TRULE& r : settings.Rule)
        r = TRULE{QString(), 0, 1, 2, false, false};
    return settings;
}

// "Userid Udept Uname Normal Actual Latetime Earlytime Absenttime Overtime Freeovertime Leave Awaytime BLeave
// Noin Noout Worktime Attrate" of every row of the database table MemStat.
QStringList storedStats(CalcDb& d) {
    return d.rows(
        "select Userid, Udept, Uname, Normal, Actual, Latetime, Earlytime, Absenttime, Overtime, "
        "Freeovertime, Leave, Awaytime, BLeave, Noin, Noout, Worktime, Attrate from MemStat order by Lsh");
}

// The statistics window's run from `first` to `last` over the parameters and rules stored in `d`.
CalcViewTables countStored(CalcDb& d, CountSelection selection, const char* first, const char* last) {
    CalcSettings settings;
    QSqlDatabase db = d.db();
    EXPECT_TRUE(LoadBaseParaRules(db, kDefaultCompany, settings.BasePar, settings.Rule));
    selection.S_Date = calctest::day(first);
    selection.E_Date = calctest::day(last);
    CalcViewTables tables;
    RecordingObserver observer;
    EXPECT_EQ(CountClick(d.db(), selection, settings, tables, observer).outcome, CountOutcome::Completed);
    return tables;
}

} // namespace

// The database reader gives the run the same rows as the reader over tables in memory.
TEST(CalcRun, DatabaseReaderMatchesMemoryReader) {
    CalcFixture m;
    m.par.Workdaylong = 480;
    m.par.WOvertime = m.par.HOvertime = m.par.FOvertime = 1;
    const int day = m.addTime("Day", "08:00", "17:00", "07:00", "09:00", "16:00", "18:00");
    const int night = m.addTime("Night", "22:00", "06:00", "21:00", "23:00", "05:00", "07:00");
    const int shift = m.addShift(2, 0, {{0, day}, {1, night}});
    m.assign(shift, "2024-01-29", "2024-02-10");
    m.holiday("2024-02-05", 1);
    m.temp("2024-02-03", -1);
    m.db.LeaveClass = {{1, QStringLiteral(u"事假"), 0, "S"}};
    m.punch("2024-01-31 07:55:00", "I");
    m.punch("2024-01-31 17:20:00", "O");
    m.punch("2024-02-01 21:58:00", "I");
    m.punch("2024-02-02 06:05:00", "O");
    m.punch("2024-02-02 08:10:00", "I");
    m.punch("2024-02-02 12:00:00", "0");
    m.punch("2024-02-02 13:00:00", "1");
    m.punch("2024-02-02 17:00:00", "O");
    m.punch("2024-02-04 19:00:00", "i");
    m.punch("2024-02-04 21:00:00", "o");
    m.db.UserLeave = {{1, m.employee.Userid, "2024-02-06 08:00:00", "2024-02-06 12:00:00", 1, "x"},
                      {2, m.employee.Userid, "2024-02-07 08:00:00", "2024-02-08 17:00:00", 0, "trip"}};

    CalcDb d;
    d.load(m.db);

    const CalcSettings settings = minuteSettings(m.par);
    const CalcRange range = CalcRange::of(calctest::day("2024-01-29"), QTime(0, 0, 1),
                                          calctest::day("2024-02-09"), QTime(23, 59, 59));
    RecordingObserver observer;

    CalcViewTables fromMemory;
    RunCalculation(m.db, settings, {m.employee}, range, fromMemory, observer);
    CalcViewTables fromDatabase;
    SqlCalcReader reader(d.db());
    RunCalculation(reader, settings, {m.employee}, range, fromDatabase, observer);

    ASSERT_EQ(fromMemory.memUClass.size(), 10u);
    EXPECT_EQ(fromMemory.memUClass[3].AOfftime,
              "2024-02-02 06:05:00"); // the night slot across the month's end
    EXPECT_EQ(fromMemory.memAbnor.size(), 4u);
    EXPECT_EQ(dump(fromDatabase), dump(fromMemory));
}

// The database reader reads the run's employees a few at a time: each gets the rows its own id gives
// (stored ids differ in case), an employee without rows between two with rows gets none, the blocks'
// boundaries lose nothing, an id that comes twice gets its rows twice, and the night slot of the last
// day reads its sign-out of the day after.
TEST(CalcRun, BlocksOfEmployeesGetTheirOwnRows) {
    CalcFixture m;
    m.par.Workdaylong = 480;
    const int day = m.addTime("Day");
    const int night = m.addTime("Night", "22:00", "06:00", "21:00", "23:00", "05:00", "07:00");
    m.db.LeaveClass = {{1, "Personal", 0, "P"}};
    int minute = 0;
    const auto rowsOf = [&](const QString& stored, int Timeid) {
        m.employee.Userid = stored;
        m.assign(m.addDailyShift(Timeid), "2024-03-01", "2024-03-31");
        m.temp("2024-03-05", -1);
        const QString in = Timeid == day ? "2024-03-04 07:%1:00" : "2024-03-04 21:%1:00";
        m.punch(in.arg(30 + ++minute), "I");
        m.punch(Timeid == day ? "2024-03-07 17:05:00" : "2024-03-08 06:05:00", "O");
        m.db.UserLeave.append({int(m.db.UserLeave.size()) + 1, stored, "2024-03-06 08:00:00",
                               "2024-03-06 12:00:00", 1, "x"});
    };
    rowsOf("A1", day);
    rowsOf("c3", night);
    rowsOf("d4", day);
    rowsOf("e5", day);
    rowsOf("F6", night);
    CalcDb d;
    d.load(m.db);

    const CalcSettings settings = minuteSettings(m.par);
    const auto employee = [](const char* id, bool IsAtt = true) {
        return CalcEmployee{QLatin1String(id), QLatin1String(id), "Dept", IsAtt, true, QLatin1String(id)};
    };
    const QList<CalcEmployee> employees{employee("a1"), employee("b2"), employee("c3"), employee("d4", false),
                                        employee("E5"), employee("f6"), employee("a1")};
    const CalcRange range = CalcRange::of(calctest::day("2024-03-04"), QTime(0, 0, 1),
                                          calctest::day("2024-03-07"), QTime(23, 59, 59));
    RecordingObserver observer;
    CalcViewTables fromMemory;
    RunCalculation(m.db, settings, employees, range, fromMemory, observer);
    QStringList punched;
    for (const MemRecord& r : fromMemory.memRecord2)
        punched << r.Ucode + ' ' + r.Checktime;
    EXPECT_EQ(punched, QStringList({"a1 2024-03-04 07:31:00", "a1 2024-03-07 17:05:00", "c3 2024-03-04 21:32:00",
                                    "E5 2024-03-04 07:34:00", "E5 2024-03-07 17:05:00", "f6 2024-03-04 21:35:00",
                                    "a1 2024-03-04 07:31:00", "a1 2024-03-07 17:05:00"}));
    for (const qsizetype block : {1, 2, 4}) {
        SqlCalcReader reader(d.db(), block);
        CalcViewTables fromDatabase;
        RunCalculation(reader, settings, employees, range, fromDatabase, observer);
        EXPECT_EQ(dump(fromDatabase), dump(fromMemory)) << block;
    }
}

TEST(CalcRun, LoadsParametersAndRulesAsStored) {
    CalcDb d;
    QSqlDatabase db = d.db();
    TBasePar read;
    TRuleSet rules;
    // An empty table gets a row holding only the company; the rest are the database's defaults.
    ASSERT_TRUE(LoadBaseParaRules(db, kDefaultCompany, read, rules));
    EXPECT_EQ(read.Company, kDefaultCompany);
    EXPECT_EQ(read.Workdaylong, 480);
    EXPECT_EQ(d.rows("select Company from BasePara"), QStringList({kDefaultCompany}));
    TBasePar p;
    p.Company = QStringLiteral(u"总公司");
    p.Workdaylong = 450;
    p.Noclockin = true;
    p.HOvertime = 1.5;
    p.OvertimeIn = 20;
    p.DeductOut = true;
    d.setBasePar(p);
    d.setRule(RuleItem::Overtime, TRULE{QString(), 1, 0.5, 1, true, false});
    QString error;
    ASSERT_TRUE(LoadBaseParaRules(db, QStringLiteral("unused"), read, rules, &error)) << error.toStdString();
    EXPECT_EQ(read.Company, p.Company);
    EXPECT_EQ(read.Workdaylong, 450);
    EXPECT_TRUE(read.Noclockin);
    EXPECT_DOUBLE_EQ(read.HOvertime, 1.5);
    EXPECT_EQ(read.OvertimeIn, 20);
    EXPECT_TRUE(read.DeductOut);
    EXPECT_EQ(rules[RuleItem::Overtime].Itemname, "Overtime");
    EXPECT_EQ(rules[RuleItem::Overtime].Units, 1);
    EXPECT_DOUBLE_EQ(rules[RuleItem::Overtime].MinUnit, 0.5);
    EXPECT_EQ(rules[RuleItem::Overtime].SRControl, 1);
    EXPECT_TRUE(rules[RuleItem::Overtime].Isaddup);
    EXPECT_EQ(rules[RuleItem::FreeOT].Itemname, "FreeOT");
    EXPECT_EQ(rules[RuleItem::FreeOT].MinUnit, 0.0); // a row with its name only: zeros
}

// A statement that does not prepare reports the database's own reason, not a count of parameters.
TEST(CalcRun, LoadingReportsWhyAStatementDoesNotPrepare) {
    const struct {
        const char* change;
        const char* reason;       // on the file
        const char* serverReason; // on a server
    } cases[] = {
        {"DROP TABLE DefineField", "no such table: DefineField", "relation \"definefield\" does not exist"},
        {"CREATE TABLE s2 AS SELECT Itemname, Units, MinUnit, SRControl, Isaddup, Istimes FROM Statitems; "
         "DROP TABLE Statitems; ALTER TABLE s2 RENAME TO Statitems",
         "no such column: Itemid", "column \"itemid\" does not exist"},
    };
    for (const auto& c : cases) {
        CalcDb d;
        for (const QString& sql : QString::fromLatin1(c.change).split("; "))
            d.exec(sql);
        QSqlDatabase db = d.db();
        TBasePar par;
        TRuleSet rules;
        QString error;
        EXPECT_FALSE(LoadBaseParaRules(db, kDefaultCompany, par, rules, &error)) << c.change;
        EXPECT_TRUE(error.contains(QLatin1String(ServerTests() ? c.serverReason : c.reason)))
            << error.toStdString();
    }
}

// A statement that fails during a run reports the database's reason; the statement itself (a
// plan's reads bind hundreds of parameters) is no part of the message.
TEST(CalcRun, AFailedReadReportsTheReasonNotTheStatement) {
    CalcDb d;
    d.exec("DROP TABLE UserLeave");
    SqlCalcReader reader(d.db());
    try {
        reader.readLeave("1", "2024-01-01 00:00:00", "2024-01-31 23:59:59");
        FAIL() << "no error";
    } catch (const CalcError& e) {
        const QString message = QString::fromStdString(e.what());
        EXPECT_TRUE(message.contains(ServerTests() ? "relation \"userleave\" does not exist"
                                                   : "no such table: UserLeave"))
            << e.what();
        EXPECT_FALSE(message.contains("select", Qt::CaseInsensitive)) << e.what();
    }
}

// A server's answer that stops part-way through the rows of a read fails the run with the reason,
// never as a shorter list of rows.
TEST(CalcRun, AReadWhoseRowsStopComingFailsWithTheReason) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    CalcDb d;
    for (int i = 0; i < 1000; ++i)
        d.exec("insert into Holiday (Name, BDate, Days) values (?, ?, 1)",
               {QString("Day %1").arg(i), QDate(2000, 1, 1).addDays(i).toString(Qt::ISODate)});
    tallydb::ServerConnection parts;
    ASSERT_TRUE(tallydb::ParseServerConnection(d.setting(), &parts));
    StallingProxy proxy(parts.host + QStringLiteral("/.s.PGSQL.%1").arg(parts.port));
    parts.host = "127.0.0.1";
    parts.port = proxy.port();
    parts.answerLimit = 2;
    QString error;
    ASSERT_TRUE(tallydb::OpenDbConnection("stalling", tallydb::ServerConnectionString(parts), {}, &error))
        << error.toStdString();
    {
        SqlCalcReader reader(QSqlDatabase::database("stalling"));
        ASSERT_NO_THROW(reader.readRun(QDate(2024, 1, 1), QDate(2024, 1, 31)));
        // The time tables and the shifts pass, the holidays stop part-way.
        proxy.stallAfter(6000);
        try {
            reader.readRun(QDate(2024, 1, 1), QDate(2024, 1, 31));
            ADD_FAILURE() << "no error";
        } catch (const CalcError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains("did not answer")) << e.what();
        }
    }
    tallydb::CloseDbConnection("stalling");
}

TEST(CalcRun, DepartmentRightsAndTree) {
    EXPECT_EQ(DeptPowerIds("A3ZA7Z"), QList<int>({3, 7}));
    EXPECT_EQ(DeptPowerIds(" A11Z "), QList<int>({11}));
    EXPECT_EQ(DeptPowerIds(""), QList<int>());

    CalcDb d;
    const int root = d.addDept(QStringLiteral(u"总公司"), 0);
    const int a = d.addDept("A", root);
    const int a1 = d.addDept("A1", a);
    const int a11 = d.addDept("A11", a1);
    const int b = d.addDept("B", root);
    const int b1 = d.addDept("B1", b);
    // The operator's tree of the permitted departments.
    const auto tree = [&](const QList<int>& permitted) {
        QString deptpower;
        for (const int id : permitted)
            deptpower += DeptItem(id);
        return LoadDeptTree(d.db(), deptpower, DeptScope::Operator);
    };
    bool hasParent = false;
    EXPECT_EQ(DeptAndChildIds(tree({a, a1, a11, b, b1}), a, &hasParent), QList<int>({a, a1, a11}));
    EXPECT_TRUE(hasParent);
    EXPECT_EQ(DeptAndChildIds(tree({a, a1, a11}), a11, &hasParent), QList<int>({a11}));
    // A permitted department whose parent is not permitted is not in the operator's tree.
    EXPECT_EQ(DeptAndChildIds(tree({a, a11}), a, &hasParent), QList<int>({a}));
    EXPECT_EQ(DeptAndChildIds(tree({a, b}), root, &hasParent), QList<int>({root, a, b}));
    EXPECT_FALSE(hasParent);

    // A department moved below one created after it: its rows come before its parent's in the
    // table's order, and the tree (the one the department selectors show) holds it all the same.
    const int moved = d.addDept("Moved", root);
    const int later = d.addDept("Later", root);
    const int below = d.addDept("Below", moved);
    d.exec("update Dept set SupDeptid=? where Deptid=?", {later, moved});
    EXPECT_EQ(DeptAndChildIds(tree({later, moved, below}), later, &hasParent),
              QList<int>({later, moved, below}));
    EXPECT_TRUE(hasParent);
}

namespace {

// Four employees on a daily 08:00-17:00 shift through March 2024: 0012 in 一车间 (below 生产部), 0013 and
// 0015 (not attending) in 生产部, 0014 in 销售部, which the operator may not see.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = d.addDept(QStringLiteral(u"总公司"), 0);
        production = d.addDept(QStringLiteral(u"生产部"), root);
        workshop = d.addDept(QStringLiteral(u"一车间"), production);
        sales = d.addDept(QStringLiteral(u"销售部"), root);
        d.addEmployee("0012", QStringLiteral(u"张三"), workshop);
        d.addEmployee("0013", QStringLiteral(u"李四"), production);
        d.addEmployee("0014", QStringLiteral(u"王五"), sales);
        d.addEmployee("0015", QStringLiteral(u"赵六"), production, false);
        const int t =
            d.addTime(timeTable("Day", "08:00", "17:00", "07:00", "09:00", "16:00", "18:00", 480, 1));
        const int shift = d.addShift("Daily", 1, 0, {{0, t}});
        for (const char* id : {"0012", "0013", "0014", "0015"})
            d.assign(id, shift, "2024-03-01", "2024-03-31");
        settings.BasePar.Workdaylong = 480;
        settings.BasePar.WOvertime = settings.BasePar.HOvertime = settings.BasePar.FOvertime = 1;
        for (TRULE& r : settings.Rule)
            r = TRULE{QString(), 0, 1, 2, false, false};
        selection.S_Date = calctest::day("2024-03-04");
        selection.E_Date = calctest::day("2024-03-05");
        selection.UCode = settings.texts.SelAll;
        selection.Deptpower = QStringLiteral("A%1ZA%2ZA%3Z").arg(root).arg(production).arg(workshop);
    }

    CountResult run() { return CountClick(d.db(), selection, settings, tables, observer); }

    QStringList statIds() const {
        QStringList ids;
        for (const MemStat& s : tables.memStat)
            ids << s.Ucode;
        return ids;
    }
    QStringList dayIds() const {
        QStringList ids;
        for (const MemDay& s : tables.memDay)
            ids << s.Ucode;
        return ids;
    }

    // Runs the department 生产部, which a fault named `fault` stops at 0013: 0012 came first and stays,
    // in the views and in the database; the window gets its actions back.
    void expectStopAtTheSecondEmployee(const char* fault) {
        selection.Deptid = production;
        const CountResult r = run();
        EXPECT_EQ(r.outcome, CountOutcome::Failed);
        EXPECT_TRUE(r.error.contains(QLatin1String(fault))) << r.error.toStdString();
        EXPECT_EQ(statIds(), QStringList({"0012"}));
        EXPECT_EQ(storedStats(d).size(), 1);
        EXPECT_EQ(observer.events.mid(observer.events.size() - 2), QStringList({"close", "ended"}));
    }

    CalcDb d;
    int root = 0, production = 0, workshop = 0, sales = 0;
    CalcSettings settings;
    CountSelection selection;
    CalcViewTables tables;
    RecordingObserver observer;
};

} // namespace

TEST_F(RunTest, ADepartmentTakesItsDescendantsAndPassesOverThoseNotAttending) {
    selection.Deptid = production;
    const CountResult r = run();
    EXPECT_EQ(r.outcome, CountOutcome::Completed);
    EXPECT_EQ(r.employees, 3);
    EXPECT_EQ(observer.positions, 3);                    // the gauge advances for 0015 too
    EXPECT_EQ(statIds(), QStringList({"0012", "0013"})); // sorted on department (一车间, 生产部), then id
    EXPECT_EQ(dayIds(), QStringList({"0012", "0013"}));
    EXPECT_EQ(tables.memUClass.size(), 4u);
    EXPECT_EQ(observer.events,
              QStringList({"started",
                           QStringLiteral(u"show 系统进程：考勤数据审核 正在审核员工考勤数据，请稍等…… 3"),
                           QStringLiteral(u"done 审核员工考勤数据完成！ "), "close", "ended"}));
    // Employees without punches are absent on every slot and still get their statistics, in the
    // database too.
    EXPECT_EQ(storedStats(d),
              QStringList({QStringLiteral(u"0012 一车间 张三 960 0 0 0 960 0 0 0 0 0 0 0 0 0"),
                           QStringLiteral(u"0013 生产部 李四 960 0 0 0 960 0 0 0 0 0 0 0 0 0")}));
    EXPECT_EQ(tables.memDay[0].Day[0], "-");
    EXPECT_EQ(tables.memDay[0].Day[1], "-");
    EXPECT_EQ(tables.memDay[0].Day[2], "");
}

TEST_F(RunTest, TheRootDepartmentMeansTheOperatorsDepartments) {
    selection.Deptid = root;
    run();
    EXPECT_EQ(statIds(), QStringList({"0012", "0013"}));
    selection.Deptid.reset();
    run();
    EXPECT_EQ(statIds(), QStringList({"0012", "0013"}));
    selection.Deptpower.clear();
    EXPECT_EQ(run().outcome, CountOutcome::NoUser);
}

// Terminals deliver their users without a department; a department may be deleted under its
// employees. The company's root reaches them for an operator who holds every department, as the
// employee window lists them, and nobody else does: a part of the company, or a department below the
// root, never does.
TEST_F(RunTest, EmployeesOfNoDepartmentCountUnderTheRootOfEveryDepartment) {
    d.exec("insert into Userinfo (Userid, Name, IsAtt, Isrest) values (?, ?, ?, ?)",
           {"0020", "None", true, true});
    d.addEmployee("0021", "Zero", 0);
    d.addEmployee("0022", "Gone", 9999);
    for (const char* id : {"0020", "0021", "0022"})
        d.exec("insert into Checkinout (Userid, CheckTime, CheckType) values (?, '2024-03-04 08:00:00', 'I')",
               {QString::fromLatin1(id)});
    const QString every = selection.Deptpower + DeptItem(sales);
    const struct {
        QString Deptpower;
        std::optional<int> Deptid;
        QStringList computed;
    } cases[] = {
        {every, root, {"0020", "0021", "0022", "0012", "0013", "0014"}},
        {every, std::nullopt, {"0020", "0021", "0022", "0012", "0013", "0014"}},
        {every, production, {"0012", "0013"}},
        {selection.Deptpower, root, {"0012", "0013"}},
        {selection.Deptpower, std::nullopt, {"0012", "0013"}},
    };
    for (const auto& c : cases) {
        selection.Deptpower = c.Deptpower;
        selection.Deptid = c.Deptid;
        EXPECT_EQ(run().outcome, CountOutcome::Completed);
        EXPECT_EQ(statIds(), c.computed) << c.Deptpower.toStdString() << " " << c.Deptid.value_or(0);
    }
    // Their punches are in the views and their statistics in the database.
    selection.Deptpower = every;
    selection.Deptid = root;
    run();
    QStringList punched;
    for (const MemRecord& r : tables.memRecord2)
        punched << r.Ucode;
    EXPECT_EQ(punched, QStringList({"0020", "0021", "0022"}));
    EXPECT_EQ(storedStats(d).size(), 6);
}

// The statistics name the employee by the number as stored, blanks included; the punches, the slots
// and the day map belong to the number without them, which is also how the punches are found.
TEST_F(RunTest, TheStatisticsKeepTheStoredNumber) {
    d.addEmployee("a1 ", "Blank", production);
    d.exec("insert into Checkinout (Userid, CheckTime, CheckType) values ('a1', '2024-03-04 08:00:00', 'I')");
    d.exec(
        "insert into Checkinout (Userid, CheckTime, CheckType) values ('a1 ', '2024-03-04 09:00:00', 'I')");
    selection.Deptid = production;
    run();
    EXPECT_EQ(statIds(), QStringList({"0012", "0013", "a1 "}));
    EXPECT_EQ(dayIds(), QStringList({"0012", "0013", "a1"}));
    ASSERT_EQ(tables.memRecord2.size(), 1u);
    EXPECT_EQ(tables.memRecord2[0].Ucode, "a1");
    EXPECT_EQ(tables.memRecord2[0].Checktime, "2024-03-04 08:00:00");
    EXPECT_EQ(d.rows("select Userid || '|' from MemStat order by Lsh"),
              QStringList({"0012|", "0013|", "a1 |"}));
}

TEST_F(RunTest, OneEmployeeByItsEntry) {
    selection.UCode = QStringLiteral(u"0012    张三");
    EXPECT_EQ(run().outcome, CountOutcome::Completed);
    EXPECT_EQ(statIds(), QStringList({"0012"}));

    // An entry without the four blanks names nobody.
    selection.UCode = QStringLiteral(u"0012 张三");
    EXPECT_EQ(run().outcome, CountOutcome::NoUser);
    EXPECT_TRUE(tables.memStat.empty());
    EXPECT_TRUE(observer.events.contains(QStringLiteral(u"noUser 选择的部门没有员工，请重新选择！")));
    EXPECT_EQ(observer.events.last(), "ended");
}

TEST_F(RunTest, RangeOfDaysAndMoments) {
    selection.UCode = QStringLiteral(u"0012    张三");
    d.storePunch(12, "2024-03-04 00:00:00", "I"); // stored as "12": not this employee
    d.exec(
        "insert into Checkinout (Userid, CheckTime, CheckType) values ('0012', '2024-03-04 00:00:00', 'I')");
    d.exec(
        "insert into Checkinout (Userid, CheckTime, CheckType) values ('0012', '2024-03-05 23:59:59', 'I')");
    run();
    ASSERT_EQ(tables.memRecord2.size(), 1u); // 00:00:00 of the first day lies before 00:00:01
    EXPECT_EQ(tables.memRecord2[0].Checktime, "2024-03-05 23:59:59");

    // One day.
    selection.E_Date = selection.S_Date;
    run();
    ASSERT_EQ(tables.memUClass.size(), 1u);
    EXPECT_EQ(tables.memUClass[0].UDate, "2024-03-04");

    // A first day after the last does nothing at all.
    selection.S_Date = calctest::day("2024-03-06");
    observer.events.clear();
    EXPECT_EQ(run().outcome, CountOutcome::NothingToDo);
    EXPECT_TRUE(observer.events.isEmpty());
    EXPECT_EQ(tables.memUClass.size(), 1u);
}

TEST_F(RunTest, ASecondRunEmptiesTheTablesFirst) {
    selection.Deptid = production;
    run();
    ASSERT_EQ(storedStats(d).size(), 2);
    selection.UCode = QStringLiteral(u"0013    李四");
    run();
    EXPECT_EQ(statIds(), QStringList({"0013"}));
    EXPECT_EQ(storedStats(d).size(), 1);
    EXPECT_EQ(tables.memUClass.size(), 2u);
    EXPECT_EQ(tables.memDay.size(), 1u);
}

TEST_F(RunTest, CancelKeepsTheEmployeesDone) {
    selection.Deptid = production;
    observer.cancelAfter = 1;
    const CountResult r = run();
    EXPECT_EQ(r.outcome, CountOutcome::Cancelled);
    EXPECT_EQ(statIds(), QStringList({"0012"}));
    EXPECT_EQ(storedStats(d).size(), 1);
    EXPECT_EQ(observer.events.mid(observer.events.size() - 3),
              QStringList({QStringLiteral(u"done 审核员工考勤数据完成！ "), "close", "ended"}));
}

TEST_F(RunTest, AFailureEndsTheRunAndRestoresTheWindow) {
    d.exec("update Usershift set EndDate='2024-13-01' where Userid='0013'");
    expectStopAtTheSecondEmployee("2024-13-01");

    // A database that cannot be read ends the run the same way.
    d.exec("drop table UserLeave");
    d.exec("update Usershift set EndDate='2024-03-31'");
    const CountResult broken = run();
    EXPECT_EQ(broken.outcome, CountOutcome::Failed);
    EXPECT_TRUE(tables.memStat.empty());
    EXPECT_EQ(observer.events.last(), "ended");
}

TEST_F(RunTest, AnUnreadableHolidayStopsTheRunAtTheFirstEmployeeThatNeedsIt) {
    d.addHoliday("2023-3-5", 1);
    // 0012 does not rest on holidays and never punched: none of its days asks for its kind.
    d.exec("update Userinfo set Isrest=0 where Userid='0012'");
    d.exec("insert into Checkinout (Userid, CheckTime, CheckType) values ('0013', '2024-03-04 08:00:00', 'I')");
    expectStopAtTheSecondEmployee("2023-3-5");
}

// Three employees of one department over a week, their punches stored as the terminal program stores
// them: a two-part day Monday to Friday, Friday a holiday.
TEST(CalcRun, EndToEndWeekOfADepartment) {
    CalcDb d;
    const int root = d.addDept(QStringLiteral(u"总公司"), 0);
    const int group = d.addDept(QStringLiteral(u"装配组"), root);
    const int other = d.addDept(QStringLiteral(u"仓库"), root);
    d.addEmployee("1", QStringLiteral(u"甲"), group);
    d.addEmployee("2", QStringLiteral(u"乙"), group);
    d.addEmployee("3", QStringLiteral(u"丙"), group);
    d.addEmployee("4", QStringLiteral(u"丁"), other);
    const int am = d.addTime(
        timeTable(QStringLiteral(u"上午"), "08:00", "12:00", "07:00", "09:00", "11:30", "12:30", 240, 0.5));
    const int pm = d.addTime(
        timeTable(QStringLiteral(u"下午"), "13:00", "17:00", "12:31", "14:00", "16:30", "19:00", 240, 0.5));
    QList<std::pair<int, int>> week;
    for (int weekday = 1; weekday <= 5; ++weekday)
        week << std::pair{weekday, am} << std::pair{weekday, pm};
    const int shift = d.addShift(QStringLiteral(u"正常班"), 1, 1, week);
    for (const char* id : {"1", "2", "3", "4"})
        d.assign(id, shift, "2024-01-01", "2024-12-31");
    d.addHoliday("2024-03-08", 1);
    d.addLeaveClass(1, QStringLiteral(u"事假"), "S");
    d.addLeaveClass(2, QStringLiteral(u"病假"), "B");

    TBasePar par;
    par.Company = QStringLiteral(u"总公司");
    par.Workdaylong = 480;
    par.Isovertime = true;
    par.Overtime = 30;
    par.WOvertime = 1;
    par.HOvertime = 2;
    par.FOvertime = 3;
    d.setBasePar(par);
    const TRULE rules[9] = {
        {QString(), 2, 0.5, 2, false, false}, // Normal: workdays
        {QString(), 0, 1, 1, false, false},   // Late: minutes, up
        {QString(), 0, 1, 1, false, false},   // Early: minutes, up
        {QString(), 2, 0.5, 2, false, false}, // BLeave: workdays
        {QString(), 1, 0.5, 1, false, false}, // Leave: hours, up
        {QString(), 2, 0.5, 2, false, false}, // Absent: workdays
        {QString(), 1, 0.5, 2, false, false}, // Out: hours
        {QString(), 1, 0.5, 0, false, false}, // Overtime: hours, down
        {QString(), 1, 0.5, 0, false, false}, // FreeOT
    };
    for (int i = 0; i < 9; ++i)
        d.setRule(i, rules[i]);

    const auto day4 = [&](qint64 id, const char* date,
                          std::initializer_list<std::pair<const char*, const char*>> p) {
        for (const auto& [time, type] : p)
            d.storePunch(id, QLatin1String(date) + ' ' + QLatin1String(time), QLatin1String(type));
    };
    // 甲: every working day on time; free overtime on Saturday.
    for (const char* date : {"2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07"})
        day4(1, date, {{"07:55:00", "I"}, {"12:02:00", "O"}, {"12:55:00", "I"}, {"17:03:00", "O"}});
    day4(1, "2024-03-09", {{"09:00:00", "i"}, {"12:10:00", "o"}});
    // 乙: late Monday, early Tuesday, no afternoon sign-out Wednesday, sick Thursday morning.
    day4(2, "2024-03-04", {{"08:12:00", "I"}, {"12:01:00", "O"}, {"12:58:00", "I"}, {"17:00:00", "O"}});
    day4(2, "2024-03-05", {{"07:58:00", "I"}, {"12:00:00", "O"}, {"12:59:00", "I"}, {"16:31:00", "O"}});
    day4(2, "2024-03-06", {{"07:59:00", "I"}, {"12:00:00", "O"}, {"13:00:00", "I"}});
    day4(2, "2024-03-07", {{"12:57:00", "I"}, {"17:01:00", "O"}});
    d.addLeave("2", "2024-03-07 08:00:00", "2024-03-07 12:00:00", 2);
    // 丙: a business trip Monday and Tuesday, out for an hour Wednesday, overtime Thursday evening.
    d.addLeave("3", "2024-03-04 08:00:00", "2024-03-05 17:00:00", 0);
    day4(3, "2024-03-06",
         {{"07:50:00", "I"},
          {"12:00:00", "O"},
          {"12:50:00", "I"},
          {"14:00:00", "0"},
          {"15:00:00", "1"},
          {"17:00:00", "O"}});
    day4(3, "2024-03-07", {{"08:00:00", "I"}, {"12:00:00", "O"}, {"13:00:00", "I"}, {"18:30:00", "O"}});
    // 丁 punches too, in a department not chosen.
    day4(4, "2024-03-04", {{"08:00:00", "I"}, {"17:00:00", "O"}});

    CountSelection selection;
    selection.UCode = CalcTexts().SelAll;
    selection.Deptid = group;
    selection.Deptpower = QStringLiteral("A%1ZA%2Z").arg(root).arg(group);
    const CalcViewTables tables = countStored(d, selection, "2024-03-04", "2024-03-10");

    // Userid Udept Uname Normal Actual Latetime Earlytime Absenttime Overtime Freeovertime Leave Awaytime
    // BLeave Noin Noout Worktime Attrate
    EXPECT_EQ(storedStats(d), QStringList({
                                  QStringLiteral(u"1 装配组 甲 4 4 0 0 0 6 0 0 0 0 0 0 32 100"),
                                  QStringLiteral(u"2 装配组 乙 4 3 12 29 0.5 0 0 4 0 0 0 0 23.3 75"),
                                  QStringLiteral(u"3 装配组 丙 4 2 0 0 0 1.5 0 0 1 2 0 0 15 100"),
                              }));
    ASSERT_EQ(tables.memStat.size(), 3u);
    EXPECT_DOUBLE_EQ(tables.memStat[0].HOvertime, 6);
    EXPECT_EQ(tables.memStat[1].LeaveClassValues, QList<double>({0, 4}));
    EXPECT_DOUBLE_EQ(tables.memStat[2].WOvertime, 1.5);

    QStringList maps;
    for (const MemDay& m : tables.memDay)
        maps << m.Ucode + ' ' + QStringList(m.Day.begin(), m.Day.begin() + 7).join(',');
    EXPECT_EQ(maps, QStringList({"1 /,/,/,/,,,", "2 >,<,-,B,,,", "3 BL,BL,/,/,,,"}));

    QStringList abnor;
    for (const MemAbnor& a : tables.memAbnor)
        abnor << QStringList{a.Ucode, a.Begintime, a.Endtime, a.Abnorshow, a.Timelong, num(a.Workday)}.join(
            ' ');
    EXPECT_EQ(abnor, QStringList({
                         QStringLiteral(u"1 2024-03-09 09:00:00 2024-03-09 12:10:00 自由加班 03:10:00 0"),
                         QStringLiteral(u"2 2024-03-07 08:00:00 2024-03-07 12:00:00 病假 04:00:00 0.5"),
                         QStringLiteral(u"3 2024-03-04 08:00:00 2024-03-05 17:00:00 公出 16:00:00 2"),
                         QStringLiteral(u"3 2024-03-06 14:00:00 2024-03-06 15:00:00 外出 01:00:00 0"),
                     }));
}

// One employee absent on Tuesday, which a business trip in the morning and a leave in the afternoon
// cover together: 540 minutes of leave over a 480-minute slot that holds a break. The absence is taken
// back to nothing and the worked Monday keeps its attendance.
TEST(CalcRun, ATripAndALeaveOverAnAbsentDay) {
    CalcDb d;
    const int root = d.addDept(QStringLiteral(u"总公司"), 0);
    d.addEmployee("001", QStringLiteral(u"甲"), root);
    const int t = d.addTime(timeTable("Day", "08:00", "17:00", "07:00", "10:00", "15:00", "20:00", 480, 1));
    d.assign("001", d.addShift("Daily", 1, 0, {{0, t}}), "2024-01-01", "2024-12-31");
    d.addLeaveClass(1, "Personal", "P");
    d.addLeave("001", "2024-03-05 08:00:00", "2024-03-05 12:00:00", 0);
    d.addLeave("001", "2024-03-05 12:00:00", "2024-03-05 17:00:00", 1);
    for (const char* punch : {"'2024-03-04 07:55:00', 'I'", "'2024-03-04 17:03:00', 'O'"})
        d.exec(QStringLiteral("insert into Checkinout (Userid, CheckTime, CheckType) values ('001', %1)")
                   .arg(QLatin1String(punch)));
    TBasePar par;
    par.Workdaylong = 480;
    d.setBasePar(par);
    for (int i = 0; i < RuleItem::Count; ++i)
        d.setRule(i, TRULE{QString(), 0, 1, 2, false, false});

    CountSelection selection;
    selection.UCode = QStringLiteral(u"001    甲");
    selection.Deptpower = QStringLiteral("A%1Z").arg(root);
    countStored(d, selection, "2024-03-04", "2024-03-05");

    // Worktime: Monday's 8 hours; the leave takes no hours off a slot that was absent. Attrate: one
    // attended workday and the trip's half of Tuesday out of two due, 75 %.
    EXPECT_EQ(storedStats(d),
              QStringList({QStringLiteral(u"001 总公司 甲 960 480 0 0 0 0 0 300 0 240 1 0 8 75")}));
}

// A sign-out window that ends at midnight holds a punch at exactly midnight: its text is the date
// alone, which sorts before "yyyy-mm-dd 00:00". A second later the punch lies outside every window.
TEST(CalcRun, APunchAtMidnightEndsTheWindowThatEndsAtMidnight) {
    CalcDb d;
    const int root = d.addDept(QStringLiteral(u"总公司"), 0);
    d.addEmployee("001", QStringLiteral(u"甲"), root);
    d.addEmployee("002", QStringLiteral(u"乙"), root);
    const int eve = d.addTime(timeTable("Eve", "16:00", "23:30", "15:00", "16:30", "23:00", "00:00", 450, 1));
    const int shift = d.addShift("Evening", 1, 0, {{0, eve}});
    for (const char* id : {"001", "002"})
        d.assign(id, shift, "2024-01-01", "2024-12-31");
    TBasePar par;
    par.Twoday = 0;
    d.setBasePar(par);
    for (int i = 0; i < RuleItem::Count; ++i)
        d.setRule(i, TRULE{QString(), 0, 1, 2, false, false});
    for (const char* punch : {"'001', '2024-03-04 15:55:00', 'I'", "'001', '2024-03-05 00:00:00', 'O'",
                              "'002', '2024-03-04 15:55:00', 'I'", "'002', '2024-03-05 00:00:01', 'O'"})
        d.exec(QStringLiteral("insert into Checkinout (Userid, CheckTime, CheckType) values (%1)")
                   .arg(QLatin1String(punch)));

    CountSelection selection;
    selection.UCode = CalcTexts().SelAll;
    selection.Deptpower = QStringLiteral("A%1Z").arg(root);
    const CalcViewTables tables = countStored(d, selection, "2024-03-04", "2024-03-05");

    // Userid Udept Uname Normal Actual Latetime Earlytime Absenttime Overtime Freeovertime Leave Awaytime
    // BLeave Noin Noout Worktime Attrate
    EXPECT_EQ(storedStats(d),
              QStringList({QStringLiteral(u"001 总公司 甲 900 450 0 0 450 0 0 0 0 0 0 0 7.5 50"),
                           QStringLiteral(u"002 总公司 乙 900 0 0 0 900 0 0 0 0 0 0 0 0 0")}));
    QStringList slotRows;
    for (const MemUClass& s : tables.memUClass)
        slotRows << QStringList{s.Ucode, s.UDate, s.AOntime, s.AOfftime, QString::number(s.AbnorFlag)}.join(
            '|');
    EXPECT_EQ(slotRows,
              QStringList({"001|2024-03-04|2024-03-04 15:55:00|2024-03-05 00:00:00|0", "001|2024-03-05|||3",
                           "002|2024-03-04|2024-03-04 15:55:00||3", "002|2024-03-05|||3"}));
    QStringList records;
    for (const MemRecord& r : tables.memRecord2)
        records << QStringList{r.Ucode, r.Checktime, r.Utype, r.Timename, r.Errorshow}.join('|');
    EXPECT_EQ(records, QStringList({QStringLiteral(u"001|2024-03-04 15:55:00|I|Eve|正常记录"),
                                    QStringLiteral(u"001|2024-03-05 00:00:00|O|Eve|正常记录"),
                                    QStringLiteral(u"002|2024-03-04 15:55:00|I|Eve|正常记录"),
                                    QStringLiteral(u"002|2024-03-05 00:00:01|i||无效记录")}));
}

// An overtime pair shows its punches' texts, so a punch at midnight is its date alone and sorts
// before a leave that starts at the same midnight, whose times keep their full text.
TEST(CalcRun, PairsEndingOrStartingAtMidnightShowTheirPunchesTexts) {
    CalcDb d;
    const int root = d.addDept(QStringLiteral(u"总公司"), 0);
    d.addEmployee("001", QStringLiteral(u"甲"), root);
    const int t = d.addTime(timeTable("Day", "08:00", "17:00", "07:00", "10:00", "15:00", "20:00", 480, 1));
    d.assign("001", d.addShift("Daily", 1, 0, {{0, t}}), "2024-01-01", "2024-12-31");
    d.addLeaveClass(1, "Personal", "P");
    d.addLeave("001", "2024-03-06 00:00:00", "2024-03-06 08:00:00", 1);
    for (const char* punch : {"'2024-03-04 23:00:00', 'i'", "'2024-03-05 00:00:00', 'o'",
                              "'2024-03-06 00:00:00', 'i'", "'2024-03-06 02:00:00', 'o'"})
        d.exec(QStringLiteral("insert into Checkinout (Userid, CheckTime, CheckType) values ('001', %1)")
                   .arg(QLatin1String(punch)));
    for (int i = 0; i < RuleItem::Count; ++i)
        d.setRule(i, TRULE{QString(), 0, 1, 2, false, false});

    CountSelection selection;
    selection.UCode = QStringLiteral(u"001    甲");
    selection.Deptpower = QStringLiteral("A%1Z").arg(root);
    const CalcViewTables tables = countStored(d, selection, "2024-03-04", "2024-03-06");

    QStringList abnor;
    for (const MemAbnor& a : tables.memAbnor)
        abnor << QStringList{a.Begintime, a.Endtime, a.Abnorshow, a.Timelong}.join('|');
    // The leave lies outside the day's slot: it takes no time.
    EXPECT_EQ(abnor,
              QStringList({QStringLiteral(u"2024-03-04 23:00:00|2024-03-05|自由加班|01:00:00"),
                           QStringLiteral(u"2024-03-06|2024-03-06 02:00:00|自由加班|02:00:00"),
                           QStringLiteral(u"2024-03-06 00:00:00|2024-03-06 08:00:00|Personal|00:00:00")}));
}

// The grids' order: department, then employee, then start time (slots), case ignored; rows with equal
// keys keep the order of the run. The rows move through several cycles of places.
TEST(CalcRun, SortViewTablesOrdersByKeysAndKeepsTiesInRunOrder) {
    struct Row {
        const char* dept;
        const char* code;
        const char* on;
    };
    const Row rows[] = {{"B", "2", "2024-03-01 08:00"}, {"a", "1", "2024-03-02 08:00"},
                        {"A", "1", "2024-03-01 08:00"}, {"b", "10", "2024-03-01 08:00"},
                        {"A", "1", "2024-03-01 08:00"}, {"B", "2", "2024-03-01 07:00"}};
    CalcViewTables t;
    int run = 0;
    for (const Row& r : rows) {
        MemUClass s;
        s.Udept = r.dept;
        s.Ucode = r.code;
        s.OnTime = r.on;
        s.TimeID = run;
        t.memUClass.push_back(s);
        MemDay d;
        d.Udept = r.dept;
        d.Ucode = r.code;
        d.TotalDay = QString::number(run++);
        t.memDay.push_back(d);
    }
    SortViewTables(t);
    QStringList slotOrder, dayOrder;
    for (const MemUClass& s : t.memUClass)
        slotOrder << QString::number(s.TimeID);
    for (const MemDay& d : t.memDay)
        dayOrder << d.TotalDay;
    EXPECT_EQ(slotOrder.join(' '), "2 4 1 3 5 0");
    EXPECT_EQ(dayOrder.join(' '), "1 2 4 3 0 5");
}

// The statistics of a run of hundreds of employees go to the database table whole, in their order,
// each with its values; a second run's replace the first's.
TEST(CalcRun, WriteMemStatStoresEveryRowInItsOrder) {
    CalcDb d;
    const auto write = [&d](int count) {
        ViewRows<MemStat> rows;
        for (int i = 0; i < count; ++i) {
            MemStat s;
            s.Ucode = QString::number(1000 + i);
            s.Udept = "D";
            s.Uname = QStringLiteral("员工%1").arg(i);
            s.Normal = i / 2.0;
            s.Noin = i % 3;
            rows.push_back(s);
        }
        WriteMemStat(d.db(), rows);
    };
    write(450);
    QStringList stored = storedStats(d);
    ASSERT_EQ(stored.size(), 450);
    for (const int i : {0, 199, 200, 449}) {
        SCOPED_TRACE(i);
        const QStringList v = stored[i].split(' ');
        ASSERT_GE(v.size(), 14);
        EXPECT_EQ(v[0], QString::number(1000 + i));
        EXPECT_EQ(v[2], QStringLiteral("员工%1").arg(i));
        EXPECT_DOUBLE_EQ(v[3].toDouble(), i / 2.0);
        EXPECT_EQ(v[13].toInt(), i % 3);
    }
    write(3);
    EXPECT_EQ(storedStats(d).size(), 3);
}
