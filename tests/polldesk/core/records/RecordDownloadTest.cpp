// Tests record downloads: batches, marks, cut links and a locked database.
#include "records/RecordDownload.h"

#include "Database.h"
#include "OwnPgServer.h"
#include "Schema.h"
#include "SerialPort.h"
#include "app/Globals.h"
#include "link/Link.h"
#include "link/LinkTestSupport.h"
#include "records/AttRecord.h"
#include "records/RecordStore.h"
#include "records/RecordTestSupport.h"
#include "terminal/MachineInfo.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <thread>

using namespace polldesk;
using namespace tallydb;

namespace {

class RecordDownloadTest : public RecordTest {
protected:
    // Every punch the terminal counts as read is stored, and none is stored twice; the stored ones.
    QStringList expectReadPunchesStoredOnce();
    // Once every late reply has come (`settleMs`), the next download over the link opened again
    // brings the rest: all `total` punches stored and read, in the terminal's order.
    template <typename Link> void expectTheNextDownloadBringsTheRest(Link& link, int total, int settleMs);
};

QString line(const QString& text) {
    return "[2014-01-02 03:04:05]1[Gate]" + text;
}
QString doneLine(int n) {
    return line(QString("读取考勤记录完成，记录总数：%1 ，读取成功：%1 ").arg(n));
}
const QString kReadFailed = line("读取考勤记录失败");
const QString kCleared = line("清除考勤记录成功");

QByteArray markRead(int n) {
    return QByteArray::fromHex(QByteArray::number(0x02000000 | n, 16).rightJustified(8, '0'));
}
const QByteArray kErase = QByteArray::fromHex("00000000");

termsim::BatchFault damaged(int n) {
    return termsim::BatchFault{.damaged = n};
}
termsim::BatchFault shortBy(int n) {
    return termsim::BatchFault{.shortReplies = n};
}

struct Case {
    const char* name;
    int records = 0;
    int readBefore = 0;
    bool all = false;
    bool monitor = false;
    bool autoDel = false;
    int faultBatch = -1;
    termsim::BatchFault fault{};
    int arriveAtBatch = -1; // a punch arrives while this batch is served
    int stopAfter = -1;     // the Stop button after this many records
    // What the download leaves.
    bool result = true;
    std::vector<QByteArray> batches = {};
    std::vector<QByteArray> marks = {};
    QStringList memo = {};
    int rows = 0;
    int counterReads = 1;
    int termRecords = 0;
    int termRead = 0;
};

// A download that reads every record it asks for: the new records are marked read, the memo (unless
// the monitor hides it) reports the records read, all of them are stored, and the terminal ends with
// every record read.
Case completed(Case c) {
    const int fresh = c.records - c.readBefore;
    const int read = c.all ? c.records : fresh;
    if (fresh > 0) c.marks = {markRead(fresh)};
    if (!c.monitor) c.memo = {doneLine(read)};
    c.rows = read;
    c.termRecords = c.records;
    c.termRead = c.records;
    return c;
}

} // namespace

