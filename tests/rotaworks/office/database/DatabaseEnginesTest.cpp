// The shared database on both engines: the SQLite file and a PostgreSQL server get the same schema
// from the same start-up paths of both programs.
#include "Database.h"
#include "QtPrinters.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "TempAppFolder.h"
#include "database/CheckDBStructure.h"
#include "database/DataSet.h"
#include "run/CountHandler.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// What both programs do to a database when they start on it.
tallydb::DbCatalogue startBothPrograms(const QString& name, const QString& connection) {
    QString error;
    EXPECT_TRUE(tallydb::OpenDbConnection(name, connection, QString(), &error)) << error.toStdString();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    EXPECT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
    tallydb::UpgradeSchema(db);
    tallydb::EnsureUserCtrlLog(db);
    EXPECT_TRUE(tallydb::LoadStatusTable(db, &error)) << error.toStdString();
    // V_Class is made again at every start; nothing else may fail on a fresh database.
    EXPECT_EQ(rotaworks::CheckDBStructure(db), QStringList()) << name.toStdString();
    const tallydb::DbCatalogue catalogue = tallydb::ReadCatalogue(db);
    db = QSqlDatabase();
    tallydb::CloseDbConnection(name);
    return catalogue;
}

} // namespace

TEST(DatabaseEngines, ServerCatalogueEqualsTheFiles) {
    if (!ServerTests()) GTEST_SKIP() << "needs a PostgreSQL server (TALLY_TEST_PG)";
    TempAppFolder folder;
    const tallydb::DbCatalogue file =
        startBothPrograms("engines-file", "Provider=SQLite;Data Source=" + folder.file("Tallydb.db"));
    const tallydb::DbCatalogue server = startBothPrograms("engines-server", folder.dbConnection());
    ASSERT_FALSE(file.tables.isEmpty());
    EXPECT_EQ(server.tables, file.tables);
    EXPECT_EQ(server.views, file.views);
    EXPECT_EQ(server.indexes, file.indexes);
    EXPECT_EQ(server.uniqueKeys, file.uniqueKeys);
    for (auto it = file.columns.begin(); it != file.columns.end(); ++it)
        EXPECT_EQ(server.columns.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(server.columns.keys(), file.columns.keys());
}

// A fresh shared database of the engine the tests run on.
class DatabaseEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(tallydb::OpenDbConnection("engines", folder.dbConnection(), QString(), &error))
            << error.toStdString();
        db = QSqlDatabase::database("engines", false);
        ASSERT_TRUE(tallydb::EnsureSchema(db, &error)) << error.toStdString();
    }
    void TearDown() override {
        db = QSqlDatabase();
        tallydb::CloseDbConnection("engines");
    }
    TempAppFolder folder;
    QSqlDatabase db;
};

TEST_F(DatabaseEngineTest, TextIgnoresCaseAndMomentsStayText) {
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Workshop', 0)"));
        // The unique key ignores case, as lookups do.
        EXPECT_FALSE(q.exec("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('WORKSHOP', 0)"));
        EXPECT_TRUE(tallydb::IsUniqueViolation(q.lastError())) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("SELECT count(*) FROM Dept WHERE DeptName = 'workshop' AND DeptName LIKE 'work%'") &&
                    q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        // Counters never give a deleted id again.
        ASSERT_TRUE(q.exec("DELETE FROM Dept"));
        ASSERT_TRUE(q.exec("INSERT INTO Dept (DeptName, SupDeptid) VALUES ('Office', 0)"));
        ASSERT_TRUE(q.exec("SELECT Deptid FROM Dept") && q.next());
        EXPECT_GT(q.value(0).toInt(), 1);

        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, 'I', '1')");
        for (const char* t : {"2024-03-01 00:00:00", "2024-03-01 23:59:59", "2024-03-02 00:00:00"}) {
            q.addBindValue("7");
            q.addBindValue(t);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        q.prepare("SELECT CheckTime FROM Checkinout WHERE CheckTime >= ? AND CheckTime < ? ORDER BY CheckTime");
        q.addBindValue("2024-03-01");
        q.addBindValue("2024-03-02");
        ASSERT_TRUE(q.exec());
        QStringList times;
        while (q.next())
            times << q.value(0).toString();
        EXPECT_EQ(times, QStringList({"2024-03-01 00:00:00", "2024-03-01 23:59:59"}));

        // A default "now" is local time in the same text form.
        ASSERT_TRUE(q.exec("INSERT INTO UserCtrlLog (Clientid, Userid) VALUES ('1', '7')"));
        ASSERT_TRUE(q.exec("SELECT CheckTime FROM UserCtrlLog") && q.next());
        const QDateTime stamped = QDateTime::fromString(q.value(0).toString(), "yyyy-MM-dd HH:mm:ss");
        ASSERT_TRUE(stamped.isValid()) << q.value(0).toString().toStdString();
        EXPECT_LT(std::abs(stamped.secsTo(QDateTime::currentDateTime())), 120);
    }
}

