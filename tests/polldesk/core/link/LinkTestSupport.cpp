// A fresh program folder and a simulated terminal on a serial or TCP link, for the link tests.
#include "link/LinkTestSupport.h"

#include "Clock.h"
#include "SerialPort.h"

#include <QCoreApplication>
#include <QTcpSocket>

using namespace polldesk;

// Puts the program's global state back to defaults around each link test and connects the current
// terminal to a simulated one. A test calls useSerial or useTcp to fill in the address, opens the
// link, and may then send single requests with exchange. CalledInLink covers the opposite
// direction, where the terminal connects to a server in this process and OpenDevice uses that
// connection. Settings, MachineInfo, LinkOpenFlag and the current peer are globals shared by all
// of these, so only one link can be in use at a time.
void LinkTest::SetUp() {
    Settings = SettingsGlobals{};
    MachineInfo = TMachineInfo{};
    MachineInfo.DeviceId = 1;
    MachineInfo.Name = QStringLiteral("1[Test]");
    LinkOpenFlag = 0;
    SetCurrentPeer(nullptr);
    {
        std::lock_guard g(PeerList.lock);
        PeerList.peers.clear();
    }
    platform::serial::clearComDevices();
    platform::serial::setComPortLister(nullptr);
    platform::setClock(nullptr);
}

void LinkTest::TearDown() {
    // The flag is also set after a failed open, so that case is closed here too, before the port
    // mapping is removed.
    if (LinkOpenFlag)
        CloseDevice(host);
    platform::serial::clearComDevices();
    platform::serial::setComPortLister(nullptr);
    platform::setClock(nullptr);
    SetCurrentPeer(nullptr);
}

void LinkTest::useSerial(termsim::PtyLink& pty, int port, int linkMode) {
    platform::serial::setComDevice(port, pty.devicePath());
    MachineInfo.LinkMode = linkMode;
    MachineInfo.Address = QString::number(port);
}

void LinkTest::useTcp(termsim::TcpServer& server) {
    // The TCP port is a program setting, while the address belongs to the terminal, so both must
    // be set before opening.
    Settings.NETPort = server.port();
    MachineInfo.LinkMode = LinkTcpClient;
    MachineInfo.Address = QStringLiteral("127.0.0.1");
}

bool LinkTest::exchange(uint8_t code, const QByteArray& data, Reply* reply) {
    uint8_t frame[kFrameBufferSize];
    const int n = BuildRequestFrame(frame, static_cast<uint32_t>(MachineInfo.DeviceId), code,
                                    reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
    Reply local;
    Reply& r = reply ? *reply : local;
    // True means only that the link accepted a reply; a non-zero status in it is left to the
    // caller.
    return SendCommand(host, frame, n, r.bytes());
}

termsim::Response okWith(const QByteArray& data) { return termsim::Response::ok(data); }

CalledInLink::CalledInLink(CoreHost& host, termsim::Terminal& terminal)
    : host_(host), terminal_(terminal), callingIn_(terminal) {}

CalledInLink::~CalledInLink() {
    // The link uses the server's connection, so it is closed before the terminal disconnects and
    // the server stops.
    if (opened_ && LinkOpenFlag) CloseDevice(host_);
    callingIn_.disconnect();
    server_.Stop();
}

bool CalledInLink::open() {
    const QString id = QString::number(terminal_.deviceId());
    items_.AddItem(id, id);
    // Set before anything can fail, so the destructor also closes after an OpenDevice that failed
    // and left the flag set.
    opened_ = true;
    if (!server_.Start(0) || !callingIn_.connectTo(QStringLiteral("127.0.0.1"), server_.serverPort()))
        return false;
    QElapsedTimer t;
    t.start();
    // Events are processed here so that the registration can arrive. After 3 seconds the loop just
    // ends, and OpenDevice decides the result.
    while (items_.SubItemText(0, SubItem::Online) != QLatin1String("1") && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    MachineInfo.LinkMode = LinkServer;
    MachineInfo.DeviceId = terminal_.deviceId();
    return OpenDevice(host_);
}

bool CalledInLink::reopen() {
    // Read before CloseDevice, while CurrentPeer still belongs to the old link.
    const bool callAgain = CurrentPeer && CurrentPeer->Closed.load();
    CloseDevice(host_);
    if (!callAgain) return OpenDevice(host_);
    if (!callingIn_.reconnect()) return false;
    // Open once the new connection registered: the closed one may still be listed.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        if (OpenDevice(host_) && !CurrentPeer->Closed.load()) return true;
        // Resets the flag, without which the next OpenDevice would be refused.
        CloseDevice(host_);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}
