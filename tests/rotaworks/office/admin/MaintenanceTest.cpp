// Tests compaction, backup, initialisation and clearing of the database file.
#include "Database.h"
#include "DbTestSupport.h"
#include "OfficeFixture.h"
#include "admin/ClearData.h"
#include "admin/DbMaintenance.h"
#include "admin/OutProgs.h"
#include "app/OfficeGlobals.h"
#include "app/PublicUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <unistd.h>

using namespace rotaworks;

namespace {

// Waits (at most five seconds) until a started program has written its file.
QString waitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(f.readAll());
            // The started script may still be writing, so text without its final line end counts
            // as unfinished and is read again in the next round.
            if (text.endsWith('\n')) return text;
        }
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // An empty text after the time limit makes the caller's comparison fail instead of hanging the
    // run.
    return {};
}

} // namespace

// Works on one database file through two connections: the data module's own and a second one named
// "other-program". SQLite locks connections against each other even within one process, so this
// second connection can hold locks and uncommitted rows just as a separate program would.
class MaintenanceTest : public OfficeTest {
protected:
    // The waiting time for a lock drops to 50 ms and the progress pause to nothing, as several
    // tests run into a lock on purpose and would otherwise wait for seconds.
    void SetUp() override {
        OfficeTest::SetUp();
        setMaintenanceBusyTimeout(50);
        setProgressPause(0);
        connect();
        path = folder.file("Tallydb.db");
    }
    // The second connection is closed before the base class clears up, and both times are put back
    // because they outlast the fixture and would carry over into later tests.
    void TearDown() override {
        tallydb::CloseDbConnection("other-program");
        setMaintenanceBusyTimeout(5000);
        setProgressPause(1000);
        OfficeTest::TearDown();
    }
    // The communication program's own connection to the same file.
    QSqlDatabase other() {
        // Opened at first use and kept for the rest of the test, so a transaction begun through
        // one call is still open at the next. The busy timeout belongs to the connection and has
        // to be set on this one separately.
        if (!QSqlDatabase::contains("other-program")) {
            QString error;
            EXPECT_TRUE(tallydb::OpenSqlite("other-program", path, &error)) << error.toStdString();
            QSqlQuery(QSqlDatabase::database("other-program")).exec("PRAGMA busy_timeout = 50");
        }
        return QSqlDatabase::database("other-program");
    }
    bool otherExec(const QString& sql) {
        QSqlQuery q(other());
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    // Without a row the result is an invalid QVariant, which reads as 0 or as an empty text; the
    // failure is reported only when the statement itself fails.
    QVariant otherScalar(const QString& sql) {
        QSqlQuery q(other());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    QString path;
};

TEST_F(MaintenanceTest, DeleteDirRemovesTheTreeButNoFileOutsideIt) {
    const QString templates = folder.file("Template");
    ASSERT_TRUE(QDir().mkpath(templates + "/sub/deeper"));
    ASSERT_TRUE(QDir().mkpath(folder.file("Elsewhere")));
    writeFile("Template/1_0.tpl", "t");
    // A hidden file keeps its folder from being removed, so the deletion has to list such files
    // too.
    writeFile("Template/sub/.hidden", "h");
    writeFile("Template/sub/deeper/2_1.tpl", "t");
    writeFile("Elsewhere/keep.txt", "k");
    // Both links point out of the tree. They must be removed as links: following the folder link
    // would delete keep.txt.
    ASSERT_TRUE(QFile::link(folder.file("Elsewhere"), templates + "/sub/link"));
    ASSERT_TRUE(QFile::link(folder.file("Elsewhere/keep.txt"), templates + "/file-link"));

    EXPECT_TRUE(DeleteDir(templates));
    EXPECT_FALSE(QFileInfo::exists(templates));
    EXPECT_TRUE(QFile::exists(folder.file("Elsewhere/keep.txt")));

    // An empty folder goes as well; nothing to delete is no success.
    ASSERT_TRUE(QDir().mkpath(templates));
    EXPECT_TRUE(DeleteDir(templates));
    EXPECT_FALSE(QFileInfo::exists(templates));
    EXPECT_FALSE(DeleteDir(templates));
    // An empty path must be refused before it reaches QDir, where it would stand for the current
    // directory.
    EXPECT_FALSE(DeleteDir(QString()));
    EXPECT_FALSE(DeleteTree(templates));
}

TEST_F(MaintenanceTest, CompactionShrinksTheFileAndKeepsTheOtherProgramsRows) {
    SKIP_ON_SERVER("compacting the file");
    // One transaction around the 3000 inserts saves a commit for each row.
    db().transaction();
    QSqlQuery q(db());
    q.prepare("INSERT INTO OPLog (OPid, Optime, OPlog) VALUES (1, '2024-01-01 00:00:00', ?)");
    for (int i = 0; i < 3000; ++i) {
        // Each row carries 200 characters, about 600,000 in all, and the letter changes with the
        // row: i = 27 gives 'b'.
        q.addBindValue(QString(200, QChar('a' + i % 26)));
        ASSERT_TRUE(q.exec());
    }
    db().commit();
    exec("DELETE FROM OPLog WHERE Logid > 10");
    // Moves the pages from the write-ahead log into the main file and empties the log. Without it
    // the size taken below could miss most of the rows.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    dm->Disconnect();
    const qint64 before = QFileInfo(path).size();
    // The other program keeps the file open and has just stored a punch.
    otherExec(
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2024-01-02 08:00:00', 'I')");

    QString error;
    ASSERT_TRUE(CompactDatabase(path, &error)) << error.toStdString();
    // Ten of 3000 rows remain, about 2,000 of 600,000 characters, so a quarter of the old size
    // leaves ample room for the empty tables and indexes.
    EXPECT_LT(QFileInfo(path).size(), before / 4);
    EXPECT_EQ(otherScalar("SELECT count(*) FROM OPLog").toInt(), 10);
    EXPECT_EQ(otherScalar("SELECT count(*) FROM Checkinout").toInt(), 1);
    // The second connection was open all through the compaction and must be able to go on writing
    // to the same file afterwards.
    otherExec(
        "INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('7', '2024-01-02 17:00:00', 'O')");
    EXPECT_EQ(otherScalar("PRAGMA integrity_check").toString(), "ok");
}

TEST_F(MaintenanceTest, CompactionAndInitialisationFailWithoutChangeWhileTheOtherProgramWrites) {
    SKIP_ON_SERVER("compacting and initialising the file");
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A')");
    dm->Disconnect();
    // IMMEDIATE takes the write lock at once, so the lock is held before the first insert.
    otherExec("BEGIN IMMEDIATE");
    otherExec("INSERT INTO Userinfo (Userid, Name) VALUES ('2', 'B')");
    QString error;
    EXPECT_FALSE(CompactDatabase(path, &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the next check proves a reason given by the initialisation and not the one
    // left from the compaction.
    error.clear();
    EXPECT_EQ(InitialiseDatabase(path, &error), InitResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    otherExec("COMMIT");
    // Row 1 was committed before and row 2 was waiting in the open transaction; both are there
    // after the commit, so neither failed call disturbed the other program's work.
    EXPECT_EQ(otherScalar("SELECT group_concat(Userid) FROM Userinfo").toString(), "1,2");

    // A file that is not there is not created.
    EXPECT_FALSE(CompactDatabase(folder.file("Missing.db"), &error));
    EXPECT_EQ(InitialiseDatabase(folder.file("Missing.db"), &error), InitResult::Failed);
    EXPECT_FALSE(QFile::exists(folder.file("Missing.db")));
}

TEST_F(MaintenanceTest, BackupCopiesWhatIsCommittedAndReplacesOnlyWhenComplete) {
    SKIP_ON_SERVER("the backup copy of the file");
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A')");
    // The other program is in the middle of a write while the connection here stays open.
    otherExec("BEGIN IMMEDIATE");
    // Not committed while the backup runs, so the copy must hold row 1 alone.
    otherExec("INSERT INTO Userinfo (Userid, Name) VALUES ('2', 'B')");
    // The existing target is plain text and no database, so the backup has to replace it as a
    // whole and not write into it.
    writeFile("Backup.db", "an older backup");

    QString error;
    ASSERT_TRUE(BackupDatabase(path, folder.file("Backup.db"), &error)) << error.toStdString();
    otherExec("COMMIT");
    {
        // The block ends the query's life before the connection is closed; Qt wants no query left
        // on a connection that is being removed.
        ASSERT_TRUE(tallydb::OpenSqlite("backup-check", folder.file("Backup.db"), &error));
        QSqlQuery q(QSqlDatabase::database("backup-check"));
        ASSERT_TRUE(q.exec("SELECT group_concat(Userid) FROM Userinfo") && q.next());
        EXPECT_EQ(q.value(0).toString(), "1");
        ASSERT_TRUE(q.exec("PRAGMA integrity_check") && q.next());
        EXPECT_EQ(q.value(0).toString(), "ok");
    }
    tallydb::CloseDbConnection("backup-check");

    // A failed copy leaves the existing file as it was, and no part file behind.
    writeFile("Old.db", "keep me");
    EXPECT_FALSE(BackupDatabase(folder.file("Missing.db"), folder.file("Old.db"), &error));
    EXPECT_EQ(folder.readText("Old.db"), "keep me");
    EXPECT_FALSE(BackupDatabase(path, folder.file("NoFolder/Backup.db"), &error));
    // Hidden is needed in the filter: a part file is recognised by its leading dot, and the list
    // would leave such names out.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

TEST(BackupNames, ExtensionBecomesDbAndTheDatabaseItselfIsRecognised) {
    // Only the last extension of the file name counts: "b.tar.gz" becomes "b.tar.db", a dot in a
    // folder name as in "/a.d/b" is no extension, and a trailing dot is replaced as well.
    const std::pair<const char*, const char*> names[] = {
        {"/a/b.db", "/a/b.db"},  {"/a/b.DB", "/a/b.db"},           {"/a/b", "/a/b.db"},
        {"/a/b.mdb", "/a/b.db"}, {"/a.d/b", "/a.d/b.db"},          {"/a/b.tar.gz", "/a/b.tar.db"},
        {"/a/b.Db", "/a/b.db"},  {"/a/Tallydb.", "/a/Tallydb.db"},
    };
    for (const auto& [chosen, expected] : names)
        EXPECT_EQ(BackupFileName(QString::fromUtf8(chosen)), expected) << chosen;

    QTemporaryDir dir;
    const QString db = dir.filePath("Tallydb.db");
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::link(db, dir.filePath("alias.db")));
    // No file with this spelling was made, so the names are compared without case before a file is
    // looked for.
    EXPECT_TRUE(SameDatabaseFile(dir.filePath("TALLYDB.DB"), db));
    EXPECT_TRUE(SameDatabaseFile(dir.filePath("alias.db"), db));
    // A hard link is the same file under a name of its own.
    ASSERT_EQ(
        ::link(QFile::encodeName(db).constData(), QFile::encodeName(dir.filePath("hard.db")).constData()), 0);
    EXPECT_TRUE(SameDatabaseFile(dir.filePath("hard.db"), db));
    EXPECT_FALSE(SameDatabaseFile(dir.filePath("Copy.db"), db));
}

TEST_F(MaintenanceTest, InitialisationEmptiesTheWholeDatabaseUnderTheOtherProgramsEyes) {
    SKIP_ON_SERVER("initialising the file");
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('1', 'A')");
    exec("INSERT INTO OPinfo (Name, Pwd, Authority) VALUES ('Admin', '', 'YYY')");
    exec("INSERT INTO OPLog (OPid, OPlog) VALUES (1, 'x'), (1, 'y')");
    exec("INSERT INTO OutProg (ProgName, ProgPath) VALUES ('p', '/bin/p')");
    // A table outside the program's schema: the initialisation must remove it, not just empty the
    // tables it knows.
    exec("CREATE TABLE Leftover (x)");
    // The names of all objects in the schema are noted while the database is in use and compared
    // with the list after the initialisation; Leftover is left out because it must not come back.
    const QStringList tables = [this] {
        QStringList r;
        QSqlQuery q(db());
        q.exec("SELECT name FROM sqlite_master WHERE name <> 'Leftover' ORDER BY name");
        while (q.next())
            r << q.value(0).toString();
        return r;
    }();
    dm->Disconnect();
    // The second connection has read the old contents before the file is initialised, so the later
    // reads show that it notices the change without being opened again.
    EXPECT_EQ(otherScalar("SELECT count(*) FROM Userinfo").toInt(), 1);

    QString error;
    ASSERT_EQ(InitialiseDatabase(path, &error), InitResult::Done) << error.toStdString();
    for (const char* table : {"Userinfo", "OPinfo", "OPLog", "OutProg", "Checkinout", "Dept"})
        EXPECT_EQ(otherScalar(QString("SELECT count(*) FROM %1").arg(table)).toInt(), 0) << table;
    QStringList after;
    QSqlQuery q(other());
    q.exec("SELECT name FROM sqlite_master ORDER BY name");
    while (q.next())
        after << q.value(0).toString();
    EXPECT_EQ(after, tables);
    // Counters start again from 1.
    otherExec("INSERT INTO OPLog (OPid, OPlog) VALUES (1, 'z')");
    // Two lines were logged before, so a counter that had not been reset would give 3 here.
    EXPECT_EQ(otherScalar("SELECT max(Logid) FROM OPLog").toInt(), 1);
    EXPECT_EQ(otherScalar("PRAGMA journal_mode").toString(), "wal");
}

TEST_F(MaintenanceTest, ClearingDeletesStrictlyBeforeTheCutoffInOneTransaction) {
    CZY.OPid = 4;
    // The rows lie one second on either side of the cutoff: 23:59:59 on 29 February goes and
    // midnight on 1 March stays.
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('1', '2024-02-29 23:59:59', 'I'), "
         "('1', '2024-03-01 00:00:00', 'I'), ('2', '2023-01-01 08:00:00', 'O')");
    exec("INSERT INTO CheckLog (Userid, Checktime, OPFlag) VALUES ('1', '2024-02-29 23:59:59', 1), "
         "('1', '2024-03-01 00:00:00', 1)");
    // Both shifts begin in January, so it is the end date that decides; a shift that reaches the
    // cutoff day is kept whole.
    exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('1', 1, '2024-01-01', "
         "'2024-02-29'), ('1', 1, '2024-01-01', '2024-03-01')");
    exec("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('1', 1, '2024-02-29'), "
         "('1', 1, '2024-03-01')");
    exec("INSERT INTO OPLog (OPid, Optime, OPlog) VALUES (1, '2024-02-29 23:59:59', 'old'), "
         "(1, '2024-03-01 00:00:00', 'kept')");

    QList<int> steps;
    QSqlDatabase d = db();
    QString error;
    ASSERT_TRUE(ClearOldData(
        d, QDate(2024, 3, 1), [&steps](int s) { steps << s; }, &error))
        << error.toStdString();
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(ColumnValues(d, "SELECT CheckTime FROM Checkinout"), QStringList{"2024-03-01 00:00:00"});
    EXPECT_EQ(ColumnValues(d, "SELECT Checktime FROM CheckLog"), QStringList{"2024-03-01 00:00:00"});
    EXPECT_EQ(ColumnValues(d, "SELECT EndDate FROM Usershift"), QStringList{"2024-03-01"});
    EXPECT_EQ(ColumnValues(d, "SELECT Workdate FROM UserTempshift"), QStringList{"2024-03-01"});
    // The line about the clearing is written after the old lines are deleted, under the operator
    // set above and with a time that is not before the cutoff.
    EXPECT_EQ(ColumnValues(d, "SELECT OPlog FROM OPLog ORDER BY Logid"),
              QStringList({"kept", "清除 “ 2024-03-01 ” 之前的数据"}));
    EXPECT_EQ(scalar("SELECT OPid FROM OPLog WHERE Logid = (SELECT max(Logid) FROM OPLog)").toInt(), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog WHERE Optime < '2024-03-01 00:00:00'").toInt(), 0);

    // A statement that fails leaves every table as it was and writes no log line.
    exec("INSERT INTO Checkinout (Userid, CheckTime, CheckType) VALUES ('3', '2024-01-05 08:00:00', 'I')");
    // Takes away a table that the clearing needs, so that it fails after part of its work.
    exec("ALTER TABLE UserTempshift RENAME TO UserTempshiftGone");
    steps.clear();
    EXPECT_FALSE(ClearOldData(
        d, QDate(2024, 3, 1), [&steps](int s) { steps << s; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(steps, QList<int>({1, 2, 3}));
    // The kept row and the new one from January: three steps had been reported by then, yet the
    // old row is still there, so the deletions were rolled back.
    EXPECT_EQ(scalar("SELECT count(*) FROM Checkinout").toInt(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM OPLog").toInt(), 2);
}

TEST(ClearCutoff, OnlyAMonthBackOrMore) {
    const QDate today(2024, 4, 10);
    // A month is 30 days here: for 10 April the latest cutoff allowed is 11 March, while 12 March,
    // a date to come and an invalid date are refused.
    const std::pair<QDate, bool> cases[] = {
        {today, false},
        {today.addDays(-29), false},
        {today.addDays(-30), true},
        {today.addDays(-31), true},
        {today.addDays(1), false},
        {QDate(), false},
    };
    for (const auto& [cutoff, allowed] : cases)
        EXPECT_EQ(ClearCutoffAllowed(cutoff, today), allowed) << cutoff.toString().toStdString();
}

TEST_F(MaintenanceTest, ProgramRowsKeepTheirOrderThroughChanges) {
    // The 0 is a placeholder: InsertOutProg puts the id the database gave into the struct, and the
    // update and the deletion find the row by it.
    TOutProg a{0, "Editor", "/usr/bin/editor"};
    TOutProg b{0, "Calc", "tools/calc"};
    ASSERT_TRUE(InsertOutProg(db(), a));
    ASSERT_TRUE(InsertOutProg(db(), b));
    EXPECT_EQ(b.Progid, a.Progid + 1);
    b.ProgName = "Calculator";
    ASSERT_TRUE(UpdateOutProg(db(), b));
    std::vector<TOutProg> rows;
    ASSERT_TRUE(ReadOutProgs(db(), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].ProgName, "Calculator");
    EXPECT_EQ(rows[1].ProgPath, "tools/calc");
    ASSERT_TRUE(DeleteOutProg(db(), a.Progid));
    // The same vector is passed again and must hold one row afterwards, so reading replaces its
    // contents and does not append to them.
    ASSERT_TRUE(ReadOutProgs(db(), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Progid, b.Progid);
}

TEST_F(MaintenanceTest, LaunchStartsOnlyAnExistingExecutableFileWithoutShellOrArguments) {
    // The script writes its argument count and its working directory, one to a line, into a single
    // file by way of the braces.
    const QString script = "#!/bin/sh\n{ echo \"$#\"; pwd; } > \"" + folder.file("ran.txt") + "\"\n";
    ASSERT_TRUE(QDir().mkpath(folder.file("tools")));
    writeFile("tools/run.sh", script);
    writeFile("plain.txt", "not a program");
    QFile::setPermissions(folder.file("tools/run.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(ProgramFile("tools/run.sh"), folder.file("tools/run.sh"));
    ASSERT_EQ(LaunchProgram("tools/run.sh"), LaunchResult::Started);
    const QString ran = waitForFile(folder.file("ran.txt"));
    // The working directory is the program folder and not "tools", where the script lies. The
    // canonical path is compared because the temporary folder may be reached through a link.
    EXPECT_EQ(ran, "0\n" + QDir(folder.path()).canonicalPath() + "\n");

    struct Case {
        QString path;
        LaunchResult result;
    };
    // The entry with "; touch" would create a file if a shell read it, but taken as one file name
    // it is simply not found. A folder counts as not found too, whereas plain.txt exists and fails
    // because it has no right to be executed.
    const Case cases[] = {
        {"", LaunchResult::NotFound},
        {"missing.exe", LaunchResult::NotFound},
        {"sh", LaunchResult::NotFound}, // never looked up along the search path
        {folder.file("tools/run.sh") + "; touch " + folder.file("pwned"), LaunchResult::NotFound},
        {folder.file("tools"), LaunchResult::NotFound},
        {folder.file("plain.txt"), LaunchResult::Failed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchProgram(c.path), c.result) << c.path.toStdString();
    // Gives a command started by mistake a moment to create its file; without the pause the check
    // could pass too early.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(folder.file("pwned")));
}
