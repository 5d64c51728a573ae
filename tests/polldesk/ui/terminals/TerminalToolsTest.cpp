// The context-menu dialogs on the selected terminal against simulated terminals: network settings,
// terminal information, device number, messages, compare photos and the operation log.
#include "Clock.h"
#include "MainWindowFixture.h"
#include "MessageBox.h"
#include "QtPrinters.h"
#include "SimOpLog.h"
#include "SimStore.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "link/Frame.h"
#include "link/Link.h"
#include "records/OperationLog.h"
#include "records/UnitAttPic.h"
#include "terminal/AttPhotos.h"
#include "terminal/MachineInfo.h"
#include "terminal/TermMessages.h"
#include "terminals/TerminalList.h"
#include "terminals/UnitMessage.h"
#include "terminals/UnitNetinfo.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace polldesk;

namespace {

// Acts on the next modal dialog once `ready` holds for it (a dialog that reads its terminal when
// shown is ready when the reading is done).
// Returns the watching timer, gone once it acted.
QPointer<QTimer> WhenReady(std::function<bool(QWidget*)> ready, std::function<void(QWidget*)> act) {
    // The timer has no parent and deletes itself after acting. If no dialog comes it keeps
    // running, so a test that expects none has to delete it through the returned pointer.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        // The ticks arrive through the event loop that runs while the dialog is open and the
        // triggering call in the test has not returned. With no dialog, or one that is not ready,
        // the next tick tries again.
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !ready(dialog)) return;
        // Stopped before `act`, because clicks made there may process events, and a further tick
        // would then act a second time.
        timer->stop();
        // Deleting the timer directly would destroy the running lambda together with its captured
        // `act`; `deleteLater` waits until control is back in the event loop.
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
    return timer;
}
QPointer<QTimer> WhenShown(std::function<void(QWidget*)> act) {
    return WhenReady([](QWidget*) { return true; }, std::move(act));
}

// A loopback port this test holds bound without listening: a connection to it is refused at once,
// and no other program can listen there while the test runs.
class RefusingPort {
public:
    // Binding with port 0 lets the system choose a free port, and `getsockname` tells which one it
    // was. A failure at any step leaves `port_` at 0, which the test using this class checks for.
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time and could give up the port while the
    // other object still counts on it.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

// Reports a missing widget by name without ending the test; `text` and `click` use the returned
// pointer directly.
template <typename T> T* child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(name);
    EXPECT_TRUE(w) << name;
    return w;
}
QString text(QWidget* dialog, const char* name) {
    return child<QLineEdit>(dialog, name)->text();
}
void click(QWidget* dialog, const char* name) {
    child<QPushButton>(dialog, name)->click();
}

class TerminalToolsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Fixes the time at 2024-03-05 10:00, so the dates in an added message do not depend on
        // the day of the run.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); });
    }
    // One simulated terminal of `model` in the list, selected.
    SimTerminal& single(const QString& model, uint32_t id = 77) {
        // The order matters: the list is loaded from the table, and an item can be selected once
        // it is there. The commands under test work on that selection.
        SimTerminal& sim = addSim(id, model);
        addTerminalRow("1", "Gate", sim);
        reloadList();
        window->TerminalList().SelectItem(0);
        return sim;
    }
    // Collects the payloads of the requests with this command code, in the order in which the
    // terminal received them.
    std::vector<QByteArray> sent(const SimTerminal& sim, uint8_t code) const {
        std::vector<QByteArray> out;
        for (const auto& r : sim.terminal.received())
            if (r.code == code) out.push_back(r.data);
        return out;
    }
    QString queryText(const QString& sql) {
        QSqlQuery q = exec(sql);
        return q.next() ? q.value(0).toString() : QString();
    }
};

// ---- Network settings

TEST_F(TerminalToolsTest, NetworkDialogShowsTheBlockAndSendsNothingWithNoBoxChecked) {
    SimTerminal& sim = single("R8");
    bool closed = false;
    WhenShown([&](QWidget* d) {
        EXPECT_EQ(text(d, "Edit1"), "192.168.1.201");
        EXPECT_EQ(text(d, "Edit2"), "192.168.1.1");
        EXPECT_EQ(text(d, "Edit3"), "255.255.255.0");
        EXPECT_EQ(text(d, "Edit4"), "00-1A-2B-3C-4D-5E");
        EXPECT_EQ(text(d, "Edit5"), "192.168.1.100");
        // Each address shows whole: the field is wider than its text.
        for (const char* name : {"Edit1", "Edit4"}) {
            auto* e = child<QLineEdit>(d, name);
            EXPECT_GT(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 4) << name;
        }
        EXPECT_EQ(child<QComboBox>(d, "CB6_Flag")->currentIndex(), 0);
        EXPECT_FALSE(child<QLineEdit>(d, "Edit3")->isEnabled());
        // The checkbox opens and closes its field. It ends unchecked, so `S_OK` finds nothing to
        // write and just closes the dialog.
        child<QCheckBox>(d, "CB3")->setChecked(true);
        EXPECT_TRUE(child<QLineEdit>(d, "Edit3")->isEnabled());
        child<QCheckBox>(d, "CB3")->setChecked(false);
        EXPECT_FALSE(child<QLineEdit>(d, "Edit3")->isEnabled());
        click(d, "S_OK");
        // Recorded while the dialog surely still exists; it may be gone once `trigger` has
        // returned.
        closed = !d->isVisible();
    });
    trigger("S_Setlan");
    EXPECT_TRUE(closed);
    EXPECT_EQ(sim.requests(Cmd::GetNetParams), 1);
    EXPECT_EQ(sim.requests(Cmd::SetNetParams), 0);
    EXPECT_EQ(itemImage(0), ImageOnline);
    EXPECT_EQ(LinkOpenFlag, 0);
}