TEST_F(RecordDownloadTest, BatchesFlagsMarksAndLines) {
    const Case cases[] = {
        completed({.name = "60 new", .records = 60, .batches = {batch(2, 25), batch(0, 25), batch(0, 10)}}),
        completed({.name = "25 new", .records = 25, .batches = {batch(2, 25)}}),
        completed({.name = "26 new", .records = 26, .batches = {batch(2, 25), batch(0, 1)}}),
        completed({.name = "only the new ones", .records = 40, .readBefore = 30, .batches = {batch(2, 10)}}),
        completed({.name = "all 60, 40 new",
                   .records = 60,
                   .readBefore = 20,
                   .all = true,
                   .batches = {batch(1, 25), batch(0, 25), batch(0, 10)}}),
        completed({.name = "all, none new",
                   .records = 30,
                   .readBefore = 30,
                   .all = true,
                   .batches = {batch(1, 25), batch(0, 5)}}),
        completed({.name = "damaged once",
                   .records = 30,
                   .faultBatch = 1,
                   .fault = damaged(1),
                   .batches = {batch(2, 25), batch(0, 5), batch(0x10, 5)}}),
        {.name = "damaged four times",
         .records = 30,
         .faultBatch = 0,
         .fault = damaged(4),
         .result = false,
         .batches = {batch(2, 25), batch(0x10, 25), batch(0x10, 25), batch(0x10, 25)},
         .memo = {kReadFailed},
         .termRecords = 30},
        {.name = "no reply",
         .records = 30,
         .faultBatch = 1,
         .fault = {.noReply = true},
         .result = false,
         .batches = {batch(2, 25), batch(0, 5)},
         .memo = {kReadFailed},
         .rows = 25,
         .termRecords = 30},
        completed({.name = "short once",
                   .records = 30,
                   .faultBatch = 0,
                   .fault = shortBy(1),
                   .batches = {batch(2, 25), batch(0x10, 25), batch(0, 5)}}),
        {.name = "short four times",
         .records = 30,
         .faultBatch = 1,
         .fault = shortBy(4),
         .result = false,
         .batches = {batch(2, 25), batch(0, 5), batch(0x10, 5), batch(0x10, 5), batch(0x10, 5)},
         .memo = {kReadFailed},
         .rows = 25,
         .termRecords = 30},
        completed({.name = "count byte overstated",
                   .records = 30,
                   .faultBatch = 0,
                   .fault = {.overstatedCount = true},
                   .batches = {batch(2, 25), batch(0x10, 25), batch(0, 5)}}),
        completed({.name = "over-full once",
                   .records = 30,
                   .faultBatch = 0,
                   .fault = {.overfull = true},
                   .batches = {batch(2, 25), batch(0x10, 25), batch(0, 5)}}),
        completed({.name = "monitor on",
                   .records = 30,
                   .monitor = true,
                   .autoDel = true,
                   .batches = {batch(2, 25), batch(0, 5)}}),
        {.name = "monitor on, failure",
         .records = 30,
         .monitor = true,
         .faultBatch = 0,
         .fault = damaged(4),
         .result = false,
         .batches = {batch(2, 25), batch(0x10, 25), batch(0x10, 25), batch(0x10, 25)},
         .termRecords = 30},
        {.name = "monitor on, all, failure",
         .records = 30,
         .all = true,
         .monitor = true,
         .faultBatch = 0,
         .fault = damaged(4),
         .result = false,
         .batches = {batch(1, 25), batch(0x10, 25), batch(0x10, 25), batch(0x10, 25)},
         .memo = {kReadFailed},
         .termRecords = 30},
        {.name = "auto delete",
         .records = 30,
         .autoDel = true,
         .batches = {batch(2, 25), batch(0, 5)},
         .marks = {kErase},
         .memo = {doneLine(30), kCleared},
         .rows = 30,
         .counterReads = 2},
        {.name = "auto delete, a punch arrives",
         .records = 30,
         .autoDel = true,
         .arriveAtBatch = 1,
         .batches = {batch(2, 25), batch(0, 5)},
         .marks = {markRead(30)},
         .memo = {doneLine(30)},
         .rows = 30,
         .counterReads = 2,
         .termRecords = 31,
         .termRead = 30},
        {.name = "all, auto delete",
         .records = 30,
         .readBefore = 10,
         .all = true,
         .autoDel = true,
         .batches = {batch(1, 25), batch(0, 5)},
         .marks = {kErase},
         .memo = {doneLine(30), kCleared},
         .rows = 30,
         .counterReads = 2},
        {.name = "all, auto delete, a punch arrives, none new",
         .records = 30,
         .readBefore = 30,
         .all = true,
         .autoDel = true,
         .arriveAtBatch = 0,
         .batches = {batch(1, 25), batch(0, 5)},
         .memo = {doneLine(30)},
         .rows = 30,
         .counterReads = 2,
         .termRecords = 31,
         .termRead = 30},
        {.name = "none new",
         .records = 10,
         .readBefore = 10,
         .memo = {line("没有新记录")},
         .termRecords = 10,
         .termRead = 10},
        {.name = "none new, monitor on",
         .records = 10,
         .readBefore = 10,
         .monitor = true,
         .termRecords = 10,
         .termRead = 10},
        {.name = "none at all", .all = true, .memo = {line("没有记录")}},
        {.name = "stopped",
         .records = 30,
         .stopAfter = 25,
         .result = false,
         .batches = {batch(2, 25)},
         .rows = 25,
         .termRecords = 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec("DELETE FROM Checkinout"));
        terminal.clearFaults();
        sim.clear();
        {
            std::lock_guard g(terminal.mutex());
            sim.onBatch = nullptr;
        }
        host.infoLines.clear();
        host.monitorRunning = c.monitor;
        Settings.AutoDelRec = c.autoDel;
        BusyFlag = 1;
        host.onProgress = [&](int position) {
            if (c.stopAfter >= 0 && position >= c.stopAfter) BusyFlag = 0;
        };
        sim.add(makeRecords(c.records));
        sim.setReadCount(c.readBefore);
        if (c.faultBatch >= 0) sim.setBatchFault(c.faultBatch, c.fault);
        if (c.arriveAtBatch >= 0) {
            std::lock_guard g(terminal.mutex());
            sim.onBatch = [&](termsim::SimRecords& s, int b) {
                if (b == c.arriveAtBatch) s.add(makeRecords(1, 5000).front());
            };
        }
        const size_t before = terminal.received().size();

        EXPECT_EQ(c.all ? DownloadAllRecords(host, kCaption, 1) : DownloadNewRecords(host, kCaption, 1),
                  c.result);

        std::vector<QByteArray> batches, marks;
        int counterReads = 0;
        const auto received = terminal.received();
        for (size_t i = before; i < received.size(); ++i) {
            if (received[i].code == Cmd::ReadRecords) batches.push_back(received[i].data);
            if (received[i].code == Cmd::ClearRecordFlags) marks.push_back(received[i].data);
            counterReads += received[i].code == Cmd::GetRecordCount;
        }
        EXPECT_EQ(batches, c.batches);
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(host.infoLines, c.memo);
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), c.rows);
        EXPECT_EQ(counterReads, c.counterReads);
        EXPECT_EQ(int(sim.records().size()), c.termRecords);
        EXPECT_EQ(sim.readCount(), c.termRead);
        if (c.result && c.rows > 0) {
            EXPECT_EQ(host.progressPosition, c.all ? c.records : c.records - c.readBefore);
        }
    }
}