TEST_F(DatabaseEngineTest, ADuplicateIsSkippedInsideATransactionAndOnlyADuplicate) {
    {
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(tallydb::InsertIgnoringDuplicates(
            "INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES (?, ?, 'I')")));
        const struct {
            QVariant userid;
            const char* time;
            int added; // -1: the insert fails
        } rows[] = {
            {"7", "2024-03-01 08:00:00", 1},
            {"7", "2024-03-01 08:00:00", 0}, // the same punch again
            {"8", "2024-03-01 08:00:00", 1},
            {QVariant(QMetaType(QMetaType::QString)), "2024-03-01 09:00:00", -1}, // no user: not a duplicate
        };
        for (const auto& r : rows) {
            q.addBindValue(r.userid);
            q.addBindValue(r.time);
            EXPECT_EQ(q.exec(), r.added >= 0) << r.time;
            if (r.added >= 0) {
                EXPECT_EQ(q.numRowsAffected(), r.added) << r.userid.toString().toStdString();
            }
        }
        // The failed row ends a server's transaction; what was new before it goes with it, so a
        // caller rolls back and reports, as on the file.
        db.rollback();
        ASSERT_TRUE(db.transaction());
        for (int i = 0; i < 2; ++i) {
            q.addBindValue("7");
            q.addBindValue("2024-03-01 08:00:00");
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit()) << db.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("SELECT count(*) FROM Checkinout") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
}

