/*
 * Runs downloads, marking, clearing and restoring of records against a simulated terminal and
 * checks both ends: the rows in Checkinout, and the records, read count and received requests of
 * the terminal. A table of cases compares the request data byte for byte, so a change in batch
 * size, repeats or marking shows. Later tests break a download off with a cut link or a locked
 * database and run it again to prove that no punch is lost or doubled. The rule behind them is
 * that punches are stored before the terminal may mark or erase them.
 */
#include "RecordDownload.h"

#include "Database.h"
#include "Globals.h"
#include "Link.h"
#include "MachineInfo.h"
#include "RecordTestSupport.h"
#include "SerialPort.h"

#include <QSqlQuery>

using namespace polldesk;

namespace {

class RecordDownloadTest : public RecordTest {};

// The time stamp can be fixed because the program clock stands still. The lines of the restore
// functions have another form, without the number and the brackets, and are written out where they
// are checked.
QString line(const QString& text) {
    return "[2014-01-02 03:04:05]1[Gate]" + text;
}
// arg() fills both places of %1, so the total and the number read are the same.
QString doneLine(int n) {
    return line(QString("读取考勤记录完成，记录总数：%1 ，读取成功：%1 ").arg(n));
}
const QString kReadFailed = line("读取考勤记录失败");
const QString kCleared = line("清除考勤记录成功");

// Mode byte 2, then the count in three bytes, high byte first: 60 gives 0x0200003C, sent as 02 00
// 00 3C. A count above 0xFFFFFF would run into the mode byte.
QByteArray markRead(int n) {
    return QByteArray::fromHex(QByteArray::number(0x02000000 | n, 16).rightJustified(8, '0'));
}
// Mode byte 0 erases the records instead of marking them.
const QByteArray kErase = QByteArray::fromHex("00000000");

// How many replies in a row are spoilt decides the outcome, here and in shortBy: one is mended by
// a repeat, four use up all the tries a batch gets.
termsim::BatchFault damaged(int n) {
    return termsim::BatchFault{.damaged = n};
}
termsim::BatchFault shortBy(int n) {
    return termsim::BatchFault{.shortReplies = n};
}

// One download: the state before it, what disturbs it and all it must leave behind. The defaults
// describe an undisturbed download that finds nothing, so an entry names only what differs.
struct Case {
    const char* name;
    int records = 0;
    int readBefore = 0;
    bool all = false;
    bool monitor = false;
    bool autoDel = false;
    // Counted from 0, with -1 for no fault. A repeated request still belongs to its batch, so a
    // fault of several replies hits the repeats too.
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
    // The counters are read once at the start; auto delete reads them a second time before it
    // decides to erase.
    int counterReads = 1;
    int termRecords = 0;
    int termRead = 0;
};

// A download that reads every record it asks for: the new records are marked read, the memo (unless
// the monitor hides it) reports the records read, all of them are stored, and the terminal ends with
// every record read.
Case completed(Case c) {
    // For 60 records, 20 of them read before and all asked for, fresh is 40 and read is 60: 60
    // rows are stored and reported, but only 40 are marked.
    const int fresh = c.records - c.readBefore;
    const int read = c.all ? c.records : fresh;
    // With nothing new no mark request may go out, since a count of 0 is encoded as mode 1, which
    // marks all records.
    if (fresh > 0) c.marks = {markRead(fresh)};
    if (!c.monitor) c.memo = {doneLine(read)};
    c.rows = read;
    c.termRecords = c.records;
    c.termRead = c.records;
    return c;
}

} // namespace