// The link drops right after batch k: what arrived stays stored, nothing is marked, and the next
// download stores the rest without doubling a punch.
TEST_F(RecordDownloadTest, LinkCutAfterABatchMarksNothing) {
    for (const int k : {0, 1}) {
        SCOPED_TRACE(k);
        sim.clear();
        ASSERT_TRUE(exec("DELETE FROM Checkinout"));
        sim.add(makeRecords(60));
        sim.setBatchFault(k, {.cutAfter = true});
        EXPECT_FALSE(DownloadNewRecords(host, kCaption, 1));
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25 * (k + 1));
        EXPECT_EQ(sim.readCount(), 0);
        EXPECT_EQ(host.infoLines.last(), kReadFailed);

        CloseDevice(host);
        ASSERT_TRUE(OpenDevice(host));
        EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
        EXPECT_EQ(count("SELECT count(DISTINCT Userid || CheckTime) FROM Checkinout"), 60);
        EXPECT_EQ(sim.readCount(), 60);
        EXPECT_EQ(sim.newCount(), 0);
    }
}

// Another program holds the database's write lock (an import in one long transaction) from
// before the download: a lock that ends within the retry time only delays the commit; one that
// outlasts it ends the download with a line, the terminal neither marked nor erased.
TEST_F(RecordDownloadTest, LockedDatabaseDelaysTheCommitOrEndsTheDownloadUnmarked) {
    SKIP_ON_SERVER("a file locked by the other program");
    Settings.AutoDelRec = true;
    SetCommitPolicy({.lockWaitMs = 50, .lockedRetryMs = 1500});
    const QString path = folder.file("Tallydb.db");
    // The other program, on a thread of its own: holds the lock for `ms`.
    const auto holdLock = [path](int ms, std::atomic<bool>& held) {
        return std::thread([path, ms, &held] {
            {
                QString error;
                ASSERT_TRUE(tallydb::OpenSqlite("other-program", path, &error));
                QSqlQuery lock(QSqlDatabase::database("other-program"));
                ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
                held = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                lock.exec("ROLLBACK");
            }
            tallydb::CloseDbConnection("other-program");
        });
    };
    for (const bool outlasts : {false, true}) {
        SCOPED_TRACE(outlasts ? "lock outlasts the retries" : "lock ends in time");
        ASSERT_TRUE(exec("DELETE FROM Checkinout"));
        sim.clear();
        sim.add(makeRecords(60));
        host.infoLines.clear();
        const size_t marksBefore = requests(Cmd::ClearRecordFlags).size();
        std::atomic<bool> held{false};
        std::thread other = holdLock(outlasts ? 2500 : 600, held);
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(DownloadNewRecords(host, kCaption, 1), !outlasts);
        other.join();
        if (!outlasts) {
            EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
            EXPECT_TRUE(sim.records().empty()); // erased once stored
            continue;
        }
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 0);
        EXPECT_EQ(requests(Cmd::ClearRecordFlags).size(), marksBefore);
        EXPECT_EQ(sim.readCount(), 0);
        EXPECT_EQ(int(sim.records().size()), 60);
        ASSERT_EQ(host.infoLines.size(), 1);
        EXPECT_TRUE(host.infoLines[0].startsWith(line("保存考勤记录失败：")))
            << host.infoLines[0].toStdString();
        EXPECT_TRUE(host.infoLines[0].contains("locked")) << host.infoLines[0].toStdString();

        // Once the lock is gone the same punches come again and are stored once.
        EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
        EXPECT_EQ(requests(Cmd::ClearRecordFlags).back(), kErase);
    }
}

TEST_F(RecordDownloadTest, ReadNewRecordBatchMarksWhatItStored) {
    sim.add(makeRecords(40));
    EXPECT_TRUE(ReadNewRecordBatch(host, kCaption, 1));
    EXPECT_EQ(requests(Cmd::ReadRecords), std::vector<QByteArray>({batch(2, 25)}));
    EXPECT_EQ(requests(Cmd::ClearRecordFlags), std::vector<QByteArray>({markRead(25)}));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25);
    EXPECT_EQ(sim.readCount(), 25);

    // A reply that holds fewer records than its count byte names marks only those it held.
    sim.setBatchFault(0, {.overstatedCount = true});
    EXPECT_TRUE(ReadNewRecordBatch(host, kCaption, 1));
    EXPECT_EQ(requests(Cmd::ClearRecordFlags).back(), markRead(14));
    EXPECT_EQ(sim.readCount(), 39);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 39);

    // A batch reply without records marks nothing (mode 1 would mark them all).
    terminal.setHandler(Cmd::ReadRecords, [](termsim::Terminal&, const termsim::Request&) {
        return termsim::Response::ok(QByteArray(1, '\0'));
    });
    EXPECT_FALSE(ReadNewRecordBatch(host, kCaption, 1));
    EXPECT_EQ(requests(Cmd::ClearRecordFlags).size(), 2u);
    EXPECT_EQ(sim.readCount(), 39);
    EXPECT_EQ(host.infoLines, QStringList({kReadFailed}));

    sim.setReadCount(40);
    host.infoLines.clear();
    EXPECT_TRUE(ReadNewRecordBatch(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({line("没有新记录")}));
}