TEST_F(TerminalToolsTest, NetworkWriteChangesTheCheckedFieldsOnly) {
    SimTerminal& sim = single("R8");
    {
        // The state is shared with the simulator, so it is changed under its mutex. The lock ends
        // with this block, before the dialog needs the terminal.
        std::lock_guard g(sim.terminal.mutex());
        sim.state->net[23] = 0x00; // port 80, which the write replaces
        sim.state->net[24] = 0x50;
    }
    WhenShown([&](QWidget* d) {
        // A scheduled pass served another terminal meanwhile.
        MachineInfo.DeviceId = 999;
        // The dialog has to keep the address and id it was opened with; a write that took them
        // from `MachineInfo` now would go to 127.0.0.99.
        MachineInfo.Address = "127.0.0.99";
        child<QCheckBox>(d, "CB1")->setChecked(true);
        child<QLineEdit>(d, "Edit1")->setText("10.0.0.5");
        child<QCheckBox>(d, "CB6")->setChecked(true);
        child<QComboBox>(d, "CB6_Flag")->setCurrentIndex(1);
        click(d, "S_OK");
    });
    trigger("S_Setlan");
    EXPECT_EQ(messages.boxes, QStringList{"设置网络参数成功，需要重新启动考勤机！"});
    std::lock_guard g(sim.terminal.mutex());
    // Bytes 0 to 3 are the new address. Bytes 4 to 21 are the mask, MAC, gateway and server,
    // unchanged because their boxes are not checked. Bytes 23 and 24 go from 80 to 0x1392, 5010,
    // although the test touches no field for the port.
    const std::array<uint8_t, 27> expected = {10,   0,    0,    5,    255,  255,  255,  0, 0x00,
                                              0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 192,  168,  1, 1,
                                              192,  168,  1,    100,  0x07, 0x13, 0x92, 1, 0x09};
    EXPECT_EQ(sim.state->net, expected);
    EXPECT_EQ(queryText("SELECT IPaddress FROM FingerClient WHERE Clientid = 77"), "10.0.0.5");
    // The list keeps its address until it is loaded again.
    EXPECT_EQ(window->TerminalSubItem(0, SubAddress), sim.address);
}

TEST_F(TerminalToolsTest, InvalidFieldsAreRefusedWithTheirMessage) {
    SimTerminal& sim = single("R8");
    const struct {
        const char* box;
        const char* edit;
        const char* text;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"CB1", "Edit1", "255.255.255.255", "输入的IP不合法！"},
        {"CB1", "Edit1", "10.0.0", "输入的IP不合法！"},
        {"CB1", "Edit1", "10.0.0.256", "输入的IP不合法！"},
        {"CB2", "Edit2", "255.255.255.255", "输入的默认网关不合法！"},
        {"CB3", "Edit3", "255.255.255.255", "输入的子网掩码不合法！"},
        {"CB4", "Edit4", "00-1A-2B", "输入的MAC地址不合法！"},
        {"CB4", "Edit4", "00-1G-2B-3C-4D-5E", "输入的MAC地址不合法！"},
        {"CB5", "Edit5", "255.255.255.255", "输入的服务器IP不合法！"},
        {"CB4", "Edit4", "00:1A:2B:3C:4D:5F", nullptr},
    };
    for (const auto& c : cases) {
        messages.boxes.clear();
        bool open = false;
        bool okEnabled = false;
        WhenShown([&](QWidget* d) {
            child<QCheckBox>(d, c.box)->setChecked(true);
            child<QLineEdit>(d, c.edit)->setText(c.text);
            click(d, "S_OK");
            open = d->isVisible();
            okEnabled = child<QPushButton>(d, "S_OK")->isEnabled();
            if (open) {
                // The focus goes to the refused field. Where the test window is not active there
                // is no focus widget, and that is accepted too.
                EXPECT_TRUE(child<QLineEdit>(d, c.edit)->hasFocus() || !QApplication::focusWidget());
                click(d, "S_Exit");
            }
        });
        trigger("S_Setlan");
        EXPECT_EQ(open, c.message != nullptr) << c.text;
        // Refused input leaves OK enabled for another try, in contrast to a failed write, which
        // the next test covers.
        EXPECT_TRUE(okEnabled || !open) << c.text;
        EXPECT_EQ(messages.boxes.value(0), c.message ? c.message : "设置网络参数成功，需要重新启动考勤机！")
            << c.text;
        EXPECT_EQ(LinkOpenFlag, 0) << c.text;
    }
    // Eight rows are refused before anything is sent, so the one write belongs to the last row.
    EXPECT_EQ(sim.requests(Cmd::SetNetParams), 1);
    std::lock_guard g(sim.terminal.mutex());
    EXPECT_EQ(sim.state->net[13], 0x5F);
}

TEST_F(TerminalToolsTest, FailedNetworkWriteKeepsTheDialogWithOkDisabled) {
    SimTerminal& sim = single("R8");
    bool open = false;
    bool okEnabled = true;
    WhenShown([&](QWidget* d) {
        termsim::Fault refused;
        refused.status = 1;
        // Queued after the dialog has read its block, and for this command alone, so that the
        // reading succeeds and the write is answered with status 1.
        sim.terminal.pushFault(refused, Cmd::SetNetParams);
        child<QCheckBox>(d, "CB1")->setChecked(true);
        click(d, "S_OK");
        open = d->isVisible();
        okEnabled = child<QPushButton>(d, "S_OK")->isEnabled();
        click(d, "S_Exit");
    });
    trigger("S_Setlan");
    EXPECT_TRUE(open);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(messages.boxes, QStringList{"设置网络参数失败！"});
    EXPECT_EQ(itemImage(0), ImageOffline);
    EXPECT_EQ(queryText("SELECT IPaddress FROM FingerClient WHERE Clientid = 77"), sim.address);
}