// Auto delete erases only when the second look at the counters shows no new arrival: if a punch
// joins the 30 being read, the 30 are marked and 31 stay in the terminal. A running monitor sets
// auto delete aside; it also hides the memo lines of a download of new records, but not the
// failure of a full one. A stopped or failed download keeps the batches stored so far and marks
// nothing, so the same punches come again next time.
TEST_F(RecordDownloadTest, BatchesFlagsMarksAndLines) {
    // The first number of a batch request is 2 to start with the new records, 1 to start with all,
    // 0 to go on and 0x10 to have the last batch again; the second is how many are wanted, at most
    // 25. So 60 records are asked for as 25, 25 and 10. A spoilt reply is asked for again up to
    // three times, while a missing reply ends the download without a repeat.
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
            // The hook is shared with the running terminal server, so it is changed only under the
            // terminal's mutex. Clearing it keeps the late punch of one case out of the next.
            std::lock_guard g(terminal.mutex());
            sim.onBatch = nullptr;
        }
        host.infoLines.clear();
        host.monitorRunning = c.monitor;
        Settings.AutoDelRec = c.autoDel;
        // A case with stopAfter leaves the flag at 0, so it is set again before each download.
        BusyFlag = 1;
        host.onProgress = [&](int position) {
            // Clearing the flag stands for the Stop button. At 25 of 30 records the batch just
            // read stays stored and no second request goes out.
            if (c.stopAfter >= 0 && position >= c.stopAfter) BusyFlag = 0;
        };
        sim.add(makeRecords(c.records));
        sim.setReadCount(c.readBefore);
        if (c.faultBatch >= 0) sim.setBatchFault(c.faultBatch, c.fault);
        if (c.arriveAtBatch >= 0) {
            std::lock_guard g(terminal.mutex());
            // The punch comes in after the download has taken its first count, so the terminal
            // holds 31 records while the download knows of 30.
            sim.onBatch = [&](termsim::SimRecords& s, int b) {
                if (b == c.arriveAtBatch) s.add(makeRecords(1, 5000).front());
            };
        }
        // The terminal's list of requests grows over all cases; only those from this index on
        // belong to the current one.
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
        // Only a complete download with rows has a defined final position: 10 new of 40 end at 10,
        // a full download of 60 at 60.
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
        // 25 rows for k = 0 and 50 for k = 1: each batch is stored as it arrives, not at the end
        // of the download.
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25 * (k + 1));
        EXPECT_EQ(sim.readCount(), 0);
        // The memo is not emptied between the two rounds, so only its last line is sure to belong
        // to this one.
        EXPECT_EQ(host.infoLines.last(), kReadFailed);

        // The cut link has to be closed and opened anew. As nothing was marked, the next download
        // gets all 60 records again and must skip the 25 or 50 already stored.
        CloseDevice(host);
        ASSERT_TRUE(OpenDevice(host));
        EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
        EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
        // A plain count of 60 could hide one doubled punch beside a lost one; counting distinct
        // pairs of user and time rules that out.
        EXPECT_EQ(count("SELECT count(DISTINCT Userid || CheckTime) FROM Checkinout"), 60);
        EXPECT_EQ(sim.readCount(), 60);
        EXPECT_EQ(sim.newCount(), 0);
    }
}

// Another program holds the database's write lock while the second batch arrives: the download
// ends with a line, and the terminal is neither marked nor erased.
TEST_F(RecordDownloadTest, LockedDatabaseEndsTheDownloadUnmarked) {
    // Auto delete makes the stakes highest: erasing after the failed save would destroy the only
    // copy of the 35 punches not yet stored.
    Settings.AutoDelRec = true;
    sim.add(makeRecords(60));
    QString error;
    ASSERT_TRUE(platform::OpenSqlite("other-program", folder.file("Tallydb.db"), &error));
    {
        // The handle and the query live in this block so that both are gone before the connection
        // is closed; Qt wants no user of a connection left when it is removed.
        QSqlDatabase other = QSqlDatabase::database("other-program");
        QSqlQuery lock(other);
        host.onProgress = [&](int position) {
            if (position == 25) {
                // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for
                // the first write. It can succeed here only because the first 25 rows are
                // committed before the progress is reported.
                ASSERT_TRUE(lock.exec("BEGIN IMMEDIATE"));
            }
        };
        EXPECT_FALSE(DownloadNewRecords(host, kCaption, 1));
        // The callback refers to the local query, so it must be dropped before the block ends and
        // the next download reports its progress.
        host.onProgress = nullptr;
        lock.exec("ROLLBACK");
    }
    platform::CloseDbConnection("other-program");
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25);
    EXPECT_TRUE(requests(Cmd::ClearRecordFlags).empty());
    EXPECT_EQ(sim.readCount(), 0);
    EXPECT_EQ(int(sim.records().size()), 60);
    ASSERT_EQ(host.infoLines.size(), 1);
    EXPECT_TRUE(host.infoLines[0].startsWith(line("保存考勤记录失败："))) << host.infoLines[0].toStdString();
    EXPECT_TRUE(host.infoLines[0].contains("locked")) << host.infoLines[0].toStdString();

    // Once the lock is gone the same punches come again and are stored once.
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
    // One erase request in the whole test: the second download sent it, after all 60 rows were
    // stored.
    EXPECT_EQ(requests(Cmd::ClearRecordFlags), std::vector<QByteArray>({kErase}));
}