TEST_F(RecordDownloadTest, MarkRequestEncodings) {
    const std::pair<int, const char*> cases[] = {
        {0, "01000000"}, {1, "02000001"}, {70000, "02011170"}, {0xFFFFFF, "02FFFFFF"}};
    for (const auto& [n, hex] : cases) {
        EXPECT_TRUE(ClearNewRecordFlag(host, kCaption, n, 1)) << n;
        EXPECT_EQ(requests(Cmd::ClearRecordFlags).back(), QByteArray::fromHex(hex)) << n;
    }
    termsim::Fault refused;
    refused.status = 1;
    terminal.pushFault(refused);
    EXPECT_FALSE(ClearNewRecordFlag(host, kCaption, 5, 1));
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(RecordDownloadTest, ClearRecordsReports) {
    sim.add(makeRecords(3));
    EXPECT_TRUE(ClearRecords(host, kCaption, 1));
    EXPECT_TRUE(sim.records().empty());
    host.monitorRunning = true;
    EXPECT_TRUE(ClearRecords(host, kCaption, 1));
    termsim::Fault refused;
    refused.status = 1;
    terminal.pushFault(refused);
    EXPECT_FALSE(ClearRecords(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({kCleared, line("清除考勤记录失败")}));
    EXPECT_EQ(requests(Cmd::ClearRecordFlags), std::vector<QByteArray>(3, kErase));
}

TEST_F(RecordDownloadTest, RestoreRecordWritesNewFormatTimeAndUserId) {
    struct Case {
        uint64_t user;
        const char* time;
        const char* data; // empty: refused before sending
    };
    const Case cases[] = {
        {5, "2000-01-03 00:00:00", "0000000005 00015180 01 00 000000"},
        {4294967296ull, "2000-01-02 00:00:00", "0100000000 00000000 01 00 000000"},
        {1099511627775ull, "2136-02-08 06:28:15", "FFFFFFFFFF FFFFFFFF 01 00 000000"},
        {5, "2000-01-01 23:59:59", ""},
        {5, "2136-02-08 06:28:16", ""},
        {1099511627776ull, "2014-01-02 00:00:00", ""},
    };
    for (const Case& c : cases) {
        const size_t before = requests(Cmd::RestoreRecord).size();
        host.infoLines.clear();
        const bool sent = *c.data != '\0';
        EXPECT_EQ(RestoreRecord(host, c.user, c.time, 1), sent) << c.time;
        const auto reqs = requests(Cmd::RestoreRecord);
        if (sent) {
            ASSERT_EQ(reqs.size(), before + 1) << c.time;
            EXPECT_EQ(reqs.back(), QByteArray::fromHex(c.data)) << c.time;
            EXPECT_TRUE(host.infoLines.isEmpty());
        } else {
            EXPECT_EQ(reqs.size(), before) << c.time;
            EXPECT_EQ(host.infoLines, QStringList({"[2014-01-02 03:04:05]Gate考勤记录无法写入终端：" +
                                                   QString::number(c.user) + " " + c.time}));
        }
    }
    // An acknowledgement must carry no data.
    terminal.setHandler(Cmd::RestoreRecord, [](termsim::Terminal&, const termsim::Request&) {
        return termsim::Response::ok(QByteArray(1, '\0'));
    });
    EXPECT_FALSE(RestoreRecord(host, 5, "2014-01-02 00:00:00", 1));
}

TEST_F(RecordDownloadTest, RestoreRecordsToDeviceSendsEveryPunchInOrder) {
    EXPECT_TRUE(RestoreRecordsToDevice(host, 1));
    EXPECT_TRUE(requests(Cmd::RestoreRecord).empty());

    ASSERT_TRUE(exec("INSERT INTO Checkinout (Userid, CheckTime, Sensorid) VALUES "
                     "('9', '2014-01-02 10:00:00', '2'), ('3', '2014-01-02 08:00:00', '1'), "
                     "('4', '2014-01-02 09:00:00', '1')"));
    EXPECT_TRUE(RestoreRecordsToDevice(host, 1));
    std::vector<uint64_t> users;
    for (const auto& r : sim.restored)
        users.push_back(r.userId);
    EXPECT_EQ(users, std::vector<uint64_t>({9, 3, 4}));
    EXPECT_EQ(sim.restored[1].time, termsim::NewFormatTime("2014-01-02 08:00:00"));
    EXPECT_EQ(host.progressMaximum, 3);
    EXPECT_EQ(host.progressPosition, 3);

    // The first punch the terminal does not acknowledge ends the run.
    termsim::Fault refused;
    refused.status = 1;
    terminal.pushFault(termsim::Fault{}, Cmd::RestoreRecord);
    terminal.pushFault(refused, Cmd::RestoreRecord);
    EXPECT_FALSE(RestoreRecordsToDevice(host, 1));
    EXPECT_EQ(requests(Cmd::RestoreRecord).size(), 5u);

    // A user id that is no number cannot travel.
    ASSERT_TRUE(exec("DELETE FROM Checkinout"));
    ASSERT_TRUE(exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('A7', '2014-01-02 10:00:00')"));
    host.infoLines.clear();
    EXPECT_FALSE(RestoreRecordsToDevice(host, 1));
    EXPECT_EQ(host.infoLines,
              QStringList({"[2014-01-02 03:04:05]Gate考勤记录无法写入终端：A7 2014-01-02 10:00:00"}));
}

TEST_F(RecordDownloadTest, DownloadOverASerialLine) {
    CloseDevice(host);
    termsim::PtyLink pty{terminal};
    ASSERT_TRUE(pty.start());
    platform::serial::setComDevice(6, pty.devicePath());
    MachineInfo.LinkMode = LinkSerialPort;
    MachineInfo.Address = "6";
    Settings.DelayTime = 0;
    ASSERT_TRUE(OpenDevice(host));
    sim.add(makeRecords(60));
    sim.setBatchFault(1, damaged(1));
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
    EXPECT_EQ(sim.readCount(), 60);
    CloseDevice(host);
    platform::serial::clearComDevices();
}

// The download holds back the automatic checkpoints and writes the log through before it marks;
// afterwards the connection checkpoints as before.
TEST_F(RecordDownloadTest, CheckpointPolicyIsRestoredAndTheLogWrittenThrough) {
    SKIP_ON_SERVER("the write-ahead log of the file");
    ASSERT_TRUE(exec("PRAGMA wal_autocheckpoint=500"));
    sim.add(makeRecords(60));
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("PRAGMA wal_autocheckpoint"), 500);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("PRAGMA wal_checkpoint(PASSIVE)") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);                  // not blocked
    EXPECT_EQ(q.value(1).toInt(), q.value(2).toInt()); // every frame of the log is in the file
}

namespace {

// The links a download runs over, each with a terminal reached through it.
enum class Via { Tcp, Serial, Server };

// Opens the link of `via` to the test's terminal (TCP is open already).
class LinkSwitch {
public:
    LinkSwitch(Via via, CoreHost& host, termsim::Terminal& terminal)
        : via_(via), host_(host), pty_(terminal), calledIn_(host, terminal) {
        if (via == Via::Tcp) return;
        CloseDevice(host);
        if (via == Via::Serial) {
            EXPECT_TRUE(pty_.start());
            platform::serial::setComDevice(6, pty_.devicePath());
            MachineInfo.LinkMode = LinkSerialPort;
            MachineInfo.Address = "6";
            Settings.DelayTime = 0;
            Settings.COM_RespTimeout = 1;
            EXPECT_TRUE(OpenDevice(host));
        } else {
            EXPECT_TRUE(calledIn_.open());
        }
    }
    ~LinkSwitch() {
        if (via_ == Via::Tcp) return;
        CloseDevice(host_);
        platform::serial::clearComDevices();
    }
    // Closes and opens the link again, as the next operation does (a terminal whose connection the
    // PC closed calls in again first).
    void reopen() {
        if (via_ == Via::Server) {
            EXPECT_TRUE(calledIn_.reopen());
            return;
        }
        CloseDevice(host_);
        EXPECT_TRUE(OpenDevice(host_));
    }

private:
    Via via_;
    CoreHost& host_;
    termsim::PtyLink pty_;
    CalledInLink calledIn_;
};

// The punches the terminal counts as read, as "Userid|CheckTime".
QStringList readKeys(const termsim::SimRecords& sim) {
    QStringList keys;
    const auto records = sim.records();
    for (int i = 0; i < sim.readCount(); ++i)
        keys << QString::number(records[size_t(i)].userId) + '|' + NewFormatTimeText(records[size_t(i)].time);
    return keys;
}

} // namespace

QStringList RecordDownloadTest::expectReadPunchesStoredOnce() {
    const QStringList keys = punchKeys();
    const QSet<QString> stored(keys.begin(), keys.end());
    for (const QString& key : readKeys(sim))
        EXPECT_TRUE(stored.contains(key)) << key.toStdString() << " marked read, not stored";
    EXPECT_EQ(keys.size(), stored.size()) << "a punch stored twice";
    return keys;
}

template <typename Link>
void RecordDownloadTest::expectTheNextDownloadBringsTheRest(Link& link, int total, int settleMs) {
    QThread::msleep(settleMs);
    link.reopen();
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), total);
    EXPECT_EQ(sim.readCount(), total);
    EXPECT_EQ(readKeys(sim), punchKeys());
}

