// The command run and the single-terminal command through the real window, against simulated
// terminals over loopback sockets.
#include "Clock.h"
#include "MainWindowFixture.h"
#include "QtPrinters.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "link/TerminalServer.h"
#include "terminal/MachineInfo.h"
#include "terminals/TerminalList.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

using namespace polldesk;

namespace {
// Drives the window's commands as a user would and checks the boxes, memo lines, item images,
// database rows and requests that result. A triggered command has finished when trigger returns,
// so the state during a run is caught by a probe or callback installed beforehand. The runs go
// through the checked terminals in list order, while the door and administrator commands take the
// selected one. Further tests cover the group tree, captions with their tool tips, the timers, and
// a terminal that dials in to the window's server.
const QString kNoneChecked = "尚未选择考勤机！";

class CommandRunTest : public MainWindowTest {
protected:
    // Three terminals "1[A]", "2[B]", "3[C]"; the second one unreachable when asked.
    void threeTerminals(bool secondReachable = true) {
        SimTerminal& a = addSim(1);
        addTerminalRow("1", "A", a);
        if (secondReachable) {
            SimTerminal& b = addSim(2);
            addTerminalRow("2", "B", b);
        } else {
            addTerminalRow("2", "B", 2, LinkTcpClient, "127.0.0.9");
        }
        SimTerminal& c = addSim(3);
        addTerminalRow("3", "C", c);
        reloadList();
    }
    QToolButton* stopButton() { return window->findChild<QToolButton*>("SP_Stop"); }
    // A run disables the ribbon as a whole, so its enabled state stands for the lock.
    bool locked() { return !window->findChild<QTabWidget*>("dxRibbon1")->isEnabled(); }
};

// An action that works on the checked terminals, and whether OK is the default button of its
// confirmation. S_Init and S_DelRec have Cancel as the default.
struct RunCase {
    const char* action;
    bool defaultOk;
};
const RunCase kRuns[] = {{"S_SyncTime", true},
                         {"S_Init", false},
                         {"S_ReadNewRec", true},
                         {"S_ReadRec", true},
                         {"S_DelRec", false}};
} // namespace

TEST_F(CommandRunTest, NothingCheckedShowsOnlyTheBox) {
    threeTerminals();
    // Items come up checked after reloadList, so each one has to be cleared.
    for (int i = 0; i < 3; ++i)
        window->TerminalList().SetChecked(i, false);
    for (const RunCase& run : kRuns) {
        // Both lists are emptied for each action because they are compared whole: a second box,
        // such as a confirmation after the notice, would fail the test.
        messages.boxes.clear();
        messages.kinds.clear();
        trigger(run.action);
        EXPECT_EQ(messages.boxes, QStringList{kNoneChecked}) << run.action;
        // An information box: the question-mark icon and OK.
        EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::Info}) << run.action;
    }
    messages.boxes.clear();
    // S_DelC is not among kRuns, but it stops at the same box when nothing is checked.
    trigger("S_DelC");
    EXPECT_EQ(messages.boxes, QStringList{kNoneChecked});
    EXPECT_TRUE(memo().isEmpty());
    // Not even a connection's first request may have gone out.
    for (const auto& sim : sims)
        EXPECT_TRUE(sim->terminal.received().empty());
}

TEST_F(CommandRunTest, ConfirmationListsTheCheckedCaptionsAndCancelEndsTheRun) {
    threeTerminals();
    // Item 1 is "2[B]", so the question must name the first and third captions and skip the middle
    // one.
    window->TerminalList().SetChecked(1, false);
    for (const RunCase& run : kRuns) {
        // An answer is used up by its question, and a question without a queued answer counts as
        // accepted, so the refusal is queued anew for each action.
        messages.answers = {false};
        trigger(run.action);
        EXPECT_EQ(messages.boxes.last(), "本操作将处理所有选择的机器：\n1[A]\n3[C]\n确定要继续吗？")
            << run.action;
        EXPECT_EQ(messages.kinds.back(),
                  run.defaultOk ? platform::MsgKind::Confirm : platform::MsgKind::ConfirmDefaultCancel)
            << run.action;
    }
    EXPECT_TRUE(memo().isEmpty());
    for (const auto& sim : sims)
        EXPECT_TRUE(sim->terminal.received().empty());
}