TEST_F(DatabaseEngineTest, ManyRowsAtOnceTellExactlyWhichWereNew) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('7', '2024-03-01 08:00:00')"));
    tallydb::DuplicateSkippingInsert insert(
        db, "Checkinout", {"Userid", "CheckTime", "CheckType", "Sensorid", "WorkType", "AttFlag"},
        {"Userid", "CheckTime"});
    auto moment = [](int minute) {
        return QDate(2024, 3, 2).addDays(minute / 1440).toString("yyyy-MM-dd") +
               QTime(0, 0).addSecs(60 * (minute % 1440)).toString(" HH:mm:ss");
    };
    const int perStatement = int(tallydb::DuplicateSkippingInsert::kRowsPerStatement);
    auto row = [&](const QVariant& userid, int minute) {
        return QVariantList{userid, moment(minute), "I", "1", qint64(0), 1};
    };
    std::vector<QVariantList> rows;
    std::vector<bool> expected;
    // Enough rows for several statements, with duplicates of a stored punch, of an earlier row of
    // the same statement, of a row of an earlier statement, and in other letter case.
    const int punches = 2 * perStatement + 300;
    for (int i = 0; i < punches; ++i) {
        const auto add = [&](const QVariant& userid, int minute, bool isNew) {
            rows.push_back(row(userid, minute));
            expected.push_back(isNew);
        };
        add("e" + QString::number(i), i, true);
        if (i % 50 == 1) add("e" + QString::number(i - 1), i - 1, false);
        if (i % 97 == 0 && i >= 300) add("e" + QString::number(i - 300), i - 300, false);
        if (i % 113 == 5) add("E" + QString::number(i), i, false);
        if (i == perStatement + 400) {
            rows.push_back({"7", "2024-03-01 08:00:00", "I", "1", qint64(0), 1});
            expected.push_back(false);
        }
    }
    auto insertAll = [&](const std::vector<QVariantList>& all, std::vector<bool>* added, QSqlError* error) {
        EXPECT_TRUE(db.transaction());
        const bool ok = insert.Insert(all, added, error);
        EXPECT_TRUE(ok ? db.commit() : db.rollback());
        return ok;
    };
    auto stored = [&] { return q.exec("SELECT count(*) FROM Checkinout") && q.next() ? q.value(0).toInt() : -1; };
    std::vector<bool> added;
    QSqlError error;
    ASSERT_TRUE(insertAll(rows, &added, &error)) << error.text().toStdString();
    EXPECT_EQ(added, expected);
    EXPECT_EQ(stored(), punches + 1);

    // Nothing new, and nothing fails, when every row is there already.
    ASSERT_TRUE(insertAll(rows, &added, &error)) << error.text().toStdString();
    EXPECT_EQ(std::count(added.begin(), added.end(), true), 0);

    // A row without a user, in a later statement, is an error and not a duplicate; the caller's
    // rollback takes back the rows of the statements before it.
    std::vector<QVariantList> more;
    for (int i = 0; i < perStatement + 600; ++i)
        more.push_back(row(i == perStatement + 450 ? QVariant(QMetaType(QMetaType::QString))
                                                   : QVariant("n" + QString::number(i)),
                           i));
    EXPECT_FALSE(insertAll(more, &added, &error));
    EXPECT_TRUE(error.isValid());
    EXPECT_FALSE(tallydb::IsUniqueViolation(error)) << error.text().toStdString();
    EXPECT_EQ(stored(), punches + 1);
}

TEST_F(DatabaseEngineTest, ManyRowsAtOnceKeepHostileTextExactly) {
    // User and sensor ids come from terminals and files: text that would end a quoted value, an
    // array element or an array, text that looks like NULL, empty text, Chinese.
    const QStringList texts = {"O'Brien",
                               "back\\slash",
                               "trailing\\",
                               "a,b",
                               "{braces}",
                               "}",
                               "{",
                               "\"quoted\"",
                               "\\\"",
                               "x\"y,z}{",
                               "NULL",
                               "\\N",
                               "",
                               " spaced ",
                               "张三",
                               "tab\tand\nline",
                               "'; DROP TABLE Checkinout; --"};
    std::vector<QVariantList> rows;
    std::vector<bool> expected;
    for (int i = 0; i < texts.size(); ++i) {
        rows.push_back({texts[i], "2024-03-01 08:00:00", "I", texts[i], qint64(i), 1});
        expected.push_back(true);
    }
    // The same ids again, in other letter case where they have letters, in the same statement.
    for (const QString& text : texts) {
        rows.push_back({text.toUpper(), "2024-03-01 08:00:00", "O", "1", qint64(0), 1});
        expected.push_back(false);
    }
    // A null stays a null next to the text "NULL" and the empty text.
    const QVariant null(QMetaType(QMetaType::QString));
    rows.push_back({"nulls", "2024-03-01 09:00:00", null, QString(""), qint64(0), 1});
    expected.push_back(true);

    tallydb::DuplicateSkippingInsert insert(
        db, "Checkinout", {"Userid", "CheckTime", "CheckType", "Sensorid", "WorkType", "AttFlag"},
        {"Userid", "CheckTime"});
    std::vector<bool> added;
    QSqlError error;
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(insert.Insert(rows, &added, &error)) << error.text().toStdString();
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(added, expected);

    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT Userid, Sensorid, WorkType, CheckType FROM Checkinout ORDER BY Logid"));
    for (int i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), texts[i]);
        EXPECT_EQ(q.value(1).toString(), texts[i]);
        EXPECT_EQ(q.value(2).toInt(), i);
        EXPECT_EQ(q.value(3).toString(), "I");
    }
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "nulls");
    EXPECT_TRUE(q.isNull(3));
    EXPECT_FALSE(q.isNull(1));
    EXPECT_EQ(q.value(1).toString(), "");
    EXPECT_FALSE(q.next());

    // Stored, every one of them is found again as a duplicate.
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(insert.Insert(rows, &added, &error)) << error.text().toStdString();
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(std::count(added.begin(), added.end(), true), 0);
}