TEST_F(TerminalToolsTest, ModelWithoutTheFeatureGetsNoDialog) {
    // `command` is a request that belongs to the feature; a count of 0 shows that the model is
    // checked before it is sent.
    const struct {
        const char* model;
        const char* action;
        uint8_t command; // never sent
        int image;       // the network command leaves the mark as it was
    } cases[] = {{"A300", "S_Setlan", Cmd::GetNetParams, ImageOffline},
                 {"KR-S", "S_Message", Cmd::ReadMessageIndex, ImageOnline},
                 {"KR700", "S_AttPic", Cmd::GetAttPicCount, ImageOnline},
                 {"R8R", "S_DownLoadLog", Cmd::DownloadOperationLog, ImageOnline}};
    uint32_t id = 100;
    for (const auto& c : cases) {
        // The list and the table are both emptied, so the new terminal is item 0 again and the
        // sole owner of number 1.
        window->TerminalList().Clear();
        exec("DELETE FROM FingerClient");
        SimTerminal& sim = single(c.model, ++id);
        window->infoLines.clear();
        bool dialog = false;
        // Expected to find nothing. Should a dialog appear, it is closed so that `trigger` can
        // return, and the flag reports it.
        QPointer<QTimer> watch = WhenShown([&](QWidget* d) {
            dialog = true;
            d->close();
        });
        trigger(c.action);
        QApplication::processEvents();
        // A timer that never acted is still running and would close a dialog opened later. If it
        // did act, the pointer is null, and deleting null does nothing.
        delete watch;
        EXPECT_FALSE(dialog) << c.action;
        EXPECT_EQ(memoTexts(), QStringList{QString("1[Gate]该机型无此功能") + c.model}) << c.action;
        EXPECT_EQ(sim.requests(c.command), 0) << c.action;
        EXPECT_EQ(itemImage(0), c.image) << c.action;
        EXPECT_EQ(BusyFlag, 0);
        EXPECT_EQ(LinkOpenFlag, 0);
    }
}

TEST_F(TerminalToolsTest, UnreachableTerminalGetsNoDialog) {
    const RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    // Terminals on a network link are reached at this port. The connection is refused at once, so
    // the six commands fail without waiting for a timeout.
    Settings.NETPort = refusing.port();
    addTerminalRow("1", "Gate", 77, LinkTcpClient, "127.0.0.1");
    reloadList();
    window->TerminalList().SelectItem(0);
    for (const char* action :
         {"S_Setlan", "S_UnitInfo", "S_MachineNumber", "S_Message", "S_AttPic", "S_DownLoadLog"}) {
        window->infoLines.clear();
        // Set to "1" before each command, so the "0" checked below is the work of that command and
        // not left over from the one before.
        window->SetTerminalSubItem(0, SubOnline, "1");
        bool dialog = false;
        QPointer<QTimer> watch = WhenShown([&](QWidget* d) {
            dialog = true;
            d->close();
        });
        trigger(action);
        QApplication::processEvents();
        delete watch;
        EXPECT_FALSE(dialog) << action;
        EXPECT_EQ(memoTexts(), QStringList{"1[Gate]连接不到机器"}) << action;
        EXPECT_EQ(window->TerminalSubItem(0, SubOnline), "0") << action;
        EXPECT_EQ(LinkOpenFlag, 0) << action;
    }
}

TEST(NetAddressText, DecimalQuadsOnly) {
    std::array<uint8_t, 4> b{};
    EXPECT_TRUE(NetAddressBytes("10.1.2.3", b));
    EXPECT_EQ(b, (std::array<uint8_t, 4>{10, 1, 2, 3}));
    // Four decimal parts and nothing else: a hex part, a fifth part and a trailing blank are
    // refused, and so is the broadcast address.
    for (const char* refused : {"", "10.1", "0x0A.1.2.3", "1.2.3.4.5", "1.2.3.4 ", "255.255.255.255"})
        EXPECT_FALSE(NetAddressBytes(refused, b)) << refused;
    std::array<uint8_t, 6> mac{};
    EXPECT_TRUE(MacAddressBytes("00-1a-2B-3C-4D-5E", mac));
    EXPECT_EQ(mac[1], 0x1A);
    // A blank separates as well as a dash does, and the last part may have a single digit: 5
    // becomes 0x05. Without separators the twelve digits are refused.
    EXPECT_TRUE(MacAddressBytes("00 1A 2B 3C 4D 5", mac));
    EXPECT_EQ(mac[5], 0x05);
    EXPECT_FALSE(MacAddressBytes("001A2B3C4D5E", mac));
}

// ---- Terminal information