TEST_F(RecordDownloadTest, ReadNewRecordBatchMarksWhatItStored) {
    sim.add(makeRecords(40));
    // One call handles one batch: of the 40 records 25 are read, stored and marked, and 15 stay
    // new.
    EXPECT_TRUE(ReadNewRecordBatch(host, kCaption, 1));
    EXPECT_EQ(requests(Cmd::ReadRecords), std::vector<QByteArray>({batch(2, 25)}));
    EXPECT_EQ(requests(Cmd::ClearRecordFlags), std::vector<QByteArray>({markRead(25)}));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25);
    EXPECT_EQ(sim.readCount(), 25);

    // A reply that holds fewer records than its count byte names marks only those it held.
    sim.setBatchFault(0, {.overstatedCount = true});
    // Of the 15 records left the reply holds only 14. Marking by the count byte would lose the one
    // that never came; marking 14 brings the read count to 25 + 14 = 39.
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

    // With all 40 read, having nothing new counts as success and gets its own line, although the
    // handler that answers without records is still in place.
    sim.setReadCount(40);
    host.infoLines.clear();
    EXPECT_TRUE(ReadNewRecordBatch(host, kCaption, 1));
    EXPECT_EQ(host.infoLines, QStringList({line("没有新记录")}));
}

TEST_F(RecordDownloadTest, MarkRequestEncodings) {
    // A count of 0 becomes mode 1 with no number; the others carry mode 2 and the count in three
    // bytes, so 70000, which is 0x011170, gives 02 01 11 70. 0xFFFFFF is the largest count that
    // fits.
    const std::pair<int, const char*> cases[] = {
        {0, "01000000"}, {1, "02000001"}, {70000, "02011170"}, {0xFFFFFF, "02FFFFFF"}};
    for (const auto& [n, hex] : cases) {
        EXPECT_TRUE(ClearNewRecordFlag(host, kCaption, n, 1)) << n;
        EXPECT_EQ(requests(Cmd::ClearRecordFlags).back(), QByteArray::fromHex(hex)) << n;
    }
    termsim::Fault refused;
    refused.status = 1;
    terminal.pushFault(refused);
    // A refused mark shows in the result alone; writing a memo line is left to the caller.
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
    // Three calls leave two lines: the running monitor silences the success of the second call,
    // but not the failure of the third.
    EXPECT_EQ(host.infoLines, QStringList({kCleared, line("清除考勤记录失败")}));
    EXPECT_EQ(requests(Cmd::ClearRecordFlags), std::vector<QByteArray>(3, kErase));
}

