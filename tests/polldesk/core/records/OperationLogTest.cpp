// Tests the batched operation-log download, its cut-off per terminal and its retries.
#include "records/OperationLog.h"
#include "Schema.h"
#include "SimOpLog.h"
#include "SimRecords.h"
#include "app/UnitDM.h"
#include "terminal/DeviceTestSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

using namespace polldesk;
using namespace tallydb;

namespace {

// Runs the operation-log download against a simulated terminal and checks what was asked, stored
// and reported. Tests fill the shared log state, from which the terminal's handlers serve batches;
// the download writes entries into UserCtrlLog, and the newest stored time of a terminal decides
// what the next download adds. Access to the log state goes through the terminal's mutex. Requests
// pile up over a test, so tests with several downloads compare only those sent since a remembered
// count.
class OperationLogTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(dm.Open(folder.dbConnection()));
        QSqlDatabase db = dm.Database();
        ASSERT_TRUE(EnsureSchema(db));
        // The download writes through the connection that dm opened, so the tests' queries on dm
        // see its rows.
        host.databaseConnection = TDM::ConnectionName;
        ASSERT_TRUE(connect("R2"));
        // The handlers and the fixture share one log object, so a test can change the entries
        // between downloads without installing the handlers again.
        termsim::InstallOpLogHandlers(terminal, log);
    }
    // `n` entries of user 5, one a minute from 2024-03-05 08:00:00.
    void addEntries(int n, int firstMinute = 0) {
        std::lock_guard g(terminal.mutex());
        for (int i = 0; i < n; ++i) {
            // A second call continues the series through firstMinute: after ten entries from 08:00
            // to 08:09, addEntries(2, 10) adds 08:10 and 08:11.
            const QString moment = QDateTime(QDate(2024, 3, 5), QTime(8, 0))
                                       .addSecs(60LL * (firstMinute + i))
                                       .toString("yyyy-MM-dd HH:mm:ss");
            log->entries.push_back(
                {5, termsim::NewFormatTime(moment), "Entry " + QByteArray::number(firstMinute + i)});
        }
    }
    // Returns the first data byte of each log request in the order sent: 1 opens a download, 0
    // asks for the next batch and 0x10 asks for the same batch again. The second byte is the batch
    // size, eight.
    std::vector<int> flags() const {
        std::vector<int> out;
        for (const auto& r : terminal.received())
            if (r.code == Cmd::DownloadOperationLog) {
                // EXPECT is used because ASSERT returns without a value, which a function with a
                // result does not allow.
                EXPECT_EQ(r.data.size(), 2);
                EXPECT_EQ(uint8_t(r.data[1]), 8);
                out.push_back(uint8_t(r.data[0]));
            }
        return out;
    }
    int rows() {
        QSqlQuery q = dm.Qry();
        EXPECT_TRUE(q.exec("SELECT count(*) FROM UserCtrlLog"));
        // No count equals -1, so a failed query cannot pass for an empty table.
        return q.next() ? q.value(0).toInt() : -1;
    }
    static QString done(int n) {
        // One arg call replaces both %1, so the total and the number read show the same value.
        return line("T", QString("下载日志记录完成，记录总数：%1 ，读取成功：%1 ").arg(n));
    }
    bool download() { return DownloadOperationLog(host, "T", terminal.deviceId()); }

    TDM dm;
    std::shared_ptr<termsim::OpLogState> log = std::make_shared<termsim::OpLogState>();
};

} // namespace

TEST_F(OperationLogTest, BatchesOfEightUntilAShortOne) {
    // A batch of fewer than eight ends the download. 17 entries come as 8, 8 and 1; 16 need a
    // third request as well, because only its empty reply shows that the second full batch was the
    // last.
    const struct {
        int entries;
        std::vector<int> flags;
    } cases[] = {{0, {1}}, {17, {1, 0, 0}}, {16, {1, 0, 0}}, {8, {1, 0}}};
    for (const auto& c : cases) {
        {
            // The lock ends with this block, before addEntries takes it again.
            std::lock_guard g(terminal.mutex());
            log->entries.clear();
        }
        QSqlQuery q = dm.Qry();
        // Rows left from the case before would also set the cut-off, and the new entries, which
        // start at 08:00 again, would not be stored.
        ASSERT_TRUE(q.exec("DELETE FROM UserCtrlLog"));
        terminal.clearFaults();
        const auto before = flags().size();
        addEntries(c.entries);
        host.infoLines.clear();
        EXPECT_TRUE(download()) << c.entries;
        const auto all = flags();
        EXPECT_EQ(std::vector<int>(all.begin() + long(before), all.end()), c.flags) << c.entries;
        EXPECT_EQ(host.infoLines, QStringList{done(c.entries)});
        EXPECT_EQ(rows(), c.entries);
        // Progress reaches 100 for an empty log too, and the busy flag and the stop button are
        // released in every case.
        EXPECT_EQ(host.progressPosition, 100);
        EXPECT_EQ(BusyFlag, 0);
        EXPECT_FALSE(host.stopEnabled);
    }
}

