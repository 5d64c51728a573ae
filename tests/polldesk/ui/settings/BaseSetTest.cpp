// The communication settings dialog.
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "QtPrinters.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "link/TerminalServer.h"
#include "settings/UnitBaseSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace polldesk;

namespace {
// Opens the communication settings dialog from the main window, fills it in and checks the result
// in three places: the global Settings, the settings file and the running window with its terminal
// server and announcer. Each test goes through apply, which presses OK and tells whether the
// dialog refused to close. The port tests first bring the server and Settings to the same port,
// because the dialog treats an unchanged port differently from a new one.
class BaseSetTest : public MainWindowTest {
protected:
    // Opens the dialog, fills it and presses OK; returns whether it was still open afterwards.
    bool apply(const QString& com, const QString& net, const QString& port, bool tts = false) {
        bool open = false;
        // The steps are registered before the dialog is opened, since the call that opens it
        // returns only once the dialog has closed.
        WhenModal([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("E_ComOut")->setText(com);
            dialog->findChild<QLineEdit*>("E_NetOut")->setText(net);
            dialog->findChild<QLineEdit*>("E_Port")->setText(port);
            dialog->findChild<QCheckBox*>("CB1")->setChecked(true);
            dialog->findChild<QCheckBox*>("CB2")->setChecked(tts);
            dialog->findChild<QPushButton*>("S_OK")->click();
            // A dialog still visible after OK has refused the input or reported an error; it is
            // then left through its exit button, or the opening call would not return.
            open = dialog->isVisible();
            if (open) dialog->findChild<QPushButton*>("S_Exit")->click();
        });
        window->S_BaseSetClick();
        return open;
    }
    QString setting(const char* key) {
        return platform::IniFile(folder.file("RotaCheck.dat")).readString("SYSCONTROL", key, "<none>");
    }
};

struct TimeoutCase {
    const char* com;
    const char* net;
    int comStored;
    int netStored;
};
// The first timeout is held between 1 and 10 and the second between 1 and 20: 15 and 99 become 10
// and 20, 0 becomes 1 in both, and 7 and 12 stay as typed.
const TimeoutCase kTimeouts[] = {{"", "", 2, 5}, {"0", "0", 1, 1}, {"15", "99", 10, 20}, {"7", "12", 7, 12}};
} // namespace

TEST_F(BaseSetTest, TimeoutsAreBoundedAndStoredTogetherWithTheSwitches) {
    // The port is handed back unchanged, so only the timeouts and switches are under test.
    const int port = Settings.NETPort;
    for (const TimeoutCase& c : kTimeouts) {
        EXPECT_FALSE(apply(c.com, c.net, QString::number(port)));
        EXPECT_EQ(Settings.COM_RespTimeout, c.comStored) << c.com;
        EXPECT_EQ(Settings.NET_RespTimeout, c.netStored) << c.net;
        EXPECT_EQ(setting("COM_RespTimeout"), QString::number(c.comStored));
        EXPECT_EQ(setting("NET_RespTimeout"), QString::number(c.netStored));
        EXPECT_EQ(messages.boxes.last(), "基本参数设置完成！");
    }
    // The last case stored 12 seconds, which the window holds as milliseconds; another last row in
    // kTimeouts would change this number.
    EXPECT_EQ(window->clientReadTimeoutMs, 12000);
    EXPECT_TRUE(Settings.AutoDisconnect);
    EXPECT_EQ(setting("AutoDisconnect"), "1");
}

TEST_F(BaseSetTest, PortChangeMovesTheServerAndAPortItCannotTakeIsReported) {
    // Port 0 lets the system choose a free port, so the test does not collide with one in use.
    ASSERT_TRUE(window->Server().Start(0));
    const int old = window->Server().serverPort();
    // Settings has to name the port the server really got, or the dialog would take the same
    // number for a change.
    Settings.NETPort = old;
    const QString stored = setting("NETPort");

    // Out of range: nothing changes.
    EXPECT_TRUE(apply("2", "5", "70000"));
    EXPECT_EQ(messages.boxes.last(), "网络通讯端口必须在 1 到 65535 之间！");
    EXPECT_EQ(Settings.NETPort, old);
    EXPECT_EQ(setting("NETPort"), stored);

    // An unchanged port keeps the server and its terminals' connections.
    QTcpSocket terminal;
    terminal.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(old));
    ASSERT_TRUE(terminal.waitForConnected(3000));
    // The client counts as connected before the server has accepted it, so the event loop has to
    // run until the server lists it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Server().ConnectionCount() == 1; }, 3000));
    EXPECT_FALSE(apply("2", "5", QString::number(old)));
    EXPECT_EQ(window->Server().ConnectionCount(), 1);
    EXPECT_EQ(terminal.state(), QAbstractSocket::ConnectedState);

    // A port another program holds: the file and the client links take it, the terminals are
    // disconnected, the server cannot listen there and the socket's error is shown in the error box;
    // the dialog stays open.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    QTcpServer refused;
    // A second socket fails on the same port in the same way, which gives the exact error text to
    // expect in any system language.
    ASSERT_FALSE(refused.listen(QHostAddress::Any, other.serverPort()));
    messages.boxes.clear();
    messages.kinds.clear();
    messages.captions.clear();
    EXPECT_TRUE(apply("2", "5", QString::number(other.serverPort())));
    EXPECT_EQ(messages.boxes, QStringList{refused.errorString()});
    EXPECT_EQ(messages.kinds, std::vector<platform::MsgKind>{platform::MsgKind::Error});
    EXPECT_EQ(messages.captions, QStringList{"系统提示"});
    // The new port is kept although the server could not take it; only the listening failed.
    EXPECT_EQ(Settings.NETPort, other.serverPort());
    EXPECT_EQ(setting("NETPort"), QString::number(other.serverPort()));
    EXPECT_FALSE(window->Server().isListening());
    EXPECT_EQ(window->Server().ConnectionCount(), 0);
    // The closing reaches the client's socket through the event loop, so its state changes a
    // little later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminal.state() == QAbstractSocket::UnconnectedState; }, 3000));

    // A free port: the server listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::Any, 0));
    const quint16 free = probe.serverPort();
    // The probe only finds a free port and has to let go of it before the server tries to listen
    // there.
    probe.close();
    EXPECT_FALSE(apply("2", "5", QString::number(free)));
    EXPECT_EQ(Settings.NETPort, free);
    EXPECT_EQ(window->Server().serverPort(), free);
    EXPECT_EQ(setting("NETPort"), QString::number(free));
}

TEST_F(BaseSetTest, SpeechSwitchStartsAndStopsTheAnnouncer) {
    const QString port = QString::number(Settings.NETPort);
    // The announcer must be off at the start, or the next check would not show that the switch
    // started it.
    EXPECT_FALSE(window->VoiceThreadRunning());
    apply("2", "5", port, true);
    EXPECT_TRUE(window->VoiceThreadRunning());
    EXPECT_TRUE(Settings.EnableTTS);
    apply("2", "5", port, false);
    EXPECT_FALSE(window->VoiceThreadRunning());
    EXPECT_EQ(setting("EnableTTS"), "0");
}