TEST_F(DatabaseEngineTest, ANullInAKeyIsNoEmptyText) {
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(tallydb::DialectSql(db, "CREATE TABLE KeyCheck (a VARCHAR(10) COLLATE NOCASE, b TEXT)")));
    ASSERT_TRUE(q.exec("CREATE UNIQUE INDEX KeyCheckAB ON KeyCheck (a, b)"));
    ASSERT_TRUE(q.exec("INSERT INTO KeyCheck (a, b) VALUES ('', 'x')"));
    tallydb::DuplicateSkippingInsert insert(db, "KeyCheck", {"a", "b"}, {"a", "b"});
    // Nulls never make a duplicate; the empty text does.
    const QVariant null(QMetaType(QMetaType::QString));
    const std::vector<QVariantList> rows = {{"", "x"}, {null, "x"}, {null, "x"}, {"", "y"}};
    std::vector<bool> added;
    QSqlError error;
    ASSERT_TRUE(insert.Insert(rows, &added, &error)) << error.text().toStdString();
    EXPECT_EQ(added, std::vector<bool>({false, true, true, true}));
}

// The statistics of a run go to the table MemStat of the file, where an outside reader finds them;
// on a server two offices computing at once each keep their own.
TEST_F(DatabaseEngineTest, StatisticsStayWhereTheirReadersFindThem) {
    QString error;
    ASSERT_TRUE(tallydb::OpenDbConnection("engines-second", folder.dbConnection(), folder.path(), &error))
        << error.toStdString();
    {
        QSqlDatabase second = QSqlDatabase::database("engines-second", false);
        ASSERT_TRUE(tallydb::CreateConnectionWorkTables(db, &error)) << error.toStdString();
        ASSERT_TRUE(tallydb::CreateConnectionWorkTables(second, &error)) << error.toStdString();
        auto stat = [](const char* id) {
            rotaworks::MemStat s;
            s.Ucode = id;
            return s;
        };
        auto userids = [](const QSqlDatabase& d) {
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec("SELECT Userid FROM MemStat ORDER BY Userid"));
            QStringList ids;
            while (q.next())
                ids << q.value(0).toString();
            return ids;
        };
        rotaworks::WriteMemStat(db, {stat("1"), stat("2")});
        if (tallydb::IsServerDatabase(db)) {
            rotaworks::WriteMemStat(second, {stat("3")});
            // A second run of the first office replaces its own rows only.
            rotaworks::WriteMemStat(db, {stat("2")});
            EXPECT_EQ(userids(db), QStringList({"2"}));
            EXPECT_EQ(userids(second), QStringList({"3"}));
        } else {
            EXPECT_EQ(userids(second), QStringList({"1", "2"}));
            // The next run empties the table and fills it again.
            rotaworks::WriteMemStat(second, {stat("3")});
            EXPECT_EQ(userids(db), QStringList({"3"}));
        }
    }
    tallydb::CloseDbConnection("engines-second");
}