// A terminal answers a batch request with a busy frame and sends the reply only after the
// exchange gave up. On every link the download either ends complete or fails with nothing marked:
// no later request takes the late reply for its own, every punch marked read is stored, and the
// next download brings the rest without doubling a punch.
TEST_F(RecordDownloadTest, LateReplyAfterABusyFrameNeverShiftsTheBatches) {
    const std::pair<const char*, Via> links[] = {
        {"tcp", Via::Tcp}, {"serial", Via::Serial}, {"server", Via::Server}};
    for (const auto& [name, via] : links) {
        for (const int lateBatch : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << name << ", late batch " << lateBatch);
            ASSERT_TRUE(exec("DELETE FROM Checkinout"));
            sim.clear();
            sim.add(makeRecords(60));
            LinkSwitch link(via, host, terminal);
            {
                std::lock_guard g(terminal.mutex());
                sim.onBatch = [&, lateBatch](termsim::SimRecords&, int b) {
                    if (b != lateBatch) return;
                    termsim::Fault late;
                    late.busyFrames = 1;
                    late.busyPauseMs = 1400; // the time-outs are 1 s
                    terminal.pushFault(late, Cmd::ReadRecords);
                };
            }
            const bool done = DownloadNewRecords(host, kCaption, 1);
            {
                std::lock_guard g(terminal.mutex());
                sim.onBatch = nullptr;
            }
            expectReadPunchesStoredOnce();
            if (done) {
                EXPECT_EQ(sim.readCount(), 60);
            } else {
                EXPECT_EQ(sim.readCount(), 0);
                EXPECT_EQ(host.infoLines.last(), kReadFailed);
            }
            expectTheNextDownloadBringsTheRest(link, 60, 600); // the late reply arrives
        }
    }
}

