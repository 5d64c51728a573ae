// Tests how records become punch rows, duplicates, states and the real-time monitor.
#include "records/RecordStore.h"

#include "Database.h"
#include "DbTestSupport.h"
#include "app/Globals.h"
#include "records/RecordTestSupport.h"
#include "terminal/MachineInfo.h"

#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace polldesk;

namespace {

// Feeds SaveRecords with replies built byte by byte and compares what arrives in the punch table,
// in the monitor's rows and counters, in the popups and in the speech text. The helpers build a
// record, wrap records into a framed reply and add an employee for the lookups. Most tests then
// read the punches back as text in the form user, time, state, terminal, work code and
// verification mode. The monitor parts are filled only while host.monitorRunning is set, so tests
// that look at them set it first.
class RecordStoreTest : public RecordTest {
protected:
    // An accepted record-batch reply holding `records`, with its count byte (default: their number).
    static Reply batchReply(const std::vector<AttRecord>& records, int countByte = -1) {
        // The data starts with one count byte and the records follow directly. A countByte of 0 or
        // more replaces the true number, so a test can declare more records than it sends.
        QByteArray data(1, char(countByte >= 0 ? countByte : int(records.size())));
        for (const AttRecord& r : records)
            data += AttRecordBytes(r);
        const QByteArray frame = ReplyFrame(1, Cmd::ReadRecords + 0x80, 0, data);
        Reply reply;
        // The copy does not check sizes, so the frame must fit into the reply's fixed buffer. The
        // largest batch built in these tests has 42 records.
        std::copy(frame.begin(), frame.end(), reply.buf.begin());
        return reply;
    }
    // The state comes before the mode here, but AttRecord takes them the other way round. A call
    // ending in 1, 9, 42 means state 1, mode 9 and work code 42.
    static AttRecord rec(uint64_t user, const char* moment, uint8_t state = 0, uint8_t mode = 1,
                         uint32_t work = 0) {
        return AttRecord{user, termsim::NewFormatTime(moment), mode, state, work};
    }
    // The function returns void because the ASSERT macros need that. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void addEmployee(const QString& id, const QString& name, const QString& dept, const QString& duty,
                     const QByteArray& picture) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Dept (DeptName) VALUES (?)");
        q.addBindValue(dept);
        ASSERT_TRUE(q.exec());
        // The id is read before the query is prepared again, because it belongs to the insert just
        // made. It links the employee to the new department.
        const qint64 deptId = q.lastInsertId().toLongLong();
        q.prepare("INSERT INTO Userinfo (Userid, Name, Deptid, Duty, Picture) VALUES (?, ?, ?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(deptId);
        q.addBindValue(duty);
        q.addBindValue(picture);
        ASSERT_TRUE(q.exec());
    }
};

} // namespace

TEST_F(RecordStoreTest, EveryRecordBecomesAPunchRow) {
    // A batch with a count of 0 is accepted and stores nothing.
    EXPECT_EQ(SaveRecords(host, batchReply({}), 0).records, 0);
    EXPECT_TRUE(punches().isEmpty());

    const SaveResult r = SaveRecords(
        host,
        batchReply({rec(7, "2014-01-02 08:00:00", 0, 1, 0),
                    rec(1099511627775ull, "2014-01-02 17:30:01", 1, 8, 0xABCDEF),
                    rec(12, "2014-01-03 00:00:00", 5, 4, 3), rec(13, "2014-01-03 00:00:00", 16, 4, 0)}),
        4);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.records, 4);
    EXPECT_EQ(r.inserted, 4);
    EXPECT_EQ(punches(), QStringList({"7|2014-01-02 08:00:00|I|1|0|1",
                                      "1099511627775|2014-01-02 17:30:01|O|1|11259375|8",
                                      "12|2014-01-03 00:00:00|5|1|3|4", "13|2014-01-03 00:00:00|16|1|0|4"}));

    // With the format switched to 0 the time is a plain count of seconds from the start of 2000.
    // 4748 days lead to 2012-12-31, since 2013 begins after 4749 days (13 years with four leap
    // days), and 8 * 3600 adds the hour.
    MachineInfo.NewTimeFormat = 0;
    SaveRecords(host, batchReply({AttRecord{8, 4748 * 86400 + 8 * 3600, 1, 0, 0}}), 1);
    EXPECT_EQ(punches().last(), QString("8|2012-12-31 08:00:00|I|1|0|1"));
}