TEST_F(CommandRunTest, ClockRunTreatsEveryTerminalAndCannotBeStopped) {
    threeTerminals(false);
    // Both flags start at the opposite of what is expected, so the test also fails if the probe
    // never runs.
    bool stopDuringRun = true;
    bool lockedDuringRun = false;
    probeDuringRun([&] {
        stopDuringRun = stopButton()->isEnabled();
        lockedDuringRun = locked();
    });
    trigger("S_SyncTime");
    EXPECT_FALSE(stopDuringRun);
    EXPECT_TRUE(lockedDuringRun);
    EXPECT_EQ(memoTexts(),
              (QStringList{"同步考勤机时间...", "1[A]同步时间成功", "2[B]连接不到机器", "3[C]同步时间成功"}));
    EXPECT_EQ(window->StatusPanelText(), "同步考勤机完成");
    // These are list positions; the unreachable terminal keeps position 1 and does not end the run
    // for the one after it.
    for (int item : {0, 2}) {
        EXPECT_EQ(window->TerminalSubItem(item, SubOnline), "1");
        EXPECT_EQ(itemImage(item), ImageOnline);
        EXPECT_EQ(window->TerminalSubItem(item, SubModel), "R8");
    }
    EXPECT_EQ(window->TerminalSubItem(1, SubOnline), "0");
    EXPECT_EQ(itemImage(1), ImageOffline);
    EXPECT_EQ(sims[0]->requests(Cmd::SetDeviceTime), 1);
    // Index 1 in sims is terminal "3[C]", because the unreachable "2[B]" has no simulator.
    EXPECT_EQ(sims[1]->requests(Cmd::SetDeviceTime), 1);
    // After the run: the device type of the models read.
    EXPECT_EQ(Settings.DeviceType, 5);
    EXPECT_FALSE(locked());
    EXPECT_FALSE(stopButton()->isEnabled());
    EXPECT_EQ(BusyFlag, 0);
}

TEST_F(CommandRunTest, StoppableRunEnablesStopAndAFailedCommandMarksOffline) {
    threeTerminals();
    termsim::Fault refused;
    refused.status = 1;
    // The fault is tied to InitDevice, so the terminal can be reached and refuses just this
    // command. That alone must turn its image offline, and the run must still go on to "3[C]".
    sims[1]->terminal.pushFault(refused, Cmd::InitDevice);
    bool stopDuringRun = false;
    probeDuringRun([&] { stopDuringRun = stopButton()->isEnabled(); });
    trigger("S_Init");
    EXPECT_TRUE(stopDuringRun);
    EXPECT_EQ(memoTexts(),
              (QStringList{"初始化考勤机...", "1[A]初始化成功", "2[B]初始化失败", "3[C]初始化成功"}));
    EXPECT_EQ(window->StatusPanelText(), "初始化考勤机完成");
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(itemImage(1), ImageOffline);
    EXPECT_EQ(itemImage(2), ImageOnline);
    EXPECT_FALSE(stopButton()->isEnabled());
}