// A batch is asked for again (its reply was damaged, or held a record fewer than asked), and the
// terminal answers each repeat with a busy frame and the reply only later (the time-outs are 1 s):
// the first before or after the exchange gives up, the next soon. Busy frames do not lengthen the
// wait on the server link, so there a repeat times out while its reply is still to come, and the
// reply to the next repeat comes while the next batch is asked for. On every link a late reply is
// never taken for the reply to a later request: the download ends complete or fails with nothing
// marked, every punch marked read is stored, none twice, and the next download brings the rest.
TEST_F(RecordDownloadTest, ALateReplyToARepeatedBatchIsNeverTakenForALaterOne) {
    const struct {
        const char* name;
        termsim::BatchFault fault;
        bool completesOnTheServerLink;
    } cases[] = {
        {"damaged, repeat answered before the time-out", {.damaged = 1, .lateAgainMs = {500, 300}}, true},
        {"damaged, repeat answered after the time-out", {.damaged = 1, .lateAgainMs = {1400, 300}}, true},
        {"short, repeat answered before the time-out", {.shortReplies = 1, .lateAgainMs = {500, 300}}, true},
        {"short, repeat answered after the time-out", {.shortReplies = 1, .lateAgainMs = {1400, 300}}, true},
        {"damaged, every repeat answered after the time-out",
         {.damaged = 1, .lateAgainMs = {1400, 1400, 1400}},
         false},
    };
    const std::pair<const char*, Via> links[] = {
        {"tcp", Via::Tcp}, {"serial", Via::Serial}, {"server", Via::Server}};
    for (const auto& [name, via] : links) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ", " << c.name);
            ASSERT_TRUE(exec("DELETE FROM Checkinout"));
            sim.clear();
            sim.add(makeRecords(75)); // three batches of 25: a shifted reply holds as many records as asked
            sim.setBatchFault(1, c.fault);
            LinkSwitch link(via, host, terminal);
            host.infoLines.clear();
            const bool done = DownloadNewRecords(host, kCaption, 1);
            const QStringList keys = expectReadPunchesStoredOnce();
            if (done) {
                EXPECT_EQ(sim.readCount(), 75);
                EXPECT_EQ(keys.size(), 75);
                EXPECT_EQ(host.infoLines, QStringList{doneLine(75)});
            } else {
                EXPECT_EQ(sim.readCount(), 0);
                EXPECT_EQ(host.infoLines.last(), kReadFailed);
            }
            // The server link asks again once the terminal answered all it owed.
            if (via == Via::Server) {
                EXPECT_EQ(done, c.completesOnTheServerLink);
            }

            expectTheNextDownloadBringsTheRest(link, 75, 1500); // every late reply arrives
        }
    }
}

// A batch's reply is damaged (or holds a record fewer than asked) and the terminal answers a repeat
// without a busy frame, only after the exchange gave up (the time-outs are 1 s): the repeat looks
// unanswered while its reply is still to come, and the next repeat has to be sent. The next request
// on any link waits for that late reply and lets it go: the download completes when it comes within
// the time-out; otherwise TCP goes on over a new connection, and the serial and server links fail
// with nothing marked. A late reply is never taken for a later
// request's (that shifts every later batch by one: a batch stored twice and the last one marked
// read unstored), every punch marked read is stored, none twice, and the next download brings the
// rest.
TEST_F(RecordDownloadTest, ARepeatAnsweredLateWithoutABusyFrameNeverShiftsTheBatches) {
    const struct {
        const char* name;
        termsim::BatchFault fault;
        bool completes;
        bool completesOnTcp;
    } cases[] = {
        {"damaged, repeat answered 0.4 s after the time-out",
         {.damaged = 1, .lateAgainMs = {1400, 300}, .withoutBusy = true},
         true,
         true},
        {"short, repeat answered 0.4 s after the time-out",
         {.shortReplies = 1, .lateAgainMs = {1400, 300}, .withoutBusy = true},
         true,
         true},
        {"damaged, every repeat answered after the time-out",
         {.damaged = 1, .lateAgainMs = {1400, 1400, 1400}, .withoutBusy = true},
         false,
         false},
        {"damaged, repeat answered only after two time-outs",
         {.damaged = 1, .lateAgainMs = {2600, 300}, .withoutBusy = true},
         false,
         true},
    };
    const std::pair<const char*, Via> links[] = {
        {"tcp", Via::Tcp}, {"serial", Via::Serial}, {"server", Via::Server}};
    for (const auto& [name, via] : links) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << name << ", " << c.name);
            ASSERT_TRUE(exec("DELETE FROM Checkinout"));
            sim.clear();
            sim.add(makeRecords(75)); // three batches of 25: a shifted reply holds as many records as asked
            sim.setBatchFault(1, c.fault);
            {
                // The terminal takes a moment for the next batch, so that its reply never arrives
                // in one read with the reply before it.
                std::lock_guard g(terminal.mutex());
                sim.onBatch = [&](termsim::SimRecords&, int b) {
                    termsim::Fault slow;
                    slow.delayMs = 100;
                    if (b == 2) terminal.pushFault(slow, Cmd::ReadRecords);
                };
            }
            LinkSwitch link(via, host, terminal);
            host.infoLines.clear();
            const bool done = DownloadNewRecords(host, kCaption, 1);
            {
                std::lock_guard g(terminal.mutex());
                sim.onBatch = nullptr;
            }
            const QStringList keys = expectReadPunchesStoredOnce();
            EXPECT_EQ(done, via == Via::Tcp ? c.completesOnTcp : c.completes);
            if (done) {
                EXPECT_EQ(sim.readCount(), 75);
                EXPECT_EQ(keys.size(), 75);
                EXPECT_EQ(host.infoLines, QStringList{doneLine(75)});
            } else {
                EXPECT_EQ(sim.readCount(), 0);
                EXPECT_EQ(host.infoLines.last(), kReadFailed);
            }

            expectTheNextDownloadBringsTheRest(link, 75, 1500); // every late reply arrives
        }
    }
}