TEST_F(TerminalToolsTest, InformationShowsCountersVersionAndSerialOrId) {
    // The revision decides what `Edit8` shows and which command fetches it: 0x01 gives the device
    // id 77, 0x02 the serial number.
    const struct {
        uint8_t revision;
        const char* edit8;
        uint8_t command;
    } cases[] = {{0x01, "77", Cmd::GetDeviceIdAlt}, {0x02, "SNR800000001", Cmd::GetSerialNumber}};
    SimTerminal& sim = single("R8");
    Settings.DeviceType = 4;
    sim.records.users = 3;
    sim.records.fingerprints = 5;
    sim.records.passwords = 1;
    sim.records.cards = 2;
    // Two punches, with the read count set to 1, give the "1" and "2" expected in `Edit5` and
    // `Edit6`.
    sim.records.add({punch(1, "2024-03-01 08:00:00"), punch(2, "2024-03-01 08:01:00")});
    sim.records.setReadCount(1);
    for (const auto& c : cases) {
        {
            std::lock_guard g(sim.terminal.mutex());
            sim.state->revision = c.revision;
        }
        QStringList edits;
        bool fingerprintsEnabled = true;
        WhenReady(
            [](QWidget* d) {
                // An enabled `S_Get` alone does not prove that the reading is over, since it may
                // not have begun yet, so `Edit1` must be filled as well.
                return child<QPushButton>(d, "S_Get")->isEnabled() && !text(d, "Edit1").isEmpty();
            },
            [&](QWidget* d) {
                for (int i = 1; i <= 8; ++i)
                    edits << text(d, QString("Edit%1").arg(i).toLatin1().constData());
                fingerprintsEnabled = child<QLineEdit>(d, "Edit2")->isEnabled();
                click(d, "S_Exit");
            });
        // One terminal serves both rounds and its request counts run on, so the increase is
        // compared and not the total.
        const int before = sim.requests(c.command);
        trigger("S_UnitInfo");
        EXPECT_EQ(edits, (QStringList{"3", "5", "1", "2", "1", "2", "V6.00.80", c.edit8}));
        EXPECT_FALSE(fingerprintsEnabled);
        EXPECT_EQ(sim.requests(c.command), before + 1);
        EXPECT_EQ(itemImage(0), ImageOnline);
        EXPECT_EQ(BusyFlag, 0);
        EXPECT_EQ(LinkOpenFlag, 0);
    }
    EXPECT_TRUE(messages.boxes.isEmpty());
}

TEST_F(TerminalToolsTest, InformationShowsALongSerialNumberWhole) {
    SimTerminal& sim = single("R8");
    sim.state->serial = "WWWWMMMMWWWWMMMM";
    QString serial;
    int room = 0;
    int needed = 0;
    WhenReady(
        [](QWidget* d) { return child<QPushButton>(d, "S_Get")->isEnabled() && !text(d, "Edit8").isEmpty(); },
        [&](QWidget* d) {
            // Lets a pending layout finish, so the width measured is the final one.
            QApplication::processEvents();
            auto* edit = child<QLineEdit>(d, "Edit8");
            serial = edit->text();
            // An edit returns its whole text even when part of it is scrolled out of sight, so the
            // room inside the frame is compared with the width of the text.
            room = edit->contentsRect().width();
            needed = edit->fontMetrics().horizontalAdvance(serial);
            click(d, "S_Exit");
        });
    trigger("S_UnitInfo");
    EXPECT_EQ(serial, "WWWWMMMMWWWWMMMM");
    EXPECT_GT(room, needed);
}

TEST_F(TerminalToolsTest, InformationShowsWhatItGotAndABoxPerFailure) {
    SimTerminal& sim = single("R8");
    termsim::Fault refused;
    refused.status = 1;
    // The counters are still read, hence the "0" in `Edit1`, while `Edit7` stays blank for lack of
    // the parameters.
    sim.terminal.pushFault(refused, Cmd::GetDeviceParams);
    QStringList edits;
    WhenReady(
        [](QWidget* d) { return child<QPushButton>(d, "S_Get")->isEnabled() && !text(d, "Edit1").isEmpty(); },
        [&](QWidget* d) {
            edits << text(d, "Edit1") << text(d, "Edit7") << text(d, "Edit8");
            // A failed counter read leaves every field empty.
            sim.terminal.pushFault(refused, Cmd::GetRecordCount);
            // The reading is done within the click, so the fields can be compared on the next line
            // without waiting.
            click(d, "S_Get");
            edits << text(d, "Edit1") << text(d, "Edit8");
            click(d, "S_Exit");
        });
    trigger("S_UnitInfo");
    // Without parameters the id stands in for the serial number.
    EXPECT_EQ(edits, (QStringList{"0", "", "77", "", ""}));
    // One box is for the refused parameters on opening, the other for the refused counters on the
    // second reading.
    EXPECT_EQ(messages.boxes, (QStringList{"获取终端信息失败！", "获取终端信息失败！"}));
    EXPECT_EQ(itemImage(0), ImageOffline);
}

// ---- Device number

TEST_F(TerminalToolsTest, DeviceNumberIsReadAndWrittenWithTheModelsCommands) {
    // The two models use different pairs of commands; the counts of `get` and `set` below show
    // that each terminal received its own pair.
    const struct {
        const char* model;
        const char* typed;
        uint32_t expected;
        uint8_t get;
        uint8_t set;
    } cases[] = {{"R8", "88", 88, Cmd::GetDeviceIdAlt, Cmd::SetDeviceIdAlt},
                 {"KR700", "", 1, Cmd::GetDeviceId, Cmd::SetDeviceId}};
    uint32_t id = 70;
    for (const auto& c : cases) {
        window->TerminalList().Clear();
        exec("DELETE FROM FingerClient");
        SimTerminal& sim = single(c.model, ++id);
        window->infoLines.clear();
        QString shown;
        WhenShown([&](QWidget* d) {
            shown = text(d, "Edit1");
            // A scheduled pass served another terminal meanwhile.
            MachineInfo.DeviceId = 999;
            // This model and the id 999 would mislead a write that looked at `MachineInfo` now;
            // the dialog has to go by what it was opened with.
            MachineInfo.Model = "KR-S";
            child<QLineEdit>(d, "Edit1")->setText(c.typed);
            click(d, "Button1");
        });
        trigger("S_MachineNumber");
        EXPECT_EQ(shown, QString::number(id)) << c.model;
        EXPECT_EQ(sim.terminal.deviceId(), c.expected) << c.model;
        EXPECT_EQ(sim.requests(c.get), 1) << c.model;
        EXPECT_EQ(sim.requests(c.set), 1) << c.model;
        // One model query serves the whole dialog, so the write does not ask for the model again.
        EXPECT_EQ(sim.requests(Cmd::GetDeviceModel), 1) << c.model;
        EXPECT_EQ(memoTexts(), QStringList{"1[Gate]设置机器号成功！"}) << c.model;
        // The list and the table keep the old id.
        EXPECT_EQ(window->TerminalSubItem(0, SubDeviceId), QString::number(id));
        EXPECT_EQ(queryText("SELECT Clientid FROM FingerClient"), QString::number(id));
        EXPECT_EQ(LinkOpenFlag, 0);
    }
}

