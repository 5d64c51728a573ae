// Tests the one-time correction of old-format punches and that failures lose no row.
#include "records/OldDates.h"

#include "DbTestSupport.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "records/RecordDownload.h"
#include "records/RecordTestSupport.h"
#include "terminal/MachineInfo.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace polldesk;

namespace {

// Checks how old-format punches are set aside from Checkinout into T_Checkinout, and how they come
// back unchanged or a day earlier once the terminal was read again. Each test lays out rows, calls
// BackupOldDates, RestoreOldDates or a whole download, and compares both tables. Two marks carry
// the state between the steps: MachineInfo.DatesChecked in memory, and a row per terminal in
// T_UpdateClient that outlasts the run. Refused writes, set up on a single row, show that a move
// happens whole or not at all.
class OldDatesTest : public RecordTest {
protected:
    // The fields are set after the base SetUp, so nothing it assigns can replace them. Both at 0
    // describe a terminal of the old format whose rows are not corrected yet, the state in which
    // rows are set aside.
    void SetUp() override {
        RecordTest::SetUp();
        MachineInfo.NewTimeFormat = 0;
        MachineInfo.DatesChecked = 0;
    }
    void store(const QString& table, const QString& user, const QString& time, const QString& sensor = "1") {
        QSqlQuery q(db());
        // A table name cannot be bound as a value, so it is put into the text, while the values
        // are bound. Logid is left to the database.
        q.prepare(
            QString("INSERT INTO %1 (Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag, Checked) "
                    "VALUES (?, ?, 'I', ?, 0, 1, 0)")
                .arg(table));
        q.addBindValue(user);
        q.addBindValue(time);
        q.addBindValue(sensor);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Rows come in the order of Logid, so a test that compares them unsorted also checks the order
    // in which they were written.
    QStringList rowsOf(const QString& table) {
        QStringList out;
        QSqlQuery q(db());
        q.exec(QString("SELECT Userid, CheckTime, Sensorid FROM %1 ORDER BY Logid").arg(table));
        while (q.next())
            out << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
        return out;
    }
    // An expected 1 also shows that the terminal was not marked twice; a failed restore has to
    // leave 0.
    int corrected() { return count("SELECT count(*) FROM T_UpdateClient WHERE Clientid = '1'"); }
};

} // namespace

// The stored row belongs to terminal 1 and lies inside the period, so only the time format, and
// then the mark, can keep it in place.
TEST_F(OldDatesTest, OnlyAnUncorrectedOldFormatTerminalSetsRowsAside) {
    store("Checkinout", "5", "2012-03-05 08:00:00");
    MachineInfo.NewTimeFormat = 1;
    ASSERT_TRUE(BackupOldDates(host));
    EXPECT_EQ(MachineInfo.DatesChecked, 1);
    EXPECT_EQ(rowsOf("T_Checkinout").size(), 0);

    MachineInfo.NewTimeFormat = 0;
    ASSERT_TRUE(exec("INSERT INTO T_UpdateClient (Clientid) VALUES ('1')"));
    // The first call set this to 1. Without the reset the next check would pass even if the second
    // call did nothing.
    MachineInfo.DatesChecked = 0;
    ASSERT_TRUE(BackupOldDates(host));
    EXPECT_EQ(MachineInfo.DatesChecked, 1);
    EXPECT_EQ(rowsOf("T_Checkinout").size(), 0);
    EXPECT_EQ(rowsOf("Checkinout").size(), 1);
}

TEST_F(OldDatesTest, TheBoundsOfThePeriodAreExcluded) {
    store("Checkinout", "1", "2011-01-01 00:00:00");
    store("Checkinout", "2", "2011-01-01 00:00:01");
    store("Checkinout", "3", "2012-12-31 23:59:59");
    store("Checkinout", "4", "2013-01-01 00:00:00");
    store("Checkinout", "5", "2012-06-01 12:00:00", "2"); // another terminal's punch
    ASSERT_TRUE(BackupOldDates(host));
    // DatesChecked still at 0 after a backup means that the correction is open; a download of all
    // records starts from this state further below.
    EXPECT_EQ(MachineInfo.DatesChecked, 0);
    EXPECT_EQ(rowsOf("T_Checkinout"), QStringList({"2|2011-01-01 00:00:01|1", "3|2012-12-31 23:59:59|1"}));
    EXPECT_EQ(rowsOf("Checkinout"),
              QStringList({"1|2011-01-01 00:00:00|1", "4|2013-01-01 00:00:00|1", "5|2012-06-01 12:00:00|2"}));
}

// Three samples (first, second, last set-aside row) are looked up in the fresh download: with two
// or three missing, every set-aside row comes back a day earlier.
TEST_F(OldDatesTest, TheSampleRuleDecidesTheShift) {
    struct Case {
        int setAside;
        std::vector<int> downloaded; // indices of set-aside rows that the download stored again
        bool shifted;
    };
    // With four rows the samples are 0, 1 and 3. Finding {0, 3} leaves one missing, so nothing
    // shifts; finding {2} hits no sample, so all three are missing and the rows shift. With two
    // rows, row 1 is both the second and the last sample: finding {1} leaves one missing, finding
    // {0} leaves two.
    const Case cases[] = {
        {3, {0, 1, 2}, false}, {3, {0, 2}, false}, {3, {1}, true},  {3, {}, true},
        {1, {0}, false},       {1, {}, true},      {2, {1}, false}, {2, {0}, true},
        {4, {0, 1}, false},    {4, {0, 3}, false}, {4, {2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setAside << " rows, " << c.downloaded.size() << " found");
        ASSERT_TRUE(exec("DELETE FROM Checkinout"));
        ASSERT_TRUE(exec("DELETE FROM T_Checkinout"));
        // The mark goes too, or corrected() would also count the one left by the case before.
        ASSERT_TRUE(exec("DELETE FROM T_UpdateClient"));
        for (int i = 0; i < c.setAside; ++i)
            store("T_Checkinout", QString::number(10 + i), QString("2012-03-0%1 08:00:00").arg(5 + i));
        // A downloaded row has the same user and time as the set-aside row of its index, which is
        // what the sample look-up finds.
        for (int i : c.downloaded)
            store("Checkinout", QString::number(10 + i), QString("2012-03-0%1 08:00:00").arg(5 + i));
        ASSERT_TRUE(RestoreOldDates(host, true));
        QStringList expected;
        for (int i = 0; i < c.setAside; ++i)
            expected << QString("%1|2012-03-0%2 08:00:00|1").arg(10 + i).arg(c.shifted ? 4 + i : 5 + i);
        // Unshifted, a returning row equals the downloaded one and is stored once. Shifted, both
        // stay: for three rows with {1} found, users 10, 11 and 12 return on 4, 5 and 6 March, and
        // the downloaded punch of user 11 remains on 6 March, four rows in all.
        for (int i : c.downloaded)
            if (c.shifted) expected << QString("%1|2012-03-0%2 08:00:00|1").arg(10 + i).arg(5 + i);
        // Downloaded rows were stored before the returning ones, so the order in the table differs
        // from the order built above.
        QStringList got = rowsOf("Checkinout");
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(rowsOf("T_Checkinout").isEmpty());
        EXPECT_EQ(corrected(), 1);
    }
}

TEST_F(OldDatesTest, ATerminalWithoutRecordsGetsEveryRowBackADayEarlier) {
    store("T_Checkinout", "5", "2012-03-05 08:00:00");
    // The day before 1 March 2012 is 29 February, so the step back has to follow the calendar over
    // a month's end in a leap year.
    store("T_Checkinout", "5", "2012-03-01 00:00:00");
    store("T_Checkinout", "6", "2012-03-05 08:00:00", "2"); // another terminal's rows stay aside
    ASSERT_TRUE(RestoreOldDates(host, false));
    EXPECT_EQ(rowsOf("Checkinout"), QStringList({"5|2012-03-04 08:00:00|1", "5|2012-02-29 00:00:00|1"}));
    EXPECT_EQ(rowsOf("T_Checkinout"), QStringList({"6|2012-03-05 08:00:00|2"}));
    EXPECT_EQ(corrected(), 1);
    EXPECT_EQ(host.infoLines, QStringList({"..."}));

    // Nothing set aside: only the mark.
    ASSERT_TRUE(exec("DELETE FROM T_UpdateClient"));
    // Terminal 3 has no rows aside, only terminal 2 has. The restore must still write the mark,
    // under the number of the current terminal.
    MachineInfo.ClientNumber = 3;
    ASSERT_TRUE(RestoreOldDates(host, true));
    EXPECT_EQ(count("SELECT count(*) FROM T_UpdateClient WHERE Clientid = '3'"), 1);
}

// More rows than one statement takes move aside and back, and exactly those rows: another terminal's
// punches of the period and the terminal's punches outside it stay between them. A refused delete
// anywhere leaves every row where it was.
TEST_F(OldDatesTest, ManyRowsMoveAsideAndBackAndNoOthers) {
    QStringList aside, staying, restored;
    // One transaction spares a commit for each of the 714 inserts: 700 rows to move and 14 that
    // stay.
    ASSERT_TRUE(db().transaction());
    for (int i = 0; i < 700; ++i) {
        const QString user = QString::number(100 + i);
        const QString time = QDateTime(QDate(2012, 3, 1), QTime(8, 0)).addSecs(600 * i).toString("yyyy-MM-dd HH:mm:ss");
        store("Checkinout", user, time);
        aside << user + '|' + time + "|1";
        restored << user + '|' + QDateTime::fromString(time, "yyyy-MM-dd HH:mm:ss").addDays(-1).toString("yyyy-MM-dd HH:mm:ss") + "|1";
        // This holds for i = 50, 150 and so on to 650, seven times, so the rows that stay are
        // spread among those that move.
        if (i % 100 == 50) {
            store("Checkinout", "9" + user, time, "2");
            store("Checkinout", user, "2013-02-01 08:00:00");
            staying << "9" + user + '|' + time + "|2" << user + "|2013-02-01 08:00:00|1";
        }
    }
    ASSERT_TRUE(db().commit());

    // User 750 is row 650 of 700, so many rows may already be gone when the delete is refused.
    // They have to come back, and the copies in T_Checkinout have to vanish.
    ASSERT_TRUE(RefuseWrites(db(), "refuse", "DELETE", "Checkinout", "OLD.Userid = '750'", "locked"));
    QString error;
    EXPECT_FALSE(BackupOldDates(host, &error));
    EXPECT_TRUE(error.contains("locked"));
    EXPECT_EQ(rowsOf("Checkinout").size(), aside.size() + staying.size());
    EXPECT_TRUE(rowsOf("T_Checkinout").isEmpty());
    ASSERT_TRUE(AllowWrites(db(), "refuse", "Checkinout"));

    ASSERT_TRUE(BackupOldDates(host));
    // Compared unsorted: the rows keep their order on the way aside, however many statements the
    // move takes.
    EXPECT_EQ(rowsOf("T_Checkinout"), aside);
    EXPECT_EQ(rowsOf("Checkinout"), staying);

    ASSERT_TRUE(RestoreOldDates(host, false));
    EXPECT_TRUE(rowsOf("T_Checkinout").isEmpty());
    // The returning rows are inserted anew behind those that stayed, so only the sorted lists can
    // be compared.
    QStringList got = rowsOf("Checkinout"), expected = staying + restored;
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(corrected(), 1);
}

TEST_F(OldDatesTest, AFailedCopyLeavesEveryRowWhereItWas) {
    store("Checkinout", "1", "2012-03-05 08:00:00");
    store("Checkinout", "2", "2012-03-06 08:00:00");
    // The copy of user 1 is accepted before that of user 2 is refused, so the accepted copy has to
    // be undone as well.
    ASSERT_TRUE(RefuseWrites(db(), "refuse", "INSERT", "T_Checkinout", "NEW.Userid = '2'", "no room"));
    QString error;
    EXPECT_FALSE(BackupOldDates(host, &error));
    EXPECT_TRUE(error.contains("no room"));
    EXPECT_EQ(MachineInfo.DatesChecked, 1); // this run downloads as usual
    EXPECT_EQ(rowsOf("Checkinout").size(), 2);
    EXPECT_TRUE(rowsOf("T_Checkinout").isEmpty());
    // Without the mark the correction stays due for this terminal.
    EXPECT_EQ(corrected(), 0);
}

TEST_F(OldDatesTest, AFailedReinsertLeavesEveryRowAside) {
    store("T_Checkinout", "1", "2012-03-05 08:00:00");
    store("T_Checkinout", "2", "2012-03-06 08:00:00");
    store("Checkinout", "1", "2012-03-04 08:00:00"); // a duplicate of the first row, shifted
    ASSERT_TRUE(RefuseWrites(db(), "refuse", "INSERT", "Checkinout", "NEW.Userid = '2'", "no room"));
    EXPECT_FALSE(RestoreOldDates(host, false));
    // Row 1 needs no insert, because its shifted form is already in Checkinout, yet it stays aside
    // too: the set-aside rows are removed together or not at all.
    EXPECT_EQ(rowsOf("T_Checkinout").size(), 2);
    EXPECT_EQ(rowsOf("Checkinout"), QStringList({"1|2012-03-04 08:00:00|1"}));
    EXPECT_EQ(corrected(), 0);

    ASSERT_TRUE(AllowWrites(db(), "refuse", "Checkinout"));
    EXPECT_TRUE(RestoreOldDates(host, false));
    // On the second try row 1 again adds nothing and row 2 arrives a day earlier, so repeating a
    // failed restore doubles no punch.
    EXPECT_EQ(rowsOf("Checkinout"), QStringList({"1|2012-03-04 08:00:00|1", "2|2012-03-05 08:00:00|1"}));
    EXPECT_EQ(corrected(), 1);
}

// The whole correction over the simulated terminal: punches stored a day late by an earlier
// decoder are set aside, downloaded afresh with the right dates, and the late copies vanish.
TEST_F(OldDatesTest, CorrectionRunsAroundACompleteDownload) {
    // An erase travels as the same command as a mark, so with automatic deletion the check for no
    // ClearRecordFlags request would fail.
    Settings.AutoDelRec = false;
    store("Checkinout", "5", "2012-03-06 08:00:00");
    store("Checkinout", "6", "2012-03-07 09:00:00");
    store("Checkinout", "7", "2012-03-08 10:00:00");
    store("Checkinout", "8", "2013-05-01 10:00:00"); // outside the period: untouched
    sim.add({{5, termsim::OldFormatTime("2012-03-05 08:00:00"), 1, 0, 0},
             {6, termsim::OldFormatTime("2012-03-06 09:00:00"), 1, 0, 0},
             {7, termsim::OldFormatTime("2012-03-07 10:00:00"), 1, 0, 0},
             {8, termsim::OldFormatTime("2013-05-01 10:00:00"), 1, 0, 0}});
    // All four punches count as read already; only a download of all records fetches them again.
    sim.setReadCount(4);

    ASSERT_TRUE(BackupOldDates(host));
    ASSERT_EQ(MachineInfo.DatesChecked, 0);
    // None of the samples 5, 6 and 7 is found at its late date, so the set-aside rows shift back a
    // day, for example user 5 from 6 to 5 March. There they meet the fresh punches and add
    // nothing. User 8's punch was never set aside and is stored once.
    ASSERT_TRUE(DownloadAllRecords(host, kCaption, 1));
    EXPECT_EQ(punchKeys(), QStringList({"5|2012-03-05 08:00:00", "6|2012-03-06 09:00:00",
                                        "7|2012-03-07 10:00:00", "8|2013-05-01 10:00:00"}));
    EXPECT_TRUE(rowsOf("T_Checkinout").isEmpty());
    EXPECT_EQ(corrected(), 1);
    EXPECT_TRUE(requests(Cmd::ClearRecordFlags).empty()); // nothing was new

    // Corrected once, never again.
    ASSERT_TRUE(BackupOldDates(host));
    // The mark in T_UpdateClient now turns the backup away, although three punches of the period
    // are in Checkinout.
    EXPECT_EQ(MachineInfo.DatesChecked, 1);
}

TEST_F(OldDatesTest, AnEmptyTerminalFinishesTheCorrection) {
    store("Checkinout", "5", "2012-03-06 08:00:00");
    ASSERT_TRUE(BackupOldDates(host));
    // With no punch to read, the download still has to bring the set-aside row back, or it would
    // stay out of Checkinout.
    ASSERT_TRUE(DownloadAllRecords(host, kCaption, 1));
    EXPECT_EQ(punchKeys(), QStringList({"5|2012-03-05 08:00:00"}));
    EXPECT_EQ(corrected(), 1);
    // The restore's line comes first: the set-aside rows are back before the memo says that there
    // are no records.
    EXPECT_EQ(host.infoLines, QStringList({"...", "[2014-01-02 03:04:05]1[Gate]没有记录"}));
}