TEST_F(CommandRunTest, StopDuringTheFirstTerminalFinishesItAndOpensNoOther) {
    threeTerminals();
    std::vector<termsim::SimRecord> punches;
    // Sixty punches need three batches of 25, 25 and 10, so a stop during the first leaves work
    // undone on this terminal.
    for (int i = 0; i < 60; ++i)
        punches.push_back(punch(1 + i, "2024-05-06 08:00:00"));
    sims[0]->records.add(punches);
    // If the run went on to the second terminal, this punch would add a row to the 25 expected
    // below.
    sims[1]->records.add(punch(100, "2024-05-06 08:00:00"));
    TFrmMain* w = window.get();
    // The click is queued rather than made inside the terminal's callback, so it reaches the
    // window when the running command next processes events, as a real click would. Its question
    // has no queued answer and is therefore accepted.
    sims[0]->records.onBatch = [w](termsim::SimRecords&, int batch) {
        if (batch == 0)
            QMetaObject::invokeMethod(
                w, [w] { w->findChild<QToolButton*>("SP_Stop")->click(); }, Qt::QueuedConnection);
    };
    trigger("S_ReadNewRec");
    // The Stop question, then the first batch stays stored and nothing is marked read.
    EXPECT_EQ(messages.boxes.last(), "确定要结束当前的操作吗？");
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 25);
    // Storing and marking are separate steps: the 25 stored punches still count as new on the
    // terminal, because the run ended before the marking.
    EXPECT_EQ(sims[0]->records.readCount(), 0);
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_TRUE(sims[1]->terminal.received().empty());
    EXPECT_TRUE(sims[2]->terminal.received().empty());
    EXPECT_EQ(window->StatusPanelText(), "结束当前操作");
    EXPECT_EQ(memoTexts().last(), "结束当前操作");
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_FALSE(stopButton()->isEnabled());
}

TEST_F(CommandRunTest, OpenDoorOnTheSelectedTerminal) {
    SimTerminal& door = addSim(1, "R8");
    addTerminalRow("1", "A", door);
    SimTerminal& noDoor = addSim(2, "KR-S");
    addTerminalRow("2", "B", noDoor);
    addTerminalRow("3", "C", 3, LinkTcpClient, "127.0.0.9");
    reloadList();
    // The three items give the three outcomes in turn: the door opens, the model lacks the
    // function, and the terminal cannot be reached.
    for (int item : {0, 1, 2}) {
        window->TerminalList().SelectItem(item);
        trigger("S_OpenDoor");
    }
    EXPECT_EQ(memoTexts(), (QStringList{"1[A]软件开门成功", "2[B]该机型无此功能KR-S", "3[C]连接不到机器"}));
    EXPECT_EQ(door.records.doorOpenCount, 1);
    // The model is checked before the command is sent, so the terminal never sees a door request.
    EXPECT_EQ(noDoor.requests(Cmd::OpenDoor), 0);
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(itemImage(1), ImageOnline); // reached, only without a door relay
    EXPECT_EQ(itemImage(2), ImageOffline);
    // A single-terminal command holds the busy flag only while its link is open.
    EXPECT_EQ(BusyFlag, 0);

    // A double click opens the door only on device types with door relays.
    window->TerminalList().SelectItem(0);
    // The type is set by hand to show that the double click goes by this global and not by the
    // selected terminal: the same R8 stays shut with 1 and opens with 5.
    Settings.DeviceType = 1;
    window->cxListView1DblClick();
    EXPECT_EQ(door.records.doorOpenCount, 1);
    Settings.DeviceType = 5;
    window->cxListView1DblClick();
    EXPECT_EQ(door.records.doorOpenCount, 2);

    // The pop-up menu opened over empty space disables the menu entry; the double click still opens.
    window->TerminalList().SelectItem(-1);
    window->dxPopupMenu1Popup();
    window->TerminalList().SelectItem(0);
    window->cxListView1DblClick();
    EXPECT_EQ(door.records.doorOpenCount, 3);
}

TEST_F(CommandRunTest, ClearAdministratorsAsksWithCancelAsDefault) {
    SimTerminal& sim = addSim(1);
    addTerminalRow("1", "A", sim);
    reloadList();
    window->TerminalList().SelectItem(0);
    // One refusal is queued, so the first trigger clears nothing; the second finds no queued
    // answer, is accepted and clears once.
    messages.answers = {false};
    trigger("S_ClearMG");
    EXPECT_EQ(messages.boxes.last(), "确定要清除设备上的管理员吗？");
    EXPECT_EQ(messages.kinds.back(), platform::MsgKind::ConfirmDefaultCancel);
    EXPECT_EQ(sim.records.adminClearCount, 0);
    trigger("S_ClearMG");
    EXPECT_EQ(sim.records.adminClearCount, 1);
    EXPECT_EQ(memoTexts().last(), "1[A]清除管理员成功");
}

