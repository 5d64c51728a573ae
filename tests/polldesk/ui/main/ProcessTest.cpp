// The program itself, started as a separate process in a fresh program folder.
#include "QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The program's folder is its executable's folder: run a copy placed in the test's folder.
        program = dir.filePath("Polldesk");
        ASSERT_TRUE(QFile::copy(QStringLiteral(POLLDESK_EXE), program));
        ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    void start(QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The single-copy lock lives in the temporary folder: one of its own, so parallel tests
        // do not meet.
        env.insert("TMPDIR", dir.filePath("tmp"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    bool waitUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QThread::msleep(20);
        return done();
    }
    QString file(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString program;
    QProcess first;
    QProcess second;
};
} // namespace

TEST_F(ProcessTest, FreshFolderGetsItsFilesAndASecondCopyEndsSilently) {
    start(first);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file("tmp/R8_2011-01.lock")); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(file("Tallydb.db")); }, 10000));
    for (const char* name : {"Template", "Log", "AttPic"})
        EXPECT_TRUE(QFileInfo(file(name)).isDir()) << name;
    EXPECT_FALSE(QFileInfo::exists(file("RotaCheck.dat"))); // reading the settings creates no file

    start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(file("RotaCheck.dat"))); // the second copy touched nothing
    EXPECT_EQ(first.state(), QProcess::Running);
}