TEST_F(OperationLogTest, RowsHoldIdTimeAndDecodedText) {
    {
        std::lock_guard g(terminal.mutex());
        // A 64-byte text without its zero byte, the administrator and the link.
        QByteArray full = QString("登记指纹").toUtf8();
        // The four characters take 12 bytes in UTF-8, so 52 fillers make 64. Reading on for a zero
        // byte would run past the text field.
        full += QByteArray(64 - full.size(), 'x');
        log->entries = {{0, termsim::NewFormatTime("2024-03-05 08:00:00"), full},
                        {kOpLogLinkUser, termsim::NewFormatTime("2024-03-05 08:01:02"), "下载记录"},
                        {123456789012ULL, 0, "Base"}};
    }
    EXPECT_TRUE(download());
    QSqlQuery q = dm.Qry();
    ASSERT_TRUE(q.exec("SELECT Clientid, Userid, CheckTime, ULog FROM UserCtrlLog ORDER BY Logid"));
    QStringList got;
    while (q.next())
        got << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()}
                   .join('|');
    // The second and third user ids do not fit in 32 bits, so a narrower type on the way would
    // change them. Time 0 is the start of the new format's count, 2000-01-02 00:00:00.
    EXPECT_EQ(got, (QStringList{"1|0|2024-03-05 08:00:00|登记指纹" + QString(52, 'x'),
                                "1|1099511627774|2024-03-05 08:01:02|下载记录",
                                "1|123456789012|2000-01-02 00:00:00|Base"}));
}

