// Record downloads, the real-time monitor and the scheduled download through the real window.
#include "Clock.h"
#include "MainWindowFixture.h"
#include "QtPrinters.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "app/MemTableModel.h"
#include "app/VoiceThread.h"
#include "link/Frame.h"
#include "records/Unt_Popup.h"
#include "terminals/TerminalList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>

using namespace polldesk;

namespace {
// Runs downloads, monitoring and the daily schedule of the real main window against simulated
// terminals, and follows each punch into the database, memo, grid, counters, popup and speech
// text. A test adds simulators and matching terminal rows, reloads the list, then triggers an
// action or calls a timer handler directly, so no test waits for a real interval. Scheduled tests
// also fix the program's clock before the schedule is computed, since the next download time
// depends on it. BusyFlag and Settings are globals that tests set to steer a pass.
class MonitorTest : public MainWindowTest {
protected:
    QString edit(const char* name) { return window->findChild<QLineEdit*>(name)->text(); }
    QTimer* timer(const char* name) { return window->findChild<QTimer*>(name); }
    void showTab(const char* name) {
        auto* ribbon = window->findChild<QTabWidget*>("dxRibbon1");
        ribbon->setCurrentWidget(ribbon->findChild<QWidget*>(name));
    }
    // The program's clock stands still at this moment until the next call. The lambda copies the
    // value because it outlives this function.
    void setClock(const char* moment) {
        const QDateTime t = QDateTime::fromString(moment, "yyyy-MM-dd HH:mm:ss");
        platform::setClock([t] { return t; });
    }
    // Stores the list of times as the database setting and makes the window compute the next one.
    // Call setClock first: at 11:59:30, "08:00;12:00;18:00" gives 12:00.
    void schedule(const char* times) {
        exec(QString("INSERT INTO BasePara (Company, IsAutoDownRec, DownRecTime) VALUES ('X', 1, '%1')")
                 .arg(times));
        QString error;
        ASSERT_TRUE(window->ScheduleAutoDownload(&error)) << error.toStdString();
    }
};
} // namespace

TEST_F(MonitorTest, NewRecordsOfTwoTerminalsEndUpInTheDatabase) {
    SimTerminal& a = addSim(1);
    a.records.add(
        {punch(1, "2024-05-06 08:00:00"), punch(2, "2024-05-06 08:01:00"), punch(3, "2024-05-06 08:02:00")});
    SimTerminal& b = addSim(2);
    b.records.add({punch(1, "2024-05-06 08:03:00"), punch(4, "2024-05-06 08:04:00")});
    addTerminalRow("1", "A", a);
    addTerminalRow("2", "B", b);
    reloadList();
    trigger("S_ReadNewRec");
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 5);
    // Sensorid holds the terminal's number, which tells apart user 1's punches on the two
    // terminals.
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout WHERE Sensorid = '1'"), 3);
    EXPECT_EQ(
        count("SELECT count(*) FROM Checkinout WHERE Userid = '4' AND CheckTime = '2024-05-06 08:04:00' "
              "AND Sensorid = '2'"),
        1);
    EXPECT_EQ(memoTexts(),
              (QStringList{"1[A]读取考勤记录...", "1[A]读取考勤记录完成，记录总数：3 ，读取成功：3 ",
                           "2[B]读取考勤记录...", "2[B]读取考勤记录完成，记录总数：2 ，读取成功：2 "}));
    // The download moves each terminal's read count up to its total, which is why the second run
    // below finds nothing.
    EXPECT_EQ(a.records.readCount(), 3);
    EXPECT_EQ(b.records.readCount(), 2);
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(itemImage(1), ImageOnline);
    EXPECT_EQ(window->StatusPanelText(), "读取考勤记录完成");

    // Nothing new the second time.
    trigger("S_ReadNewRec");
    // The memo grows across runs; mid(4) drops the two lines per terminal from the first run.
    EXPECT_EQ(memoTexts().mid(4), (QStringList{"1[A]读取考勤记录...", "1[A]没有新记录", "2[B]读取考勤记录...",
                                               "2[B]没有新记录"}));
}

