// The statistics window's run off the window's thread: what reaches the window, and where it is stored.

#include "statistics/StatCount.h"
#include "OpsFixture.h"
#include "database/DataModule.h"

#include <QApplication>
#include <QSqlQuery>
#include <QThread>

using namespace rotaworks;

namespace {

// Records each report with the thread it came on.
class ThreadRecorder : public CalcRunObserver {
public:
    void runStarted() override { note("started"); }
    void runEnded() override { note("ended"); }
    void showProgress(const QString&, const QString&, int) override { note("shown"); }
    void progress(const QString&, int position) override { lastPosition = position; }
    void progressDone(const QString&) override { note("done"); }
    void closeProgress() override { note("closed"); }

    QStringList reports;
    bool offTheWindowsThread = false;
    int lastPosition = 0;

private:
    void note(const char* what) {
        reports << QLatin1String(what);
        if (QThread::currentThread() != QApplication::instance()->thread()) offTheWindowsThread = true;
    }
};

class StatCountTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        const int root = dept("总公司", 0);
        employee("1", "甲", root);
        employee("2", "乙", root);
        login(addOperator("王", "", AllRights(), DeptItem(root)));
        punch("1", "2026-03-02 08:00:00");
    }
    void punch(const QString& userid, const QString& time) {
        QSqlQuery q(db());
        q.prepare("INSERT INTO Checkinout (Userid, CheckTime, CheckType, Sensorid) VALUES (?, ?, 'I', '1')");
        q.addBindValue(userid);
        q.addBindValue(time);
        ASSERT_TRUE(q.exec());
    }
    StatCountResult count(CalcRunObserver& observer) {
        const CalcSettings settings{BasePar, Rule, CalcTexts()};
        StatCountRequest request;
        request.S_Date = QDate(2026, 3, 1);
        request.S_Time = QTime(0, 0, 1);
        request.E_Date = QDate(2026, 3, 31);
        request.E_Time = QTime(23, 59, 59);
        request.UCode = settings.texts.SelAll;
        request.Deptpower = CZY.Deptpower;
        return RunStatCount(*dm, request, settings, observer);
    }
};

// The window hears of the run on its own thread only, however the run ends, and the statistics land in
// the table of the window's own connection (a server keeps one for each connection).
TEST_F(StatCountTest, TheWindowHearsOnItsThreadAndKeepsTheStatistics) {
    const struct {
        const char* change;
        StatCountOutcome outcome;
        QStringList reports;
        int statistics;
    } cases[] = {
        {"", StatCountOutcome::Completed, {"started", "shown", "done", "closed", "ended"}, 2},
        {"DROP TABLE UserLeave", StatCountOutcome::Failed, {"started", "shown", "closed", "ended"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        if (*c.change) {
            ASSERT_TRUE(exec(QLatin1String(c.change)));
        }
        ThreadRecorder observer;
        const StatCountResult r = count(observer);
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        EXPECT_EQ(observer.reports, c.reports);
        EXPECT_FALSE(observer.offTheWindowsThread);
        EXPECT_EQ(rows("SELECT Userid FROM MemStat ORDER BY Userid").size(), c.statistics);
        EXPECT_EQ(dm->MemStat.rows().size(), size_t(c.statistics));
    }
}

} // namespace