TEST_F(DatabaseEngineTest, WidgetValuesAreBoundAsTheDatabaseStoresThem) {
    // What check boxes and date edits give, written through the shared binding and then searched
    // for through a data set's parameter: the same text on both engines, found again by the same value.
    const QDateTime moment(QDate(2024, 3, 5), QTime(8, 0));
    const struct {
        const char* column;
        QVariant value;
        const char* stored; // nullptr: NULL
    } cases[] = {
        {"Checked", true, "1"},
        {"Checked", false, "0"},
        {"CheckTime", moment, "2024-03-05 08:00:00"},
        {"CheckTime", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "2024-03-05 00:00:00"},
        {"Sensorid", QDate(2024, 3, 5), "2024-03-05"},
        {"Sensorid", QDateTime(), nullptr},
        {"Sensorid", QDate(), nullptr},
    };
    for (const auto& c : cases) {
        const QString column = QString::fromLatin1(c.column);
        SCOPED_TRACE(column.toStdString() + " " + c.value.toString().toStdString());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("DELETE FROM Checkinout"));
        QVariantList row{"7", "2024-01-01 00:00:00", "1", 0};
        row[QStringList({"Userid", "CheckTime", "Sensorid", "Checked"}).indexOf(column)] = c.value;
        ASSERT_TRUE(
            q.prepare("INSERT INTO Checkinout (Userid, CheckTime, Sensorid, Checked) VALUES (?, ?, ?, ?)"));
        tallydb::BindValues(q, row);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("SELECT " + column + " FROM Checkinout") && q.next());
        EXPECT_EQ(q.value(0).isNull(), !c.stored);
        if (!c.stored) continue;
        EXPECT_EQ(q.value(0).toString(), c.stored);

        rotaworks::TDataSet found("engines", "SELECT Logid FROM Checkinout WHERE " + column + " = :Value");
        found.setParam(":Value", c.value);
        QString error;
        EXPECT_TRUE(found.open(&error)) << error.toStdString();
        EXPECT_EQ(found.rowCount(), 1);
        found.close();
    }
}

// The decimal rules (a time table's workdays, a statistic item's least unit, the overtime rates)
// read back as typed on both engines, also after the upgrade of a server made by an older schema
// that kept one decimal.
TEST_F(DatabaseEngineTest, DecimalRulesKeepEveryTypedDigit) {
    const struct {
        const char* table;
        const char* column;
    } columns[] = {{"TimeTable", "WorkDays"},
                   {"Statitems", "MinUnit"},
                   {"BasePara", "WOvertime"},
                   {"BasePara", "HOvertime"},
                   {"BasePara", "FOvertime"}};
    const auto roundTrip = [this, &columns](const char* when) {
        for (const auto& c : columns) {
            SCOPED_TRACE(std::string(when) + " " + c.table + "." + c.column);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM %1").arg(c.table)));
            // The editors hand the typed text to the column.
            ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(c.table, c.column)));
            q.addBindValue(QStringLiteral("0.25"));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM %2").arg(c.column, c.table)) && q.next());
            EXPECT_EQ(q.value(0).toDouble(), 0.25);
            EXPECT_EQ(q.value(0).toString(), "0.25");
        }
        // The calculation reads the workdays through V_Class.
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO Schedule (Schname, Cycles, Units) VALUES ('S', 1, 0)"));
        ASSERT_TRUE(q.exec("INSERT INTO SchTime (Schid, BeginDay, Timeid) SELECT Schid, 0, Timeid FROM "
                           "Schedule, TimeTable"));
        ASSERT_TRUE(q.exec("SELECT WorkDays FROM V_Class") && q.next()) << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toDouble(), 0.25) << when;
        ASSERT_TRUE(q.exec("DELETE FROM SchTime") && q.exec("DELETE FROM Schedule"));
    };
    roundTrip("fresh");
    if (!tallydb::IsServerDatabase(db)) return;
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("DROP VIEW V_Class"));
        for (const auto& c : columns)
            ASSERT_TRUE(q.exec(
                QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE NUMERIC(18,1)").arg(c.table, c.column)))
                << q.lastError().text().toStdString();
        // The older view stands on the column, which the upgrade must get past.
        ASSERT_TRUE(q.exec("CREATE VIEW V_Class AS SELECT Schedule.Schid, TimeTable.WorkDays FROM Schedule, "
                           "TimeTable"));
    }
    EXPECT_EQ(rotaworks::CheckDBStructure(db), QStringList());
    roundTrip("upgraded");
}