TEST_F(RecordStoreTest, ADuplicateIsStoredOnceAndShownOnce) {
    host.monitorRunning = true;
    // Two users at the same moment are two punches. Only sending the same reply again makes
    // duplicates.
    const Reply reply = batchReply({rec(7, "2014-01-02 08:00:00"), rec(8, "2014-01-02 08:00:00")});
    EXPECT_EQ(SaveRecords(host, reply, 2).inserted, 2);
    // The repeat succeeds and still reports two records held, but none inserted. The monitor's
    // rows, counters and popups must stay as the first call left them.
    const SaveResult again = SaveRecords(host, reply, 2);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.records, 2);
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(punches().size(), 2);
    EXPECT_EQ(host.MemRecord.rows.size(), 2u);
    EXPECT_EQ(host.countIn, 2);
    EXPECT_EQ(host.popups.size(), 2u);
}

TEST_F(RecordStoreTest, TheTerminalsRecStatusOverridesTheState) {
    struct Case {
        int recStatus;
        const char* checkType;
        int in, out, other;
    };
    const Case cases[] = {{0, "5", 0, 0, 1}, {1, "I", 1, 0, 0}, {2, "O", 0, 1, 0}, {3, "5", 0, 0, 1}};
    host.monitorRunning = true;
    int user = 100;
    for (const Case& c : cases) {
        ASSERT_TRUE(exec("DELETE FROM FingerClient"));
        // Another terminal's setting must not apply.
        ASSERT_TRUE(
            exec(QString("INSERT INTO FingerClient (Clientid, ClientNumber, RecStatus) VALUES (2, '2', 1), "
                         "(1, '1', %1)")
                     .arg(c.recStatus)));
        host.countIn = host.countOut = host.countOther = 0;
        // A new user for each case, as the same user at the same moment would be a duplicate and
        // would not be stored or counted.
        ++user;
        SaveRecords(host, batchReply({rec(user, "2014-01-02 08:00:00", 5)}), 1);
        EXPECT_EQ(punches().last(), QString("%1|2014-01-02 08:00:00|%2|1|0|1").arg(user).arg(c.checkType))
            << c.recStatus;
        EXPECT_EQ(host.countIn, c.in) << c.recStatus;
        EXPECT_EQ(host.countOut, c.out) << c.recStatus;
        EXPECT_EQ(host.countOther, c.other) << c.recStatus;
        EXPECT_EQ(host.MemRecord.rows.back().UStatusChar, QString(c.checkType)) << c.recStatus;
    }
}