// On the server link a batch's reply is damaged and its repeat answered with a busy frame and the
// reply only after the exchange gave up (the time-outs are 1 s, the late reply comes at 1.4 s); the
// next repeat is answered 0.5 s after a busy frame. The terminal registers unasked at one moment
// or another, and it answers in the order it was asked or answers a registration query before its
// late reply. Neither a registration nor an early answer is taken for a sign that the connection
// is back in step: every punch marked read is stored, the memo tells of all of them, and the next
// download finds nothing new.
TEST_F(RecordDownloadTest, UnaskedRegistrationsAndEarlyAnswersNeverShiftTheBatchesOnTheServerLink) {
    const struct {
        const char* name;
        int registerAtMs;
        bool answerMeanwhile;
    } cases[] = {
        {"in order", -1, false},
        {"in order, registration with the busy frame", 0, false},
        {"in order, registration between busy frame and late reply", 1200, false},
        {"in order, registration after the late reply", 1500, false},
        {"query answered first", -1, true},
        {"query answered first, registration with the busy frame", 0, true},
        {"query answered first, registration between busy frame and late reply", 1200, true},
        {"query answered first, registration after the late reply", 1500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec("DELETE FROM Checkinout"));
        sim.clear();
        sim.add(makeRecords(100));
        sim.setBatchFault(1, {.damaged = 1,
                              .lateAgainMs = {1400, 500},
                              .registerAtMs = c.registerAtMs,
                              .answerMeanwhile = c.answerMeanwhile});
        LinkSwitch link(Via::Server, host, terminal);
        host.infoLines.clear();
        EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
        const QStringList keys = punchKeys();
        const QSet<QString> stored(keys.begin(), keys.end());
        for (const QString& key : readKeys(sim))
            EXPECT_TRUE(stored.contains(key)) << key.toStdString() << " marked read, not stored";
        EXPECT_EQ(keys.size(), 100);
        EXPECT_EQ(sim.readCount(), 100);
        EXPECT_EQ(host.infoLines, QStringList{doneLine(100)});

        QThread::msleep(1300); // whatever was still to come has come
        link.reopen();
        host.infoLines.clear();
        EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
        EXPECT_EQ(host.infoLines, QStringList{line("没有新记录")});
    }
}

// A reply damaged on its way whose data holds 0xA5 at record byte 3 (users 42240 to 42495): the
// bytes behind it make a false frame head. On every link the batch is asked for again at once and
// stored on the first download, whatever that head holds: a length that waits for bytes that never
// come, or one beyond any frame with 0x00 where the reply code would be.
TEST_F(RecordDownloadTest, ADamagedReplyHoldingAStartByteIsAskedForAgainOnEveryLink) {
    const uint32_t eight = termsim::NewFormatTime("2014-01-02 08:00:00");
    const struct {
        const char* name;
        uint32_t time;
        uint8_t state;
    } heads[] = {
        // Code byte: the time's last byte; length: the state and the first work-code byte.
        {"a head announcing 267 bytes", eight, 1},
        {"a head announcing 779 bytes with code 0", eight & 0xFFFFFF00u, 3},
    };
    const std::pair<const char*, Via> links[] = {
        {"tcp", Via::Tcp}, {"serial", Via::Serial}, {"server", Via::Server}};
    for (const auto& [name, via] : links) {
        for (const auto& head : heads) {
            SCOPED_TRACE(testing::Message() << name << ", " << head.name);
            ASSERT_TRUE(exec("DELETE FROM Checkinout"));
            sim.clear();
            for (const uint64_t user : {42240u, 42495u})
                sim.add({.userId = user, .time = head.time, .state = head.state});
            sim.setBatchFault(0, damaged(1));
            const size_t before = requests(Cmd::ReadRecords).size();
            LinkSwitch link(via, host, terminal);
            host.infoLines.clear();
            EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
            const auto sent = requests(Cmd::ReadRecords);
            EXPECT_EQ(std::vector<QByteArray>(sent.begin() + long(before), sent.end()),
                      (std::vector<QByteArray>{batch(2, 2), batch(0x10, 2)}));
            const QString at = NewFormatTimeText(head.time);
            EXPECT_EQ(punchKeys(), QStringList({"42240|" + at, "42495|" + at}));
            EXPECT_EQ(sim.readCount(), 2);
            EXPECT_EQ(host.infoLines, QStringList{doneLine(2)});
        }
    }
}