TEST_F(TerminalToolsTest, FailedIdReadProposesTheListedId) {
    SimTerminal& sim = single("R8");
    termsim::Fault refused;
    refused.status = 1;
    // Refuses the reading of the id. The dialog still opens, with 77 taken from the list.
    sim.terminal.pushFault(refused, Cmd::GetDeviceIdAlt);
    QString shown;
    WhenShown([&](QWidget* d) {
        shown = text(d, "Edit1");
        click(d, "Button2");
    });
    trigger("S_MachineNumber");
    EXPECT_EQ(shown, "77");
    EXPECT_EQ(messages.boxes, QStringList{"获取终端信息失败！"});
    EXPECT_EQ(itemImage(0), ImageOffline);
    EXPECT_EQ(sim.requests(Cmd::SetDeviceIdAlt), 0);
}

// Device ids are 32 bits: one of ten digits shows whole, though eight digits are all one can type.
TEST_F(TerminalToolsTest, DeviceNumberShowsATenDigitIdWhole) {
    single("R8", 4000000000u);
    QString shown, typed;
    WhenShown([&](QWidget* d) {
        shown = text(d, "Edit1");
        auto* edit = child<QLineEdit>(d, "Edit1");
        // The first typed digit replaces the selected text, so the eight-digit limit then counts
        // from an empty edit and the ninth digit is dropped.
        edit->selectAll();
        QTest::keyClicks(edit, "123456789");
        typed = edit->text();
        click(d, "Button2");
    });
    trigger("S_MachineNumber");
    EXPECT_EQ(shown, "4000000000");
    EXPECT_EQ(typed, "12345678");
}

// ---- Messages

class MessageDialogTest : public TerminalToolsTest {
protected:
    SimTerminal& start(const QString& model) {
        SimTerminal& sim = single(model);
        // The handlers and the test share `slotState`, so `fill` can place messages without a
        // request and a test can see which slots are in use.
        termsim::InstallMessageHandlers(sim.terminal, slotState);
        exec("INSERT INTO Dept (Deptid, DeptName) VALUES (3, 'Sales')");
        // User 123 is on record, while 124 and 999, which tests below use, are not.
        exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('123', 'Li', 3)");
        return sim;
    }
    // A slot as an add request fills it.
    void fill(int slot, uint64_t user, const QByteArray& text) {
        auto& s = slotState->stored[static_cast<size_t>(slot)];
        s.fill(0);
        // Five bytes, high byte first, by shifts of 32, 24, 16, 8 and 0: user 123 becomes 00 00 00
        // 00 7B.
        for (int i = 0; i < 5; ++i)
            s[static_cast<size_t>(i)] = uint8_t(user >> (32 - 8 * i));
        // The first and last day, each as the year since 2000, month and day: 2024-03-01 to
        // 2024-03-31. They fill bytes 5 to 10, and the text starts at byte 11.
        const uint8_t days[6] = {24, 3, 1, 24, 3, 31};
        std::copy(days, days + 6, s.begin() + 5);
        std::copy(text.begin(), text.end(), s.begin() + 11);
    }
    QStringList rows(QWidget* d) {
        auto* view = child<QTableView>(d, "cxGrid1DBTableView1");
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                cells << view->model()->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    }
    std::shared_ptr<termsim::MessageState> slotState = std::make_shared<termsim::MessageState>();
};

TEST_F(MessageDialogTest, ReadingListsSlotsWithNamesAndTexts) {
    start("R8");
    fill(0, 123, "Hello");
    fill(3, 0, QString("大家好").toUtf8());
    fill(5, 999, "Who");
    QStringList listed;
    WhenShown([&](QWidget* d) {
        click(d, "S_Read");
        listed = rows(d);
        d->close();
    });
    trigger("S_Message");
    // Empty slots are skipped, and the first column keeps the slot number. User 0 makes a public
    // message, while 999 makes a personal one with a blank name.
    EXPECT_EQ(listed, (QStringList{"0|私人消息|123|Li|2024-03-01|2024-03-31|Hello",
                                   "3|公共消息|0||2024-03-01|2024-03-31|大家好",
                                   "5|私人消息|999||2024-03-01|2024-03-31|Who"}));
    // The list is emptied when the dialog closes.
    EXPECT_TRUE(dm.MemMessage.rows.empty());
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(LinkOpenFlag, 0);
}

// Reading keeps the focus on "读取消息": the button is disabled while it reads, and the focus must
// not come back on "删除全部消息", one Enter away from deleting everything.
TEST_F(MessageDialogTest, FocusStaysOnTheReadButton) {
    start("R8");
    fill(0, 123, "Hello");
    QString focused;
    WhenShown([&](QWidget* d) {
        d->activateWindow();
        // Without an active window `focusWidget` is null, and the comparison would tell nothing
        // about the button.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        child<QPushButton>(d, "S_Read")->setFocus();
        click(d, "S_Read");
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        d->close();
    });
    trigger("S_Message");
    EXPECT_EQ(focused, "S_Read");
}