TEST_F(RecordStoreTest, MonitorShowsEachNewPunch) {
    host.monitorRunning = true;
    Settings.EnableTTS = true;
    // The terminal's two numbers differ so that they cannot be confused: ClientNumber 3 must
    // appear as Sensorid and DeviceId 1 as SensorNumber.
    MachineInfo.Name = "Gate";
    MachineInfo.ClientNumber = 3;
    MachineInfo.DeviceId = 1;
    addEmployee("7", "张三", "生产部", "组长", QByteArray("BMphoto"));
    {
        // This picture stands in for employees without one of their own; here that is user 99, who
        // is not in the employee table.
        QFile noPhoto(folder.file("NoPhoto.bmp"));
        ASSERT_TRUE(noPhoto.open(QIODevice::WriteOnly));
        noPhoto.write("BMnophoto");
    }
    SaveRecords(
        host, batchReply({rec(7, "2014-01-02 08:00:00", 1, 9, 42), rec(99, "2014-01-02 08:01:00", 0, 3)}), 9);

    ASSERT_EQ(host.MemRecord.rows.size(), 2u);
    // This and the next reference point into the vector, so they may be used only until the next
    // batch adds rows, which can move the elements.
    const MemRecordRow& known = host.MemRecord.rows[0];
    EXPECT_EQ(known.Lsh, 1);
    EXPECT_EQ(known.Ucode, "7");
    EXPECT_EQ(known.Uname, "张三");
    EXPECT_EQ(known.Udept, "生产部");
    EXPECT_EQ(known.Uduty, "组长");
    EXPECT_EQ(known.Udate, "2014-01-02 08:00:00");
    EXPECT_EQ(known.UStatusChar, "O");
    EXPECT_EQ(known.UStatusText, "1");
    EXPECT_EQ(known.UAttFlag, 9);
    EXPECT_EQ(known.UAttFlagName, "卡+指纹1");
    EXPECT_EQ(known.UWorktype, 42);
    EXPECT_EQ(known.Sensorid, "3");
    EXPECT_EQ(known.SensorNumber, "1");
    EXPECT_EQ(known.SensorName, "Gate");
    const MemRecordRow& unknown = host.MemRecord.rows[1];
    EXPECT_EQ(unknown.Uname, "");
    EXPECT_EQ(unknown.Udept, "");
    EXPECT_EQ(unknown.UAttFlagName, "");

    EXPECT_EQ(host.countIn, 1);
    EXPECT_EQ(host.countOut, 1);
    ASSERT_EQ(host.popups.size(), 2u);
    EXPECT_EQ(host.popups[0].Text, "编号：7\r\n姓名：张三\r\n部门：生产部\r\n职务：组长");
    EXPECT_EQ(host.popups[0].Title, "");
    EXPECT_EQ(host.popups[0].Width, 250);
    EXPECT_EQ(host.popups[0].Height, 150);
    EXPECT_EQ(host.popups[0].Picture, QByteArray("BMphoto"));
    EXPECT_EQ(host.popups[1].Picture, QByteArray("BMnophoto"));
    // The text is department, blank, name. The second punch belongs to an unknown user, so both
    // parts are empty and its single blank has replaced the text of the first.
    EXPECT_EQ(host.voiceText, " ");
    // No picture file is left in the program folder.
    EXPECT_FALSE(QFile::exists(folder.file("TempPic.bmp")));

    // A batch of 10 or more still gets rows and counts, but neither popup nor speech.
    host.voiceText.clear();
    // Ten different minutes, from 08:00 to 08:09, make ten separate punches of one employee.
    std::vector<AttRecord> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(rec(7, QString("2014-01-03 08:0%1:00").arg(i).toLatin1().constData()));
    SaveRecords(host, batchReply(ten), 10);
    // Two rows from before and ten new ones. The incoming count likewise goes from 1 to 11.
    EXPECT_EQ(host.MemRecord.rows.size(), 12u);
    EXPECT_EQ(host.countIn, 11);
    EXPECT_EQ(host.popups.size(), 2u);
    EXPECT_EQ(host.voiceText, "");

    // With the monitor off nothing but the rows.
    host.monitorRunning = false;
    SaveRecords(host, batchReply({rec(7, "2014-01-04 08:00:00")}), 1);
    EXPECT_EQ(host.MemRecord.rows.size(), 12u);
    // Two, ten and one punches: the last is stored although the monitor is off.
    EXPECT_EQ(punches().size(), 13);
}

TEST_F(RecordStoreTest, SpeechNamesTheDepartmentAndEmployee) {
    host.monitorRunning = true;
    Settings.EnableTTS = true;
    addEmployee("7", "张三", "生产部", "组长", {});
    SaveRecords(host, batchReply({rec(7, "2014-01-02 08:00:00")}), 1);
    EXPECT_EQ(host.voiceText, "生产部 张三");
    // Without the NoPhoto file the popup keeps its picture.
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_TRUE(host.popups[0].Picture.isEmpty());
    Settings.EnableTTS = false;
    host.voiceText.clear();
    // The time is an hour later so that the punch is new. A repeated punch would not be announced
    // anyway and would prove nothing about the setting.
    SaveRecords(host, batchReply({rec(7, "2014-01-02 09:00:00")}), 1);
    EXPECT_EQ(host.voiceText, "");
}

TEST_F(RecordStoreTest, TheCountByteNeverReachesPastTheData) {
    std::vector<AttRecord> three;
    for (int i = 0; i < 3; ++i)
        three.push_back(rec(1 + i, "2014-01-02 08:00:00"));
    // The count byte says 30, but the data ends after three records, and the data decides.
    SaveResult r = SaveRecords(host, batchReply(three, 30), 30);
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(punches().size(), 3);

    // The largest reply holds 42 whole records, whatever its count byte says.
    std::vector<AttRecord> many;
    for (int i = 0; i < 42; ++i)
        many.push_back(rec(100 + i, "2014-01-02 08:00:00"));
    Reply big = batchReply(many, 255);
    r = SaveRecords(host, big, 25);
    EXPECT_EQ(r.records, 42);
    EXPECT_EQ(punches().size(), 45);

    // A header that declares more than the buffer holds is bounded by the buffer.
    big.buf[7] = 0xFF;
    // These two header bytes hold the declared data length, which becomes 65535, far beyond the
    // buffer. Only what the buffer really holds may be counted, so the answer stays 42.
    big.buf[8] = 0xFF;
    EXPECT_EQ(RecordsHeld(big), 42);
}