// The mark or erase is the last step: one the terminal refuses, or answers with another reply,
// leaves the download a success: its punches are stored, and the terminal is not taken for
// offline. A refused mark is silent (the records come again and are skipped as duplicates); a
// refused erase has its line.
TEST_F(RecordDownloadTest, AnUnacknowledgedMarkOrEraseLeavesTheDownloadASuccess) {
    termsim::Fault refused;
    refused.status = 1;
    termsim::Fault otherReply;
    otherReply.replyCode = Cmd::ReadRecords + 0x80;
    const std::pair<const char*, termsim::Fault> faults[] = {{"status 1", refused},
                                                             {"a 0xC0 frame", otherReply}};
    for (const bool autoDel : {false, true}) {
        for (const auto& [name, fault] : faults) {
            SCOPED_TRACE(testing::Message() << name << (autoDel ? ", auto delete" : ""));
            Settings.AutoDelRec = autoDel;
            ASSERT_TRUE(exec("DELETE FROM Checkinout"));
            sim.clear();
            sim.add(makeRecords(30));
            host.infoLines.clear();
            terminal.pushFault(fault, Cmd::ClearRecordFlags);
            EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
            EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 30);
            if (!autoDel) {
                EXPECT_EQ(int(sim.records().size()), 30); // a mark erases nothing
            }
            QStringList memo{doneLine(30)};
            if (autoDel) memo << line("清除考勤记录失败");
            EXPECT_EQ(host.infoLines, memo);
        }
    }
}

namespace {
// A store whose second commit fails like a full disk; the sizes of the groups it was given.
std::vector<size_t> storeGroups;
bool secondStoreFails(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                      QSqlError* error) {
    storeGroups.push_back(punches.size());
    if (storeGroups.size() == 2) {
        inserted.assign(punches.size(), false);
        *error = QSqlError("database or disk is full", "", QSqlError::StatementError, "13");
        return false;
    }
    return StorePunches(db, punches, inserted, error);
}
} // namespace

// Commits span batches: one that fails stores nothing of what it held, the download ends with a
// line and marks nothing, and the next download brings the rest.
TEST_F(RecordDownloadTest, FailedCommitStoresNothingOfItAndMarksNothing) {
    SetCommitPolicy({.maxPending = 25});
    storeGroups.clear();
    SetPunchStore(&secondStoreFails);
    sim.add(makeRecords(100));
    EXPECT_FALSE(DownloadNewRecords(host, kCaption, 1));
    SetPunchStore(nullptr);
    ASSERT_EQ(storeGroups.size(), 2u);
    EXPECT_LT(storeGroups[0], 100u);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), int(storeGroups[0]));
    EXPECT_TRUE(requests(Cmd::ClearRecordFlags).empty());
    EXPECT_EQ(sim.readCount(), 0);
    EXPECT_EQ(host.infoLines, QStringList({line("保存考勤记录失败：database or disk is full")}));

    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 100);
    EXPECT_EQ(sim.readCount(), 100);
}

// A database server that restarts between two downloads ends the program's session; the second
// download opens it again and stores its punches. While the server is down a download says why.
TEST_F(RecordDownloadTest, TheDownloadAfterAServerRestartStoresItsPunches) {
    if (!ServerTests()) GTEST_SKIP() << "needs PostgreSQL (TALLY_TEST_PG)";
    OwnPgServer own;
    QString error;
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    ASSERT_TRUE(tallydb::OpenDbConnection(kConnection, own.Setting(), folder.path(), &error))
        << error.toStdString();
    QSqlDatabase d = db();
    ASSERT_TRUE(EnsureSchema(d, &error)) << error.toStdString();
    UpgradeSchema(d);
    ASSERT_TRUE(LoadStatusTable(d, &error)) << error.toStdString();

    sim.add(makeRecords(10));
    ASSERT_TRUE(DownloadNewRecords(host, kCaption, 1));
    ASSERT_TRUE(own.Restart(&error)) << error.toStdString();
    sim.add(makeRecords(10, 100));
    host.infoLines.clear();
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1)) << host.infoLines.join('\n').toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 20);

    ASSERT_TRUE(own.Stop(&error)) << error.toStdString();
    sim.add(makeRecords(5, 200));
    host.infoLines.clear();
    EXPECT_FALSE(DownloadNewRecords(host, kCaption, 1));
    ASSERT_EQ(host.infoLines.size(), 1);
    EXPECT_TRUE(host.infoLines[0].startsWith(line("保存考勤记录失败：")));
    EXPECT_GT(host.infoLines[0].size(), line("保存考勤记录失败：").size()) << host.infoLines[0].toStdString();
    EXPECT_EQ(sim.readCount(), 20); // nothing of it is marked read
    ASSERT_TRUE(own.Start(&error)) << error.toStdString();
    // A connection that could not be opened is tried again only after a pause of a few seconds.
    QThread::msleep(3100);
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1)) << host.infoLines.join('\n').toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25);
    tallydb::CloseDbConnection(kConnection);
}
