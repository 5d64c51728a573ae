// Tests that no punch marked read is lost when a download process is killed midway.
#include "app/Globals.h"
#include "link/Frame.h"
#include "records/RecordDownload.h"
#include "records/RecordTestSupport.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <csignal>
#include <memory>

using namespace polldesk;

namespace {

class DownloadKillTest : public RecordTest {
protected:
    // Runs the child's download and kills it with SIGKILL at the `nth` next request of `code`: a
    // record batch (while the child is between asking and storing), or a mark (the instant the
    // terminal has counted the punches read, before the child hears back). The terminal kills it
    // itself before it answers, so the child gets no further however slowly this test runs. False
    // when the child ended on its own.
    bool runAndKill(const QString& mode, uint8_t code, int nth, QString* output) {
        const int target = terminal.receivedCount(code) + nth;
        const auto pid = std::make_shared<std::atomic<qint64>>(0);
        const auto killAtTarget = [this, target, code, pid] {
            if (terminal.receivedCount(code) != target) return;
            // The child waits for this answer: it cannot get ahead while its id is not known yet.
            while (pid->load() == 0)
                QThread::msleep(1);
            if (pid->load() > 0) ::kill(pid_t(pid->load()), SIGKILL);
        };
        {
            std::lock_guard g(terminal.mutex());
            if (code == Cmd::ClearRecordFlags)
                sim.onMark = [killAtTarget](termsim::SimRecords&, const QByteArray&) { killAtTarget(); };
            else
                sim.onBatch = [killAtTarget](termsim::SimRecords&, int) { killAtTarget(); };
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(DOWNLOAD_CHILD, {"--port", QString::number(server.port()), "--db", folder.dbConnection(),
                                     "--app", folder.path(), "--mode", mode});
        const bool started = child.waitForStarted(60000);
        pid->store(started ? child.processId() : -1);
        if (started) child.waitForFinished(120000);
        const bool killed = child.exitStatus() == QProcess::CrashExit;
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
        {
            std::lock_guard g(terminal.mutex());
            sim.onMark = nullptr;
            sim.onBatch = nullptr;
        }
        *output = QString::fromLocal8Bit(child.readAll());
        return started && killed;
    }

    QSet<QString> storedKeys() {
        QSet<QString> keys;
        QSqlQuery q(db());
        q.exec("SELECT Userid, CheckTime FROM Checkinout");
        while (q.next())
            keys.insert(q.value(0).toString() + '|' + q.value(1).toString());
        return keys;
    }

    // Every punch the terminal counts as read must be in the database.
    void expectReadPunchesStored() {
        const auto records = sim.records();
        const int read = sim.readCount();
        const QSet<QString> keys = storedKeys();
        int missing = 0;
        for (int i = 0; i < read; ++i) {
            const auto& r = records[size_t(i)];
            const QString time = QDateTime(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC)
                                     .addSecs(r.time)
                                     .toString("yyyy-MM-dd HH:mm:ss");
            missing += keys.contains(QString::number(r.userId) + '|' + time) ? 0 : 1;
        }
        EXPECT_EQ(missing, 0) << "of " << read << " read punches";
    }
};

} // namespace

TEST_F(DownloadKillTest, EveryPunchMarkedReadSurvivesAKilledDownload) {
    // The time-out only bounds a failure: on a loaded machine a reply may be slow.
    Settings.NET_RespTimeout = 20;
    sim.add(makeRecords(3000));
    struct Step {
        const char* mode;
        uint8_t code;
        int nth;
    };
    const Step steps[] = {
        {"batches", Cmd::ClearRecordFlags, 3}, {"batches", Cmd::ReadRecords, 9},
        {"download", Cmd::ReadRecords, 11},    {"batches", Cmd::ClearRecordFlags, 5},
        {"download", Cmd::ReadRecords, 40},    {"grouped", Cmd::ReadRecords, 10},
        {"grouped", Cmd::ReadRecords, 27},     {"download", Cmd::ClearRecordFlags, 1},
    };
    int readBefore = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << s.mode << " killed at request " << s.nth << " of 0x" << std::hex << int(s.code));
        QString output;
        ASSERT_TRUE(runAndKill(s.mode, s.code, s.nth, &output)) << output.toStdString();
        expectReadPunchesStored();
        if (s.code == Cmd::ClearRecordFlags) {
            EXPECT_GT(sim.readCount(), readBefore); // the kill came after a mark took effect
        }
        readBefore = sim.readCount();
    }
    sim.add(makeRecords(10, 9000));

    // What is left comes in whole, and no punch is stored twice.
    EXPECT_TRUE(DownloadNewRecords(host, kCaption, 1));
    EXPECT_EQ(sim.readCount(), 3010);
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 3010);
    expectReadPunchesStored();
}