TEST_F(MonitorTest, OldFormatTerminalWhoseDatesWereNeverCorrectedGivesAllItsRecords) {
    SimTerminal& old = addSim(1, "K40");
    old.state->version = "V6.00.70";
    for (const char* moment : {"2024-05-06 08:00:00", "2024-05-06 09:00:00", "2024-05-06 10:00:00"})
        old.records.add({7, termsim::OldFormatTime(moment), 1, 0, 0});
    // With two of three records marked as read, a download of new records alone would bring one.
    // The expected count of three shows that the whole store was read.
    old.records.setReadCount(2);
    addTerminalRow("1", "A", old);
    reloadList();
    trigger("S_ReadNewRec");
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM T_UpdateClient"), 1);
}

TEST_F(MonitorTest, MonitorShowsANewPunchInTheGridCountersPopupAndSpeech) {
    exec("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, '办公室', 0)");
    exec("INSERT INTO Userinfo (Userid, Name, Deptid, Duty) VALUES ('7', '张三', 2, '经理')");
    SimTerminal& a = addSim(1);
    SimTerminal& poll = addSim(2, "K40+");
    poll.records.statusByte = 1;
    addTerminalRow("1", "A", a);
    addTerminalRow("2", "B", poll);
    reloadList();
    // Fixed screen and work areas make the popup's position independent of the display that runs
    // the test.
    window->PopUp().SetScreenAreas(QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 770));

    showTab("dxRibbon1Tab2");
    trigger("S_Start");
    EXPECT_TRUE(window->MonitorRunning());
    EXPECT_TRUE(timer("Timer1")->isActive());
    EXPECT_EQ(timer("Timer1")->interval(), 3000);
    EXPECT_FALSE(edit("E_Start").isEmpty());
    EXPECT_EQ(edit("E_IN"), "0");
    // Counts the one person inserted into Userinfo above, not punches.
    EXPECT_EQ(edit("E_UserCount"), "1");

    // Added after the start, so this punch is new to the monitor. Its last argument, 0, makes it
    // count under E_IN and not E_Out.
    a.records.add(punch(7, "2024-05-06 08:00:00", 0));
    Settings.EnableTTS = true;
    // Runs one monitor pass at once instead of waiting for the 3000 ms timer.
    window->Timer1Timer();

    auto* grid = window->findChild<QTableView*>("cxGrid1DBTableView1");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "7");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "张三");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "姓名");
    EXPECT_EQ(edit("E_IN"), "1");
    EXPECT_EQ(edit("E_Out"), "0");
    EXPECT_EQ(window->PopUp().PopupCount(), 1);
    const auto popups = window->findChildren<TfrmPopUp*>();
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0]->findChild<QLabel*>("lblText")->text(),
              "编号：7\n姓名：张三\n部门：办公室\n职务：经理");
    // The popup sits in the lower right corner of the work area: 1280 - 250 = 1030 across and 770
    // - 150 = 620 down, clear of the 30 pixels below the work area.
    EXPECT_EQ(popups[0]->FullGeometry(), QRect(1280 - 250, 770 - 150, 250, 150));
    // The spoken text is the department followed by the name.
    EXPECT_EQ(TakeVoiceText(), "办公室 张三");
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 1);
    // The pass writes no memo lines; the status poll's flag shows the third image.
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_EQ(window->TerminalSubItem(1, SubOnline), "1");
    // The simulator's statusByte of 1 selects this image in place of the plain online one.
    EXPECT_EQ(itemImage(1), ImageOnlineStatusBit);
    // Just the K40+ terminal is asked for its state in the pass; the other gets no such request.
    EXPECT_EQ(poll.requests(Cmd::GetDeviceState), 1);
    EXPECT_EQ(a.requests(Cmd::GetDeviceState), 0);
    EXPECT_EQ(window->StatusPanelText(), "读取考勤记录完成");
    EXPECT_EQ(window->clientReadTimeoutMs, 1000);
    EXPECT_TRUE(timer("Timer1")->isActive());

    // Another tab ends the monitor.
    showTab("dxRibbon1Tab1");
    EXPECT_FALSE(window->MonitorRunning());
    EXPECT_FALSE(timer("Timer1")->isActive());
    EXPECT_FALSE(edit("E_End").isEmpty());
}