TEST_F(MessageDialogTest, AddingChecksTheInputInOrder) {
    start("R8");
    // The rows walk through the checks. U+4E2D takes three bytes in UTF-8, so 17 of them make 51
    // bytes and are refused, while 16 make 48 and fit.
    const struct {
        int flag;
        const char* user;
        QString text;
        const char* box;
        const char* focus;
    } cases[] = {
        {0, "", "Hi", "消息资料输入不完整！", "E_Userid"},
        {0, "123", "", "消息资料输入不完整！", "E_Text"},
        {0, "123", QString(17, QChar(0x4E2D)), "消息内容超过允许的范围！", "E_Text"},
        {0, "124", "Hi", "输入的人员编号不存在，请检查！", "E_Userid"},
        {0, "123", QString(16, QChar(0x4E2D)), "增加消息成功！", nullptr},
        {1, "", "For all", "增加消息成功！", nullptr},
    };
    QStringList boxes;
    QStringList listed;
    QString userAfterPublic;
    bool userEnabled = true;
    WhenShown([&](QWidget* d) {
        for (const auto& c : cases) {
            messages.boxes.clear();
            child<QComboBox>(d, "E_Flag")->setCurrentIndex(c.flag);
            // For a public message the dialog disables the field and sets it to "0", so the test
            // leaves it alone.
            if (c.flag == 0) child<QLineEdit>(d, "E_Userid")->setText(c.user);
            child<QLineEdit>(d, "E_Text")->setText(c.text);
            click(d, "S_Add");
            boxes << messages.boxes.value(0);
        }
        // The list is not read again after an add: only "读取消息" reads it.
        listed = rows(d);
        userAfterPublic = text(d, "E_Userid");
        userEnabled = child<QLineEdit>(d, "E_Userid")->isEnabled();
        // Back to personal: the field opens and keeps "0".
        child<QComboBox>(d, "E_Flag")->setCurrentIndex(0);
        EXPECT_TRUE(child<QLineEdit>(d, "E_Userid")->isEnabled());
        EXPECT_EQ(text(d, "E_Userid"), "0");
        d->close();
    });
    trigger("S_Message");
    QStringList expected;
    for (const auto& c : cases)
        expected << c.box;
    EXPECT_EQ(boxes, expected);
    EXPECT_TRUE(listed.isEmpty()) << listed.join("\n").toStdString();
    // An empty list could also come from reading and finding nothing; that no index request was
    // sent shows that no reading took place.
    EXPECT_TRUE(sent(*sims.front(), Cmd::ReadMessageIndex).empty());
    EXPECT_EQ(userAfterPublic, "0");
    EXPECT_FALSE(userEnabled);
    const auto adds = sent(*sims.front(), Cmd::AddMessage);
    // Of the six clicks two reach the terminal; the four refused ones send nothing.
    ASSERT_EQ(adds.size(), 2u);
    // User 123 in five bytes, then the fixed date as 24, 3, 5 for both the first and the last day.
    EXPECT_EQ(adds[0].left(11), QByteArray::fromHex("000000007B180305180305"));
    EXPECT_EQ(adds[1].left(5), QByteArray(5, '\0'));
}

TEST_F(MessageDialogTest, TextLimitCountsTheBytesTheTerminalKeeps) {
    // A terminal without UTF-8 keeps the PC's code page: 48 letters fit, 25 Chinese characters
    // (50 bytes) do not.
    start("KR700");
    QStringList boxes;
    WhenShown([&](QWidget* d) {
        child<QLineEdit>(d, "E_Userid")->setText("123");
        // In that code page a Chinese character takes two bytes, so 24 of them make exactly the 48
        // that are allowed.
        for (const QString& t : {QString(48, 'a'), QString(25, QChar(0x4E2D)), QString(24, QChar(0x4E2D))}) {
            messages.boxes.clear();
            child<QLineEdit>(d, "E_Text")->setText(t);
            click(d, "S_Add");
            boxes << messages.boxes.value(0);
        }
        d->close();
    });
    trigger("S_Message");
    EXPECT_EQ(boxes, (QStringList{"增加消息成功！", "消息内容超过允许的范围！", "增加消息成功！"}));
}

TEST_F(MessageDialogTest, DeletingStopsAtTheFirstFailureAndDeleteAllEmptiesTheList) {
    SimTerminal& sim = start("R8");
    fill(0, 123, "A");
    fill(1, 123, "B");
    fill(2, 0, "C");
    // The terminal refuses to delete slot 1, and to delete all.
    sim.terminal.setHandler(Cmd::DeleteMessage,
                            [state = slotState](termsim::Terminal&, const termsim::Request& r) {
                                // The cast keeps 0xFF as 255; a plain char may be signed, would
                                // then give -1 and miss the comparison with `kAllMessages`.
                                const int slot = r.data.isEmpty() ? -1 : uint8_t(r.data[0]);
                                if (slot == 1 || slot == kAllMessages) return termsim::Response::fail();
                                state->clear(slot);
                                return termsim::Response::ok();
                            });
    QStringList afterSelected;
    int afterAll = -1;
    WhenShown([&](QWidget* d) {
        click(d, "S_Read");
        child<QTableView>(d, "cxGrid1DBTableView1")->selectAll();
        // Slot 0 is deleted, slot 1 is refused and slot 2 is not tried. The rows are not taken out
        // after the failure, so the list still shows three.
        click(d, "S_Delsel");
        afterSelected = rows(d);
        // The first went, the second was refused.
        EXPECT_FALSE(slotState->used(0));
        EXPECT_TRUE(slotState->used(1));
        // The refusal brings up a failure box, yet the list is emptied all the same.
        click(d, "S_Delall");
        afterAll = int(rows(d).size());
        d->close();
    });
    trigger("S_Message");
    EXPECT_EQ(afterSelected.size(), 3);
    EXPECT_EQ(messages.boxes, (QStringList{" 确定要删除选中的消息吗？", "删除消息失败！",
                                           " 确定要删除所有的消息吗？", "删除消息失败！"}));
    EXPECT_EQ(afterAll, 0);
    // Slots 0 and 1, then 0xFF for all messages. No request for slot 2 appears, which proves the
    // stop at the first failure.
    EXPECT_EQ(
        sent(sim, Cmd::DeleteMessage),
        (std::vector<QByteArray>{QByteArray(1, char(0)), QByteArray(1, char(1)), QByteArray(1, char(0xFF))}));
}