TEST_F(CommandRunTest, GroupTreeShowsOneGroupCheckedAndOffline) {
    // Two rows share Floorid 2 and the third has 0, so choosing the group must drop "11[Eleven]".
    addTerminalRow("9", "Nine", 9, LinkTcpClient, "10.0.0.9", 2);
    addTerminalRow("10", "Ten", 10, LinkSerialPort, "3", 2);
    addTerminalRow("11", "Eleven", 11, LinkTcpClient, "10.0.0.11", 0);
    // With no baud rate stored, the list is expected to show "5" in that column.
    QSqlQuery q = exec("UPDATE FingerClient SET Baudrate = NULL");
    reloadList();
    // Text order of the numbers.
    ASSERT_EQ(window->TerminalCount(), 3);
    // As text "10" comes before "11" and "11" before "9", which puts terminal 9 last.
    EXPECT_EQ(window->TerminalCaption(0), "10[Ten]");
    EXPECT_EQ(window->TerminalCaption(2), "9[Nine]");

    auto* tree = window->findChild<QTreeWidget*>("cxTreeView2");
    // Groups count from 0 in the table and from 1 in the tree's label, so child 2 is Floorid 2.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2)); // "第3组"
    window->cxTreeView2Click();
    ASSERT_EQ(window->TerminalCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(window->TerminalChecked(i));
        EXPECT_EQ(window->TerminalSubItem(i, SubOnline), "0");
        EXPECT_EQ(window->TerminalSubItem(i, SubBaudRate), "5");
        EXPECT_EQ(window->TerminalSubItem(i, SubModel), "");
        EXPECT_EQ(itemImage(i), ImageOffline);
    }
    // For a serial terminal the IPaddress column holds the port: the "3" written above appears as
    // the serial port number, and no address is shown.
    EXPECT_EQ(window->DetailText(0),
              "机器编号：10\n机器名称：Ten\n机器序列号：10\n连接方式：RS485\n串口号：3\n"
              "连接状态：异常");

    // This click inverts the checks, so the checked items become unchecked; the next one checks
    // them all again.
    window->S_OtherClick();
    EXPECT_FALSE(window->TerminalChecked(0));
    window->S_AllClick();
    EXPECT_TRUE(window->TerminalChecked(1));
}

// Captions show whole however many terminals the list holds and whichever comes first; over an
// item the tool tip names the terminal, over the selected one it gives the click's details.
TEST(TerminalList, LongCaptionsShowWholeWithTheirNameAsToolTip) {
    TTerminalList list;
    list.resize(900, 400);
    const QStringList captions{"1[大门]", "2[Main entrance north gate]",
                               "3[仓库东侧出入口考勤机办公楼三层东侧大会议室]",
                               "4[Warehouse-East-Entrance-Terminal]"};
    for (const QString& caption : captions)
        list.AddItem(caption, {});
    // The item rectangles are read below, so the list must be shown and laid out first.
    list.show();
    QApplication::processEvents();
    for (int i = 0; i < captions.size(); ++i) {
        const QModelIndex index = list.model()->index(i, 0);
        const QRect shown = list.visualRect(index);
        const QFontMetrics metrics(list.font());
        // The text's own height when wrapped to the cell's width: the cell has room for all of it.
        const int text =
            metrics.boundingRect(QRect(0, 0, shown.width(), 1000), Qt::TextWordWrap, captions[i]).height();
        EXPECT_GE(shown.height(), list.iconSize().height() + text) << captions[i].toStdString();

        // The help event is sent straight to the viewport, where an item view handles tool tips,
        // so the test needs no real pointer and no hover delay.
        QHelpEvent tip(QEvent::ToolTip, shown.center(), list.viewport()->mapToGlobal(shown.center()));
        QApplication::sendEvent(list.viewport(), &tip);
        EXPECT_EQ(QToolTip::text(), captions[i]);
    }
    // Once an item is selected, the list's own tool tip replaces the caption over that item.
    list.SelectItem(1);
    list.setToolTip("details");
    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    QHelpEvent tip(QEvent::ToolTip, second, list.viewport()->mapToGlobal(second));
    QApplication::sendEvent(list.viewport(), &tip);
    EXPECT_EQ(QToolTip::text(), "details");
    // The tip is global to the application and would otherwise stay up after the list is gone.
    QToolTip::hideText();
}