TEST_F(RecordDownloadTest, RestoreRecordWritesNewFormatTimeAndUserId) {
    struct Case {
        uint64_t user;
        const char* time;
        const char* data; // empty: refused before sending
    };
    // The user takes five bytes and the time four, as seconds since 2000-01-02 00:00:00: one day
    // later is 86400, or 00015180. User 4294967296 is the first to need the fifth byte.
    // 1099511627775 and 2136-02-08 06:28:15 fill their fields with FF; one more of either, or one
    // second before the start, is refused.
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
            // fromHex passes over the spaces that set the fields apart in the table.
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
    // An empty table is a success with nothing sent.
    EXPECT_TRUE(RestoreRecordsToDevice(host, 1));
    EXPECT_TRUE(requests(Cmd::RestoreRecord).empty());

    ASSERT_TRUE(exec("INSERT INTO Checkinout (Userid, CheckTime, Sensorid) VALUES "
                     "('9', '2014-01-02 10:00:00', '2'), ('3', '2014-01-02 08:00:00', '1'), "
                     "('4', '2014-01-02 09:00:00', '1')"));
    EXPECT_TRUE(RestoreRecordsToDevice(host, 1));
    std::vector<uint64_t> users;
    for (const auto& r : sim.restored)
        users.push_back(r.userId);
    // The punches go out in the order they were inserted; sorting by user or by time would both
    // give 3, 4, 9.
    EXPECT_EQ(users, std::vector<uint64_t>({9, 3, 4}));
    EXPECT_EQ(sim.restored[1].time, termsim::NewFormatTime("2014-01-02 08:00:00"));
    EXPECT_EQ(host.progressMaximum, 3);
    EXPECT_EQ(host.progressPosition, 3);

    // The first punch the terminal does not acknowledge ends the run.
    termsim::Fault refused;
    refused.status = 1;
    // The faults are used up in turn: the empty one lets the first punch through and the next
    // refuses the second. With the three requests of the run before that makes five, so the third
    // punch was never sent.
    terminal.pushFault(termsim::Fault{}, Cmd::RestoreRecord);
    terminal.pushFault(refused, Cmd::RestoreRecord);
    EXPECT_FALSE(RestoreRecordsToDevice(host, 1));
    EXPECT_EQ(requests(Cmd::RestoreRecord).size(), 5u);

    // A user id that is no number cannot travel.
    ASSERT_TRUE(exec("DELETE FROM Checkinout"));
    ASSERT_TRUE(exec("INSERT INTO Checkinout (Userid, CheckTime) VALUES ('A7', '2014-01-02 10:00:00')"));
    host.infoLines.clear();
    // Userid is text in the table but a number in the request. The memo names the user as stored,
    // so the row can be found.
    EXPECT_FALSE(RestoreRecordsToDevice(host, 1));
    EXPECT_EQ(host.infoLines,
              QStringList({"[2014-01-02 03:04:05]Gate考勤记录无法写入终端：A7 2014-01-02 10:00:00"}));
}

TEST_F(RecordDownloadTest, DownloadOverASerialLine) {
    // The open link is closed before the settings that describe it change.
    CloseDevice(host);
    termsim::PtyLink pty{terminal};
    ASSERT_TRUE(pty.start());
    // Port number 6 is mapped to the path of the pseudo terminal, so opening address "6" reaches
    // the simulated terminal.
    platform::serial::setComDevice(6, pty.devicePath());
    MachineInfo.LinkMode = LinkSerialPort;
    MachineInfo.Address = "6";
    Settings.DelayTime = 0;
    ASSERT_TRUE(OpenDevice(host));
    sim.add(makeRecords(60));
    // The damaged reply makes the serial line carry a repeat as well, not just a smooth run.
    sim.setBatchFault(1, damaged(1));
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 60);
    EXPECT_EQ(sim.readCount(), 60);
    // The link is closed while the pseudo terminal still exists, and the port mapping is removed
    // because it is not tied to this test's objects.
    CloseDevice(host);
    platform::serial::clearComDevices();
}

// The download holds back the automatic checkpoints and writes the log through before it marks;
// afterwards the connection checkpoints as before.
TEST_F(RecordDownloadTest, CheckpointPolicyIsRestoredAndTheLogWrittenThrough) {
    // 500 is not SQLite's usual value of 1000, so the check after the download tells a restored
    // setting from one reset to the default.
    ASSERT_TRUE(exec("PRAGMA wal_autocheckpoint=500"));
    sim.add(makeRecords(60));
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(count("PRAGMA wal_autocheckpoint"), 500);
    QSqlQuery q(db());
    // A passive checkpoint waits for nobody. Its one row gives the busy flag, the frames in the
    // log and the frames copied to the file, in that order.
    ASSERT_TRUE(q.exec("PRAGMA wal_checkpoint(PASSIVE)") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);                  // not blocked
    EXPECT_EQ(q.value(1).toInt(), q.value(2).toInt()); // every frame of the log is in the file
}