TEST_F(RecordStoreTest, AnyOtherDatabaseErrorStoresNothingOfTheBatch) {
    host.monitorRunning = true;
    // Only user 3, the last of the batch, is refused. The first two inserts have gone through by
    // then, so an empty table proves that they were rolled back.
    ASSERT_TRUE(RefuseWrites(db(), "refuse", "INSERT", "Checkinout", "NEW.Userid = '3'", "disk says no"));
    const SaveResult r = SaveRecords(host,
                                     batchReply({rec(1, "2014-01-02 08:00:00"), rec(2, "2014-01-02 08:00:00"),
                                                 rec(3, "2014-01-02 08:00:00")}),
                                     3);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("disk says no")) << r.error.toStdString();
    EXPECT_TRUE(punches().isEmpty());
    // Nothing of a failed batch reaches the monitor either, not even the punches before the
    // refused one.
    EXPECT_TRUE(host.MemRecord.rows.empty());
    EXPECT_EQ(host.countIn, 0);

    // The connection is usable afterwards: no transaction was left open.
    ASSERT_TRUE(AllowWrites(db(), "refuse", "Checkinout"));
    EXPECT_TRUE(SaveRecords(host, batchReply({rec(3, "2014-01-02 08:00:00")}), 1).ok);
    EXPECT_EQ(punches().size(), 1);
}

// Two copies of the terminal program downloading at once into one database, each through its own
// connection: every punch is stored once, and between them they count each as new exactly once.
TEST_F(RecordStoreTest, TwoProgramsStoringTheSamePunchesStoreEachOnce) {
    // 3000 punches in batches of 250 make 12 batches for each program. The total must stay a
    // multiple of the batch size, or the rest would never be stored.
    constexpr int kPunches = 3000;
    constexpr int kBatch = 250;
    std::vector<Punch> all(kPunches);
    for (int i = 0; i < kPunches; ++i) {
        all[size_t(i)].Userid = QString::number(i % 97);
        // The punches lie one second apart, so no two are equal even where users repeat after 97.
        // The last, i = 2999, falls at 08:49:59 on the first day.
        all[size_t(i)].CheckTime = QStringLiteral("2014-01-%1 08:%2:%3")
                                       .arg(1 + i / 3600, 2, 10, QLatin1Char('0'))
                                       .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                       .arg(i % 60, 2, 10, QLatin1Char('0'));
        all[size_t(i)].CheckType = QStringLiteral("I");
        all[size_t(i)].Sensorid = QStringLiteral("1");
    }
    // The threads get the name and not the handle, because a Qt database connection may be used
    // only in the thread that created it.
    const QString source = db().connectionName();
    std::atomic<int> added{0};
    const auto program = [&](bool backwards) {
        QString error;
        const tallydb::ConnectionCopy copy(source, &error);
        ASSERT_TRUE(copy.isOpen()) << error.toStdString();
        // Declared after the copy, so it is released before the copy that owns the connection.
        QSqlDatabase own = copy.database();
        for (int b = 0; b < kPunches / kBatch; ++b) {
            // One program goes from the first batch up and the other from the last one down: at b
            // = 0 they start at 0 and 2750. Each batch is therefore offered twice, and the two
            // programs meet on the way.
            const int at = (backwards ? kPunches / kBatch - 1 - b : b) * kBatch;
            const std::vector<Punch> batch(all.begin() + at, all.begin() + at + kBatch);
            std::vector<bool> inserted;
            ASSERT_TRUE(StorePunchesRetrying(own, batch, inserted, &error)) << error.toStdString();
            // There is one flag for each punch, true only where this program's insert added the
            // row. Both threads add to the sum, hence the atomic.
            added += int(std::count(inserted.begin(), inserted.end(), true));
        }
    };
    std::thread first(program, false);
    std::thread second(program, true);
    first.join();
    second.join();
    // A punch that both programs counted as new would push the sum above 3000, and one that
    // neither counted would leave it below. The row count alone could not show this.
    EXPECT_EQ(added, kPunches);
    EXPECT_EQ(ColumnValues(db(), "SELECT count(*) FROM Checkinout"), QStringList{QString::number(kPunches)});
}