TEST_F(CommandRunTest, TimersDoNotStartWhileASingleTerminalLinkIsOpen) {
    SimTerminal& sim = addSim(1);
    addTerminalRow("1", "A", sim);
    reloadList();
    exec("INSERT INTO BasePara (Company, IsAutoDownRec, DownRecTime) VALUES ('X', 1, '12:00')");
    // At 11:00 the download set for 12:00 still lies ahead when it is scheduled.
    platform::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(11, 0)); });
    QString error;
    ASSERT_TRUE(window->ScheduleAutoDownload(&error));
    window->TerminalList().SelectItem(0);
    // Neither 0 nor 1, so a probe that never ran cannot pass for a flag value.
    int busyInside = -1;
    // Runs inside the door command, when its reply has come and the link is still open.
    probeDuringRun([&] {
        busyInside = BusyFlag;
        // The clock jumps to one second past the download time and the timer handlers are called
        // by hand, so the download is due exactly while the door link is open.
        platform::setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(12, 0, 1)); });
        window->Timer3Timer();
        window->Timer1Timer();
    });
    trigger("S_OpenDoor");
    EXPECT_EQ(busyInside, 1);
    // The note about the skipped download comes first because the probe ran inside the door
    // command, whose own line follows when it ends.
    EXPECT_EQ(memoTexts(), (QStringList{"正在执行其他操作，本次定时下载被忽略！", "1[A]软件开门成功"}));
    // No request for the record count means the download did not begin.
    EXPECT_EQ(sim.requests(Cmd::GetRecordCount), 0);
    EXPECT_EQ(BusyFlag, 0);
}

// A terminal on the server link damages a batch's first reply and answers its repeat behind a busy
// frame only after the exchange gave up (busy frames do not lengthen the wait there), the next
// repeat soon after. The late reply is never taken for the next batch: the download through the
// window stores every punch before any is marked read.
TEST_F(MainWindowTest, ALateReplyOnTheServerLinkLosesNoPunch) {
    Settings.NET_RespTimeout = 1;
    // This terminal is not made with addSim because it does not listen: it connects to the
    // window's server through the ClientLink below.
    SimTerminal sim(5, QStringLiteral("R8"));
    std::vector<termsim::SimRecord> punches;
    for (int i = 0; i < 75; ++i)
        punches.push_back(punch(1 + i, "2024-05-06 08:00:00"));
    sim.records.add(punches);
    // The first repeat's 1400 ms outlasts the response wait set above, so its reply arrives when
    // nobody expects it any more; the 300 ms of the next repeat falls within the wait.
    sim.records.setBatchFault(1, {.damaged = 1, .lateAgainMs = {1400, 300}});
    // Port 0 lets the system choose a free port, which serverPort then reports to the connecting
    // side.
    ASSERT_TRUE(window->Server().Start(0));
    addTerminalRow("5", "S", 5, LinkServer, "");
    reloadList();
    termsim::ClientLink link(sim.terminal);
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), window->Server().serverPort()));
    QElapsedTimer t;
    t.start();
    // Both ends of the connection live in this thread, so events must be processed for the server
    // to notice the terminal and mark it online. The loop gives up after three seconds, and the
    // ASSERT keeps the download from starting without a link.
    while (itemImage(0) != ImageOnline && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(itemImage(0), ImageOnline);

    trigger("S_ReadNewRec");
    // Rows and read marks must both reach 75: fewer rows with all punches marked would mean
    // punches lost for good.
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 75);
    EXPECT_EQ(sim.records.readCount(), 75);
    EXPECT_TRUE(memoTexts().contains("5[S]读取考勤记录完成，记录总数：75 ，读取成功：75 "))
        << memoTexts().join('\n').toStdString();
    // The link and the terminal are locals that go before TearDown destroys the window, so the
    // connection and the server are closed first.
    link.disconnect();
    window->Server().Stop();
}