// ---- Compare photos

class PhotoDialogTest : public TerminalToolsTest {
protected:
    SimTerminal& start() {
        SimTerminal& sim = single("R8");
        termsim::InstallPhotoHandlers(sim.terminal, photos);
        exec("INSERT INTO Userinfo (Userid, Name) VALUES ('123', 'Li')");
        // A genuine JPEG, because the dialog has to decode the downloaded picture before `Image1`
        // can show it.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        image.save(&buffer, "JPG");
        std::lock_guard g(sim.terminal.mutex());
        // Users 123 and 7 at 2024-03-05 08:15:02 and a minute later.
        const uint32_t t = termsim::NewFormatTime("2024-03-05 08:15:02");
        // Two of the three photos belong to user 123, so the user alone does not identify a photo;
        // the time tells them apart.
        photos->photos = {{123, t, jpeg}, {7, t + 60, jpeg}, {123, t + 120, jpeg}};
        return sim;
    }
    static QList<bool> fetched(QWidget* d) {
        auto* view = child<QTableView>(d, "cxGrid1DBTableView1");
        QList<bool> out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, 4).data(FetchedRole).toBool();
        return out;
    }
    static void select(QWidget* d, std::initializer_list<int> rows) {
        auto* view = child<QTableView>(d, "cxGrid1DBTableView1");
        // Cleared first, because `Select` adds to what is already selected; afterwards exactly the
        // given rows are selected.
        view->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    std::shared_ptr<termsim::PhotoState> photos = std::make_shared<termsim::PhotoState>();
};

TEST_F(PhotoDialogTest, ListDownloadShowAndDelete) {
    SimTerminal& sim = start();
    // The file name is made of the user and the time of the photo: 123 and 2024-03-05 08:15:02.
    const QString file = folder.file("AttPic/123_20240305081502.jpg");
    QList<bool> before, afterDownload;
    bool shown = false, clearedForTwo = false;
    int afterDelsel = -1, afterDelall = -1;
    QString name;
    WhenShown([&](QWidget* d) {
        click(d, "S_ReadInfo");
        auto* view = child<QTableView>(d, "cxGrid1DBTableView1");
        name = view->model()->index(0, 2).data().toString();
        before = fetched(d);
        select(d, {0});
        click(d, "S_ReadFile");
        afterDownload = fetched(d);
        auto* image = child<QLabel>(d, "Image1");
        select(d, {0});
        // Selecting rows from code does not emit `clicked`, so the signal is sent by hand to make
        // the dialog show the picture.
        emit view->clicked(view->model()->index(0, 1));
        shown = !image->pixmap().isNull();
        // With two rows selected there is no single picture to show, and the image has to go
        // blank.
        select(d, {0, 1});
        emit view->clicked(view->model()->index(1, 1));
        clearedForTwo = image->pixmap().isNull();
        select(d, {0});
        click(d, "S_Delsel");
        afterDelsel = view->model()->rowCount();
        termsim::Fault refused;
        refused.status = 1;
        // Queued after the single deletion has succeeded, so it hits the delete-all. The list is
        // emptied even though the terminal refuses.
        sim.terminal.pushFault(refused, Cmd::DeleteAttPic);
        click(d, "S_Delall");
        afterDelall = view->model()->rowCount();
        d->close();
    });
    trigger("S_AttPic");
    EXPECT_EQ(name, "Li");
    EXPECT_EQ(before, (QList<bool>{false, false, false}));
    EXPECT_EQ(afterDownload, (QList<bool>{true, false, false}));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(clearedForTwo);
    EXPECT_EQ(afterDelsel, 2);
    EXPECT_EQ(afterDelall, 0);
    // Deleting on the terminal leaves the downloaded file.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(messages.boxes,
              (QStringList{" 确定要读取选中记录的图像吗？", "读取图像完成！", " 确定要删除选中的图像吗？",
                           "删除图像完成！", " 确定要删除所有的图像吗？", "删除图像失败！"}));
    EXPECT_EQ(BusyFlag, 0);
    EXPECT_EQ(LinkOpenFlag, 0);
}

// ---- Operation log