TEST_F(MonitorTest, MonitorPassSkipsWhileBusyAndStartIsRefused) {
    SimTerminal& a = addSim(1);
    a.records.add(punch(7, "2024-05-06 08:00:00"));
    addTerminalRow("1", "A", a);
    reloadList();
    BusyFlag = 1;
    // While the program is busy the start is refused with a memo line and not queued: clearing the
    // flag later does not start the monitor by itself.
    trigger("S_Start");
    EXPECT_FALSE(window->MonitorRunning());
    EXPECT_EQ(memoTexts(), QStringList{"正在执行其他操作，本次定时下载被忽略！"});
    BusyFlag = 0;
    showTab("dxRibbon1Tab2");
    trigger("S_Start");
    // Set after a successful start, so this half tests a pass of a running monitor.
    BusyFlag = 1;
    window->Timer1Timer();
    // A skipped pass sends the terminal nothing, and the timer stays active so that a later tick
    // can do the work.
    EXPECT_TRUE(a.terminal.received().empty());
    EXPECT_TRUE(timer("Timer1")->isActive());
    // The flag is global and would block the operations of later tests if left set.
    BusyFlag = 0;
}

// An unreadable time is skipped (and said) instead of switching the schedule off when it is due:
// switched off, none of the listed times would run again until the list is mended.
TEST_F(MonitorTest, AnUnreadableScheduledTimeIsSkippedAndToldOnce) {
    setClock("2024-05-06 09:00:00");
    // 25 is not an hour of the day, so that entry is dropped while 12:00 stays in the schedule.
    schedule("12:00;25:00");
    EXPECT_EQ(window->NextDownTime(), "12:00");
    EXPECT_TRUE(timer("Timer3")->isActive());
    QString error;
    // The same list is scheduled a second time; the memo must still hold one line about 25:00.
    ASSERT_TRUE(window->ScheduleAutoDownload(&error)) << error.toStdString();
    EXPECT_EQ(memo(), QStringList{"[2024-05-06 09:00:00]定时下载时间无法识别，已跳过：25:00"});
}

TEST_F(MonitorTest, ScheduledPassIsSkippedWhileBusyOrMonitoring) {
    setClock("2024-05-06 11:59:30");
    schedule("08:00;12:00;18:00");
    EXPECT_EQ(window->NextDownTime(), "12:00");
    EXPECT_TRUE(timer("Timer3")->isActive());

    BusyFlag = 1;
    setClock("2024-05-06 12:00:01");
    // 12:00 is due but the program is busy. The download is dropped, not postponed: the next time
    // is already 18:00 although the flag is cleared straight after.
    window->Timer3Timer();
    BusyFlag = 0;
    EXPECT_EQ(memo(), QStringList{"[2024-05-06 12:00:01]正在执行其他操作，本次定时下载被忽略！"});
    EXPECT_EQ(window->NextDownTime(), "18:00");

    showTab("dxRibbon1Tab2");
    trigger("S_Start");
    setClock("2024-05-06 18:00:00");
    window->Timer3Timer();
    EXPECT_EQ(memoTexts().last(), "正在执行其他操作，本次定时下载被忽略！");
    // The monitor blocks the 18:00 download too. No later time is left that day, so the schedule
    // wraps to the first one of the next day.
    EXPECT_EQ(window->NextDownMoment(), QDateTime(QDate(2024, 5, 7), QTime(8, 0)));
}

