// What the window has written survives "退出系统" and a new start.
#include "MainWindowFixture.h"
#include "UiTestSupport.h"
#include "app/Globals.h"
#include "terminal/MachineInfo.h"
#include "usbdisk/UsbDisk.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace polldesk;

namespace {

// A host that accepts connections on a loopback address of the test's own and never answers: the
// system completes the connection, nobody reads it.
class SilentHost {
public:
    SilentHost() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = inet_addr("127.0.0.9");
        addr.sin_port = 0;
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(fd_, 8) == 0;
        socklen_t len = sizeof addr;
        ok_ = ok_ && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        port_ = ntohs(addr.sin_port);
    }
    ~SilentHost() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    bool ok_ = false;
    quint16 port_ = 0;
};

class ExitTest : public MainWindowTest {
protected:
    // "退出系统" (its question answered yes), then a new start of the program on the same folder.
    void exitAndStartAgain() {
        window->S_ExitClick();
        ASSERT_FALSE(window->isVisible());
        window.reset();
        dm.Close();
        window = std::make_unique<TFrmMain>();
        window->seams.ActivateServer = [] { return true; };
        ASSERT_TRUE(window->FormCreate());
        window->FormShow();
    }
};

} // namespace

// A terminal added at an address that accepts and never answers is tried at once (in vain), and is
// there after the program ended and started again.
TEST_F(ExitTest, ATerminalAddedAtASilentAddressIsThereAfterANewStart) {
    SilentHost host;
    ASSERT_TRUE(host.ok());
    Settings.NETPort = host.port();
    window->show();
    WhenModal([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("E_ID")->setText("3");
        dialog->findChild<QLineEdit*>("E_SID")->setText("3");
        dialog->findChild<QLineEdit*>("E_Name")->setText("Silent");
        dialog->findChild<QRadioButton*>("RB2")->setChecked(true);
        dialog->findChild<QLineEdit*>("E_IP")->setText("127.0.0.9");
        dialog->findChild<QPushButton*>("S_OK")->click();
    });
    window->S_AddCClick();
    ASSERT_EQ(window->TerminalCount(), 1);
    EXPECT_EQ(memoTexts().value(0), "3[Silent]获取终端型号失败");
    exitAndStartAgain();
    ASSERT_EQ(window->TerminalCount(), 1);
    EXPECT_EQ(window->TerminalCaption(0), "3[Silent]");
    EXPECT_EQ(count("SELECT count(*) FROM FingerClient"), 1);
}

// A USB import keeps one transaction open on the program's connection while the window processes
// its messages. Whatever else wrote meanwhile would join it: a terminal added then was lost with the
// import's transaction (when it failed, or when the program ended first) though the list showed it
// until the next start. While the import runs the window takes no command and the timers skip
// their passes.
TEST_F(ExitTest, NothingElseWritesWhileAUsbImportHoldsItsTransaction) {
    const QString drive = folder.file("stick/");
    ASSERT_TRUE(QDir().mkpath(drive + "4"));
    {
        QFile f(drive + "4/bak.kq");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("000001"
                                    "0000000003"
                                    "00007080"
                                    "01"
                                    "00"
                                    "000000"));
    }
    exec("INSERT INTO Userinfo (Userid, Name) VALUES ('3', 'C')");
    SetDriveSource([drive] { return QStringList{drive}; });
    auto* ribbon = window->findChild<QWidget*>("dxRibbon1");
    ASSERT_TRUE(ribbon);
    bool probed = false;
    bool ribbonEnabled = true;
    int busy = 0;
    probeDuringRun([&] {
        probed = true;
        ribbonEnabled = ribbon->isEnabled();
        busy = BusyFlag;
    });
    trigger("U_Record");
    SetDriveSource(nullptr);
    ASSERT_TRUE(probed);
    EXPECT_FALSE(ribbonEnabled);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Checkinout WHERE Userid = '3'"), 1);
    EXPECT_TRUE(ribbon->isEnabled());
    EXPECT_EQ(BusyFlag, 0);
}