TEST_F(TerminalToolsTest, LogDownloadStoresEntriesOnceAndTheViewerShowsARange) {
    SimTerminal& sim = single("R2");
    auto log = std::make_shared<termsim::OpLogState>();
    // The first and last entries sit at the edges of the day, 00:00:00 and 23:59:59, and neither
    // appears in the viewer's result below.
    log->entries = {{0, termsim::NewFormatTime("2024-03-05 00:00:00"), "At midnight"},
                    {0, termsim::NewFormatTime("2024-03-05 08:00:00"), "Menu"},
                    {kOpLogLinkUser, termsim::NewFormatTime("2024-03-05 09:00:00"), "Download"},
                    {123, termsim::NewFormatTime("2024-03-05 23:59:59"), "Late"}};
    termsim::InstallOpLogHandlers(sim.terminal, log);
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('123', 'Li')");
    trigger("S_DownLoadLog");
    // The second download reports four entries again, yet the table must still hold four: an entry
    // already stored is not added twice.
    trigger("S_DownLoadLog");
    EXPECT_EQ(memoTexts(), (QStringList{"1[Gate]下载日志记录完成，记录总数：4 ，读取成功：4 ",
                                        "1[Gate]下载日志记录完成，记录总数：4 ，读取成功：4 "}));
    EXPECT_EQ(count("SELECT count(*) FROM UserCtrlLog WHERE Clientid = '77'"), 4);
    EXPECT_EQ(itemImage(0), ImageOnline);
    // An entry of another terminal on the same day, which the viewer has to leave out because it
    // shows the selected terminal, 77.
    exec("INSERT INTO UserCtrlLog (Clientid, Userid, CheckTime, ULog) VALUES ('78', '5', '2024-03-05 "
         "10:00:00', 'x')");

    QStringList shown;
    WhenShown([&](QWidget* d) {
        auto* view = child<QTableView>(d, "cxGrid3DBTableView1");
        EXPECT_EQ(view->model()->rowCount(), 0);
        EXPECT_TRUE(view->isColumnHidden(0));
        click(d, "cxButton1");
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < 6; ++c)
                cells << view->model()->index(r, c).data().toString();
            shown << cells.join('|');
        }
        d->close();
    });
    trigger("S_ListLog");
    // The newest entry comes first. `kOpLogLinkUser` is shown as 通讯 in place of a number, and user
    // 0 is shown as 系统管理员 although the test inserted no such person.
    EXPECT_EQ(shown, (QStringList{"通讯||2024-03-05 09:00:00|77|Download",
                                  "0|系统管理员|2024-03-05 08:00:00|77|Menu"}));
}

} // namespace

namespace {

TEST_F(MessageDialogTest, LanguageFileNamesTheDialogsControlsAndColumns) {
    start("R8");
    QFile f(folder.file("English.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The items of `E_Flag` are split at a written-out backslash r, backslash n. Grid captions
    // count from 1, so `Column2` names model column 1; column 2 has no entry and keeps its
    // built-in 编号.
    f.write("[FrmMessage]\r\nFrmMessage.Caption=Messages\r\nS_Read.Caption=Read\r\nLabel2.Caption=User:\r\n"
            "E_Flag.Items.Text=Personal\\r\\nPublic\r\ncxGrid1DBTableView1Column2.Caption=Kind\r\n");
    f.close();
    auto* combo = window->findChild<QComboBox*>("C_Language");
    combo->addItem("English");
    combo->setCurrentIndex(combo->findText("English"));
    QStringList seen;
    WhenShown([&](QWidget* d) {
        auto* view = child<QTableView>(d, "cxGrid1DBTableView1");
        auto* flag = child<QComboBox>(d, "E_Flag");
        seen << d->windowTitle() << child<QPushButton>(d, "S_Read")->text()
             << child<QLabel>(d, "Label2")->text() << flag->itemText(0) << flag->itemText(1)
             << view->model()->headerData(1, Qt::Horizontal).toString()
             << view->model()->headerData(2, Qt::Horizontal).toString();
        d->close();
    });
    trigger("S_Message");
    EXPECT_EQ(seen, (QStringList{"Messages", "Read", "User:", "Personal", "Public", "Kind", "编号"}));
}

// A box that a dialog's command asks the main window for opens over that dialog.
TEST_F(MessageDialogTest, ItsBoxesOpenOverTheDialog) {
    start("R8");
    QWidget* owner = nullptr;
    QWidget* dialog = nullptr;
    WhenShown([&](QWidget* d) {
        dialog = d;
        platform::setMessageHandler(nullptr); // the real box
        // Deferred to the event loop, so that this callback has returned before the box needs a
        // watcher of its own. With `d` as context the call is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(0, d, [&owner, d] {
            WhenModal(
                [&owner](QWidget* box) {
                    owner = box->parentWidget();
                    // Closing the box lets the click on `S_Add` return; its parent has to be read
                    // before that.
                    static_cast<QDialog*>(box)->accept();
                },
                d);
            click(d, "S_Add"); // no user id: "消息资料输入不完整！"
            d->close();
        });
    });
    trigger("S_Message");
    // Checked first, because two null pointers would pass the comparison below. The pointers are
    // compared and not followed, since the box and the dialog are closed by now.
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(owner, dialog);
}

TEST_F(MessageDialogTest, ChineseInterfaceKeepsUtf8TextsTo32Characters) {
    start("R8");
    // Two languages, as two language files would list them.
    auto* combo = window->findChild<QComboBox*>("C_Language");
    combo->addItems({"English", "Chinese"});
    // `maxLength` counts characters, so these are not the byte limit, which the dialog checks when
    // `S_Add` is clicked.
    const std::pair<const char*, int> cases[] = {{"English", 48}, {"Chinese", 32}};
    for (const auto& [language, limit] : cases) {
        combo->setCurrentIndex(combo->findText(language));
        int shown = 0;
        WhenShown([&](QWidget* d) {
            shown = child<QLineEdit>(d, "E_Text")->maxLength();
            d->close();
        });
        trigger("S_Message");
        EXPECT_EQ(shown, limit) << language;
    }
}

} // namespace