TEST_F(MonitorTest, ScheduledPassReadsEveryListedTerminalCheckedOrNot) {
    SimTerminal& a = addSim(1);
    a.records.add(punch(1, "2024-05-06 08:00:00"));
    SimTerminal& b = addSim(2);
    b.records.add(punch(2, "2024-05-06 08:00:00"));
    addTerminalRow("1", "A", a);
    addTerminalRow("2", "B", b);
    reloadList();
    window->TerminalList().SetChecked(0, false);
    setClock("2024-05-06 11:00:00");
    schedule("12:00");
    // At 11:00 nothing is due, so this tick must leave the memo empty.
    window->Timer3Timer();
    EXPECT_TRUE(memo().isEmpty());
    // A late tick still runs the download of that time.
    setClock("2024-05-06 12:00:05");
    window->Timer3Timer();
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 2);
    // A scheduled pass adds an opening and a closing line of its own around the lines of the
    // terminals. The unchecked terminal 1 is read as well.
    EXPECT_EQ(memoTexts(),
              (QStringList{"读取考勤记录...", "1[A]读取考勤记录...",
                           "1[A]读取考勤记录完成，记录总数：1 ，读取成功：1 ", "2[B]读取考勤记录...",
                           "2[B]读取考勤记录完成，记录总数：1 ，读取成功：1 ", "读取考勤记录完成"}));
    // A single daily time comes round again the next day.
    EXPECT_EQ(window->NextDownMoment(), QDateTime(QDate(2024, 5, 7), QTime(12, 0)));
    EXPECT_TRUE(timer("Timer3")->isActive());
}

TEST_F(MonitorTest, ScheduleDialogKeepsUpToFiveTimes) {
    setClock("2024-05-06 06:00:00");
    bool stayedOpen = false;
    // Registered before the click below because the dialog is modal: S_AutoDownClick does not
    // return until it closes, and this code works the dialog meanwhile.
    WhenModal([&](QWidget* dialog) {
        auto* enable = dialog->findChild<QCheckBox*>("CB1");
        auto* time = dialog->findChild<QTimeEdit*>("S_Time");
        auto* times = dialog->findChild<QLineEdit*>("E_Time");
        auto click = [&](const char* name) { dialog->findChild<QPushButton*>(name)->click(); };
        enable->setChecked(true);
        for (int h : {18, 8, 12, 9, 10}) {
            time->setTime(QTime(h, 0));
            click("S_Add");
        }
        EXPECT_EQ(times->text(), "18:00;08:00;12:00;09:00;10:00");
        time->setTime(QTime(11, 0));
        // Five times are already listed, so this sixth one is refused.
        click("S_Add");
        EXPECT_EQ(messages.boxes.last(), "最多只能设置5个时间！");
        click("S_Clear");
        // The list is empty while the download is enabled, so OK must complain and leave the
        // dialog open. The result is kept in stayedOpen and checked after the dialog ends.
        click("S_OK");
        EXPECT_EQ(messages.boxes.last(), "需要输入定时下载的时间！");
        stayedOpen = dialog->isVisible();
        for (int h : {18, 8}) {
            time->setTime(QTime(h, 0));
            click("S_Add");
        }
        // The time edit still shows 08:00 from the loop, which makes this a duplicate.
        click("S_Add");
        EXPECT_EQ(messages.boxes.last(), "该时间已经存在！");
        click("S_OK");
    });
    window->S_AutoDownClick();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.boxes.last(), "定时下载设置完成！");
    QSqlQuery q = exec("SELECT Company, IsAutoDownRec, DownRecTime FROM BasePara");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "总公司");
    EXPECT_EQ(q.value(1).toInt(), 1);
    // The times are saved in the order they were added, not sorted.
    EXPECT_EQ(q.value(2).toString(), "18:00;08:00");
    // The earliest later time, not the first in the list.
    EXPECT_EQ(window->NextDownTime(), "08:00");
}

// The popup's picture for a punch without a photo ships beside the programs.
TEST(NoPhotoPictureTest, LiesBesideTheExecutables) {
    const QImage picture(QCoreApplication::applicationDirPath() + QStringLiteral("/NoPhoto.bmp"));
    // QImage reports no error when loading fails; a missing or undecodable file leaves a null
    // image.
    EXPECT_FALSE(picture.isNull());
}
