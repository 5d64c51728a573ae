// Tests that no punch marked read is lost when a download process is killed midway.
#include "link/Frame.h"
#include "records/RecordDownload.h"
#include "records/RecordTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <csignal>

using namespace polldesk;

namespace {

class DownloadKillTest : public RecordTest {
protected:
    // Runs the child's download and kills it with SIGKILL at the `nth` next request of `code`: a
    // record batch (while the child is between asking and storing), or a mark (the instant the
    // terminal has counted the punches read, before the child hears back). False when the child
    // ended on its own first.
    bool runAndKill(const QString& mode, uint8_t code, int nth, QString* output) {
        const int target = terminal.receivedCount(code) + nth;
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(DOWNLOAD_CHILD, {"--port", QString::number(server.port()), "--db", folder.dbConnection(),
                                     "--app", folder.path(), "--mode", mode});
        if (!child.waitForStarted(5000)) return false;
        const qint64 pid = child.processId();
        if (code == Cmd::ClearRecordFlags) {
            std::lock_guard g(terminal.mutex());
            sim.onMark = [this, target, pid](termsim::SimRecords&, const QByteArray&) {
                if (terminal.receivedCount(Cmd::ClearRecordFlags) >= target) ::kill(pid_t(pid), SIGKILL);
            };
        }
        QElapsedTimer t;
        t.start();
        while (terminal.receivedCount(code) < target && child.state() == QProcess::Running &&
               t.elapsed() < 30000)
            QThread::usleep(200);
        const bool killed = child.state() == QProcess::Running || child.exitStatus() == QProcess::CrashExit;
        child.kill();
        child.waitForFinished(5000);
        {
            std::lock_guard g(terminal.mutex());
            sim.onMark = nullptr;
        }
        *output = QString::fromLocal8Bit(child.readAll());
        return killed && child.exitStatus() == QProcess::CrashExit;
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
