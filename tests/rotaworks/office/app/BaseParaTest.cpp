// Tests loading the system parameters and statistic rules over the states a database may be in.
#include "app/BasePara.h"
#include "OfficeFixture.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"

using namespace rotaworks;

namespace {

// Checks that loading fills the globals BasePar and Rule and completes the tables on the way,
// adding missing rows and renaming legacy ones. One test runs a table of database states, each
// built anew, and counts rows after the load; the other stores known columns and reads them back
// from the globals. The globals outlive a case, so the loop clears BasePar before it loads.
struct BaseParaCase {
    const char* name;
    QStringList setup;    // statements on a fresh database
    const char* langFile; // Chinese.sta, or nullptr
    // Expected return value, which RulesLoaded and an empty error text must agree with.
    bool loads;
    // Expected even where the load fails: the parameters are filled before the missing table stops
    // it.
    QString company;
    int rootDepts;
    // Rows in Statitems after the load, or -1 where the table is dropped and cannot be counted.
    int statRows;
};

} // namespace

TEST_F(OfficeTest, LoadBaseParaOverDatabaseStates) {
    // An empty BasePara gets a row, and a root department if there is none; a row that already
    // exists leaves the departments alone, hence 0 roots. The legacy row is one of the nine items
    // afterwards, not a tenth.
    const BaseParaCase cases[] = {
        {"empty BasePara, no department", {}, nullptr, true, "总公司", 1, 9},
        {"empty BasePara, company from the language file",
         {},
         "[Resource]\r\nCompany=Acme\r\n",
         true,
         "Acme",
         1,
         9},
        {"empty BasePara, a root exists",
         {"INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Root', 0)"},
         nullptr,
         true,
         "总公司",
         1,
         9},
        {"existing row without a root department",
         {"INSERT INTO BasePara (Company) VALUES ('Old')"},
         nullptr,
         true,
         "Old",
         0,
         9},
        {"legacy item names",
         {"INSERT INTO BasePara (Company) VALUES ('Old')",
          "INSERT INTO Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) VALUES ('迟到', 1, "
          "0.5, 2, "
          "1, 1)"},
         nullptr,
         true,
         "Old",
         0,
         9},
        {"missing Statitems table",
         {"INSERT INTO BasePara (Company) VALUES ('Old')", "DROP TABLE Statitems"},
         nullptr,
         false,
         "Old",
         0,
         -1},
        {"missing DefineField table",
         {"INSERT INTO BasePara (Company) VALUES ('Old')", "DROP TABLE DefineField"},
         nullptr,
         false,
         "Old",
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is closed before its file is removed; connect() then starts on a new
        // database.
        dm->Disconnect();
        folder.removeDatabase();
        // Removing the file is not enough, since texts already read stay until the language is set
        // again. "Acme" would otherwise reach the later cases.
        QFile::remove(folder.file("Chinese.sta"));
        SetLanguage(Language()); // the run starts without a language file
        if (c.langFile) writeFile("Chinese.sta", c.langFile);
        connect();
        for (const QString& sql : c.setup)
            exec(sql);
        BasePar = TBasePar{};
        QSqlDatabase d = db();
        QString error;
        EXPECT_EQ(LoadBaseParaData(d, &error), c.loads);
        EXPECT_EQ(RulesLoaded, c.loads);
        EXPECT_EQ(error.isEmpty(), c.loads) << error.toStdString();
        EXPECT_EQ(BasePar.Company, c.company);
        // A missing row is added and an existing one is not doubled, also when the load fails.
        EXPECT_EQ(scalar("SELECT count(*) FROM BasePara").toInt(), 1);
        EXPECT_EQ(scalar("SELECT count(*) FROM Dept WHERE SupDeptid = 0").toInt(), c.rootDepts);
        // Without setup the only department was made by the load, so it must bear the company's
        // name. A root that was there before keeps its own.
        if (c.rootDepts == 1 && c.setup.isEmpty()) {
            EXPECT_EQ(scalar("SELECT DeptName FROM Dept").toString(), c.company);
        }
        if (c.statRows >= 0) {
            EXPECT_EQ(scalar("SELECT count(*) FROM Statitems").toInt(), c.statRows);
        }
    }
}

TEST_F(OfficeTest, RulesAndParametersReadTheirColumns) {
    connect();
    // WOvertime is an explicit NULL, which differs from leaving the column out: NULL reads as 0,
    // while a new row gets the default of 1.
    exec("INSERT INTO BasePara (Company, Twoday, Noclockin, Latetime, Workdaylong, WOvertime, HOvertime, "
         "FOvertime, "
         "IsovertimeIn, OvertimeIn, DeductOut) VALUES ('C', 1, 1, 15, 450, NULL, 2, 3.5, 1, 30, 1)");
    exec("INSERT INTO Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) VALUES ('迟到', 1, "
         "0.5, 2, 1, "
         "1)");
    exec("INSERT INTO Statitems (Itemname, Units, MinUnit, SRControl, Isaddup, Istimes) VALUES ('Absent', 2, "
         "1, 1, 0, "
         "0)");
    exec("INSERT INTO DefineField (Fieldname, FieldValue) VALUES ('学历', '本科')");
    QSqlDatabase d = db();
    ASSERT_TRUE(LoadBaseParaData(d));
    EXPECT_EQ(BasePar.Twoday, 1);
    EXPECT_TRUE(BasePar.Noclockin);
    EXPECT_FALSE(BasePar.Noclockout);
    EXPECT_EQ(BasePar.Latetime, 15);
    EXPECT_EQ(BasePar.Workdaylong, 450);
    EXPECT_EQ(BasePar.WOvertime, 0.0); // NULL reads as 0
    EXPECT_EQ(BasePar.FOvertime, 3.5);
    EXPECT_TRUE(BasePar.IsovertimeIn);
    EXPECT_EQ(BasePar.OvertimeIn, 30);
    EXPECT_TRUE(BasePar.DeductOut);

    // This row was stored under its Chinese name; the load renames it and keeps its values.
    const TRULE& late = Rule[RuleItem::Late];
    EXPECT_EQ(late.Itemname, "Late");
    EXPECT_EQ(late.Units, 1);
    EXPECT_EQ(late.MinUnit, 0.5);
    EXPECT_EQ(late.SRControl, 2);
    EXPECT_TRUE(late.Isaddup);
    EXPECT_TRUE(late.Istimes);
    EXPECT_EQ(Rule[RuleItem::Absent].Units, 2);
    // No row was stored for this item, so the load adds one with zeros.
    const TRULE& free = Rule[RuleItem::FreeOT];
    EXPECT_EQ(free.Itemname, "FreeOT");
    EXPECT_EQ(free.Units, 0);
    EXPECT_EQ(free.MinUnit, 0.0);
    EXPECT_FALSE(free.Isaddup);
    EXPECT_EQ(scalar("SELECT count(*) FROM Statitems WHERE Itemname = '迟到'").toInt(), 0);
    // Two rows went in: one was renamed in place, one kept, and seven were added.
    EXPECT_EQ(scalar("SELECT count(*) FROM Statitems").toInt(), 9);
    EXPECT_EQ(scalar("SELECT Fieldname FROM DefineField").toString(), "Field2");

    // A new row takes the database's defaults for the multipliers.
    exec("DELETE FROM BasePara");
    ASSERT_TRUE(LoadBaseParaData(d));
    // The second load replaces what the first left in the globals: WOvertime goes from 0 to 1 and
    // OvertimeIn from 30 to 0.
    EXPECT_EQ(BasePar.WOvertime, 1.0);
    EXPECT_EQ(BasePar.OvertimeIn, 0);
}