TEST_F(OperationLogTest, SecondDownloadStoresOnlyNewerEntries) {
    addEntries(10);
    EXPECT_TRUE(download());
    EXPECT_EQ(rows(), 10);
    // One at the newest stored moment, two after it.
    {
        std::lock_guard g(terminal.mutex());
        // The copy keeps the newest stored time, 08:09:00, and gets another text below, so only
        // the time can keep it out.
        log->entries.push_back(log->entries.back());
        log->entries.back().text = "Same second";
    }
    addEntries(2, 10);
    host.infoLines.clear();
    EXPECT_TRUE(download());
    // The whole log is read again and reported as 13 entries, but only those later than the
    // cut-off are stored: 10 rows plus 08:10 and 08:11 make 12.
    EXPECT_EQ(host.infoLines, QStringList{done(13)});
    EXPECT_EQ(rows(), 12);
    QSqlQuery q = dm.Qry();
    ASSERT_TRUE(q.exec("SELECT count(*) FROM UserCtrlLog WHERE ULog = 'Same second'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(OperationLogTest, CutOffIsPerTerminal) {
    QSqlQuery q = dm.Qry();
    // This row is later than every entry of the test. A cut-off taken over all terminals would
    // store nothing; the right one leaves this row plus three.
    ASSERT_TRUE(q.exec("INSERT INTO UserCtrlLog (Clientid, Userid, CheckTime, ULog) "
                       "VALUES ('99', '5', '2030-01-01 00:00:00', 'other terminal')"));
    addEntries(3);
    EXPECT_TRUE(download());
    EXPECT_EQ(rows(), 4);
}

// The second batch fails on its way: a damaged reply is asked for again up to three times, and
// once a reply code arrived for the batch, a try that hears nothing counts as damaged too.
TEST_F(OperationLogTest, DamagedRepliesAreAskedForAgainThreeTimes) {
    // Nine entries make a full batch and a second one with a single entry, so the faults below hit
    // a download that has already stored something.
    addEntries(9);
    termsim::Fault damaged;
    damaged.badChecksum = true;
    termsim::Fault silent;
    silent.noAnswer = true;
    struct Case {
        const char* name;
        std::vector<termsim::Fault> secondBatch;
        bool ok;
    };
    const Case cases[] = {
        {"damaged three times", {damaged, damaged, damaged}, true},
        {"damaged four times", {damaged, damaged, damaged, damaged}, false},
        {"damaged, then silent", {damaged, silent}, true},
        {"damaged, silent, damaged, silent", {damaged, silent, damaged, silent}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.clearFaults();
        QSqlQuery q = dm.Qry();
        ASSERT_TRUE(q.exec("DELETE FROM UserCtrlLog"));
        const auto before = flags().size();
        host.infoLines.clear();
        termsim::Fault intact;
        // Faults are used up one per request, so an intact one comes first to let the opening
        // batch through.
        terminal.pushFault(intact, Cmd::DownloadOperationLog);
        for (const termsim::Fault& f : c.secondBatch)
            terminal.pushFault(f, Cmd::DownloadOperationLog);
        const bool ok = download();
        const auto all = flags();
        const std::vector<int> sent(all.begin() + long(before), all.end());
        std::vector<int> expected{1, 0};
        // The plain request meets the first fault and each repeat the next one. Two faults lead to
        // two repeats, the second answered well; four faults use up all three repeats and the
        // download fails.
        expected.insert(expected.end(), std::min<size_t>(c.secondBatch.size(), 3), 0x10);
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(rows(), 9);
        } else {
            EXPECT_EQ(host.infoLines, QStringList{line("T", "下载日志失败")});
            // The first batch stays stored.
            EXPECT_EQ(rows(), 8);
        }
    }
}

TEST_F(OperationLogTest, FailedRepliesEndTheDownloadAtOnce) {
    addEntries(3);
    struct Case {
        const char* what;
        termsim::Fault fault;
        int countOverride;
    };
    // Silence on the opening request is final, unlike in the test above, where a damaged reply
    // came before it.
    termsim::Fault silent;
    silent.noAnswer = true;
    termsim::Fault status;
    status.status = 1;
    termsim::Fault ownCode;
    // The command's code plus 0x80 is not the reply code that this download accepts, so such a
    // reply fails.
    ownCode.replyCode = Cmd::DownloadOperationLog + 0x80;
    // The last two cases send intact frames with a wrong count: nine is more than the eight asked
    // for, and five is more than the three entries in the reply. A count of -1 leaves the true
    // one.
    const Case cases[] = {{"no reply", silent, -1},
                          {"status", status, -1},
                          {"reply code", ownCode, -1},
                          {"nine entries named", {}, 9},
                          {"more entries named than sent", {}, 5}};
    for (const Case& c : cases) {
        terminal.clearFaults();
        terminal.pushFault(c.fault, Cmd::DownloadOperationLog);
        {
            std::lock_guard g(terminal.mutex());
            log->countOverride = c.countOverride;
        }
        const auto before = flags().size();
        host.infoLines.clear();
        EXPECT_FALSE(download()) << c.what;
        // Exactly one request: these failures are not asked for again.
        EXPECT_EQ(flags().size() - before, 1u) << c.what;
        EXPECT_EQ(host.infoLines, QStringList{line("T", "下载日志失败")}) << c.what;
        // Even the three entries that did arrive under the count of five are not stored.
        EXPECT_EQ(rows(), 0) << c.what;
        EXPECT_EQ(BusyFlag, 0);
    }
}

TEST_F(OperationLogTest, StopEndsSilentlyBeforeTheNextBatch) {
    addEntries(20);
    {
        std::lock_guard g(terminal.mutex());
        // Clears the busy flag as the Stop button does. The call is queued to the application's
        // thread, so the flag changes when the download handles events there, not in the middle of
        // the terminal's answer.
        log->served = [](uint8_t) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { BusyFlag = 0; }, Qt::QueuedConnection);
        };
    }
    EXPECT_FALSE(download());
    EXPECT_TRUE(host.infoLines.isEmpty());
    EXPECT_EQ(flags().size(), 1u);
    // Twenty entries would need three requests. The batch already received is stored whole before
    // the stop takes effect, and the next download can go on from its last time.
    EXPECT_EQ(rows(), 8);
}
