// Tests the server: registration, many exchanges, unknown and repeated connections.
#include "link/LinkTestSupport.h"

#include "Clock.h"
#include "link/Command.h"
#include "link/TerminalServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace polldesk;
using termsim::ClientLink;
using termsim::Fault;
using termsim::Terminal;

namespace {

constexpr uint8_t kTestCmd = Cmd::GetDeviceState;
const QDateTime kConnectTime(QDate(2014, 1, 2), QTime(3, 4, 5));

// Answers the test command with `text`, so a reply shows which terminal gave it.
void answerWith(Terminal& t, const QByteArray& text) {
    t.setHandler(kTestCmd,
                 [text](Terminal&, const termsim::Request&) { return termsim::Response::ok(text); });
}

// The PC's server on a free loopback port with a plain terminal list; terminals call in with termsim.
class TerminalServerTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        platform::setClock([this] { return clockTime; });
        Settings.NET_RespTimeout = 1;
        MachineInfo.LinkMode = LinkServer;
        Settings.NETMaxConnections = SettingsGlobals{}.NETMaxConnections;
        Settings.NETMaxPerAddress = SettingsGlobals{}.NETMaxPerAddress;
        Settings.NETIdleTimeout = SettingsGlobals{}.NETIdleTimeout;
        Settings.NETListenAddress.clear();
        ASSERT_TRUE(server.Start(0));
        port = server.serverPort();
    }
    void TearDown() override {
        if (LinkOpenFlag) CloseDevice(host);
        server.Stop();
        Settings = SettingsGlobals{};
        LinkTest::TearDown();
    }

    // Starts the server again on its port with the settings as they are now.
    void restart() {
        server.Stop();
        ASSERT_TRUE(server.Start(port));
    }

    // Processes events (the server and the hand-off run on this thread) until `done` or `ms` passed.
    static bool waitFor(const std::function<bool()>& done, int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }

    QString sub(int item, int subItem) const { return items.SubItemText(item, subItem); }
    bool online(int item) const { return sub(item, SubItem::Online) == QLatin1String("1"); }

    // Connects `link` as a terminal and waits until item `item` shows it online.
    void callIn(ClientLink& link, int item) {
        ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), port));
        ASSERT_TRUE(waitFor([&] { return online(item); })) << "item " << item << " not registered";
    }

    std::vector<PeerPtr> listedPeers() {
        std::lock_guard g(PeerList.lock);
        return PeerList.peers;
    }

    // One exchange with terminal `id`: opens the link, sends the test command, closes.
    bool command(int64_t id, QByteArray* answer = nullptr) {
        MachineInfo.DeviceId = id;
        if (!OpenDevice(host)) {
            LinkOpenFlag = 0;
            return false;
        }
        Reply reply;
        const bool ok = ExchangeCommand(host, id, kTestCmd, {}, reply);
        CloseDevice(host);
        if (answer) *answer = QByteArray(reinterpret_cast<const char*>(reply.data()), reply.dataLength());
        return ok;
    }

    QDateTime clockTime = kConnectTime;
    MemoryTerminalItems items;
    TTerminalServer server{items, host};
    quint16 port = 0;
};

} // namespace

TEST_F(TerminalServerTest, RegistrationMarksTheItemOnlineAndOpenDeviceFindsIt) {
    items.AddItem("3", "7");
    items.AddItem("4", "8");
    Terminal t7{7};
    answerWith(t7, "seven");
    ClientLink link{t7};
    callIn(link, 0);

    // The query of a new connection goes to terminal id 0.
    EXPECT_EQ(RequestFrame(0, Cmd::Query, {}), QByteArray::fromHex("a500000000380000"
                                                                   "93d6"));
    ASSERT_FALSE(t7.received().empty());
    EXPECT_EQ(t7.received()[0].code, Cmd::Query);
    EXPECT_EQ(t7.received()[0].deviceId, 0u);

    EXPECT_EQ(items.items[0].image, ItemImage::Online);
    EXPECT_EQ(sub(0, SubItem::Address), "127.0.0.1");
    EXPECT_EQ(sub(0, SubItem::LastConnection), "2014-01-02 03:04:05");
    EXPECT_FALSE(online(1));
    const auto peers = listedPeers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0]->ClientNumber, "3");
    EXPECT_EQ(peers[0]->DeviceId, "7");
    EXPECT_EQ(peers[0]->PeerIP, "127.0.0.1");

    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "seven");
    EXPECT_FALSE(command(8)); // listed but not connected
    EXPECT_FALSE(CurrentPeer);

    // Closing the connection takes the item offline with the time of the disconnection.
    clockTime = kConnectTime.addSecs(60);
    link.disconnect();
    ASSERT_TRUE(waitFor([&] { return !online(0); }));
    EXPECT_EQ(items.items[0].image, ItemImage::Offline);
    EXPECT_EQ(sub(0, SubItem::LastConnection), "2014-01-02 03:05:05");
    EXPECT_TRUE(listedPeers().empty());
}

TEST_F(TerminalServerTest, ManyExchangesUpToTheLargestFrame) {
    items.AddItem("1", "7");
    Terminal t7{7};
    t7.setHandler(Cmd::ReadRecords, [](Terminal&, const termsim::Request& r) {
        // The batch number asked for gives the reply's size, up to 589 data bytes.
        const int size = std::min(uint8_t(r.data[1]) * 20, kMaxReplyData);
        return termsim::Response::ok(QByteArray(size, char(r.data[1])));
    });
    ClientLink link{t7};
    callIn(link, 0);
    MachineInfo.DeviceId = 7;
    ASSERT_TRUE(OpenDevice(host));
    for (int batch = 0; batch < 40; ++batch) {
        Reply reply;
        ASSERT_TRUE(
            ExchangeCommand(host, 7, Cmd::ReadRecords, QByteArray::fromHex("00") + char(batch), reply))
            << batch;
        ASSERT_EQ(reply.dataLength(), std::min(batch * 20, kMaxReplyData)) << batch;
    }
}

TEST_F(TerminalServerTest, UnknownTerminalStaysConnectedButUnreachable) {
    items.AddItem("1", "7");
    Terminal t9{9};
    ClientLink link{t9};
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(waitFor([&] { return t9.receivedCount(Cmd::Query) == 1 && listedPeers().size() == 1; }));
    waitFor([] { return false; }, 100); // let the registration reach the window
    EXPECT_TRUE(listedPeers()[0]->DeviceId.isEmpty());
    EXPECT_FALSE(online(0));
    EXPECT_FALSE(command(9));
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_TRUE(link.connected());
}

TEST_F(TerminalServerTest, ASecondConnectionOfTheSameTerminalReplacesTheFirst) {
    items.AddItem("1", "7");
    Terminal first{7}, second{7};
    answerWith(first, "first");
    answerWith(second, "second");
    ClientLink a{first}, b{second};
    callIn(a, 0);
    const PeerPtr older = listedPeers().at(0);
    ASSERT_TRUE(b.connectTo(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(waitFor([&] {
        const auto peers = listedPeers();
        return peers.size() == 1 && peers[0] != older && peers[0]->DeviceId == "7";
    }));
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "second");
    // Unlisted, the older connection is closed; from the same address this is no news for the memo.
    ASSERT_TRUE(waitFor([&] { return !a.connected() && server.ConnectionCount() == 1; }));
    EXPECT_TRUE(host.infoLines.isEmpty());
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(online(0));
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "second");
}

TEST_F(TerminalServerTest, RegisteringAgainOnTheSameConnectionKeepsIt) {
    items.AddItem("1", "7");
    Terminal t7{7};
    answerWith(t7, "seven");
    ClientLink link{t7};
    callIn(link, 0);
    clockTime = kConnectTime.addSecs(30);
    ASSERT_TRUE(link.send(ReplyFrame(7, kRegistrationCode, 0, QByteArray(6, '\0'))));
    ASSERT_TRUE(waitFor([&] { return sub(0, SubItem::LastConnection) == "2014-01-02 03:04:35"; }));
    EXPECT_EQ(listedPeers().size(), 1u);
    EXPECT_TRUE(command(7));
}

TEST_F(TerminalServerTest, OnlyTheCurrentConnectionsReplyIsTaken) {
    items.AddItem("1", "7");
    items.AddItem("2", "8");
    Terminal t7{7}, t8{8};
    answerWith(t7, "seven");
    ClientLink link7{t7}, link8{t8};
    callIn(link7, 0);
    callIn(link8, 1);

    // A frame while no operation runs is dropped; the connection stays usable.
    ASSERT_TRUE(link7.send(ReplyFrame(7, kTestCmd + 0x80, 0, "stale")));
    waitFor([] { return false; }, 200);

    Fault slow;
    slow.delayMs = 300;
    t7.pushFault(slow);
    std::thread intruder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link8.send(ReplyFrame(8, kTestCmd + 0x80, 0, "eight"));
    });
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    intruder.join();
    EXPECT_EQ(answer, "seven");
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "seven");
}

TEST_F(TerminalServerTest, BusyFramesAreDroppedWhileTheCommandWaits) {
    items.AddItem("1", "7");
    Terminal t7{7};
    answerWith(t7, "seven");
    ClientLink link{t7};
    callIn(link, 0);
    Fault busy;
    busy.busyFrames = 2;
    busy.busyPauseMs = 200;
    t7.pushFault(busy);
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "seven");
}

// A reply that comes after its exchange gave up is never taken, not even by the next request of
// the same code: that request waits for the late reply to come and be let go, then gets its own.
// One that does not come within the time-out either leaves the connection out of step for good: it
// is closed (the terminal calls in again) and the request fails.
TEST_F(TerminalServerTest, AReplyLaterThanTheTimeOutIsNeverTaken) {
    items.AddItem("1", "7");
    Terminal t7{7};
    int answers = 0;
    t7.setHandler(kTestCmd, [&answers](Terminal&, const termsim::Request&) {
        return termsim::Response::ok(QByteArray::number(++answers));
    });
    ClientLink link{t7};
    callIn(link, 0);
    MachineInfo.DeviceId = 7;
    ASSERT_TRUE(OpenDevice(host));
    Fault late;
    late.delayMs = 1500;
    t7.pushFault(late);
    Reply reply;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_LT(t.elapsed(), 1400);
    ASSERT_TRUE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.data()), reply.dataLength()), "2");
    EXPECT_GE(t.elapsed(), 1500);

    late.delayMs = 2500;
    t7.pushFault(late);
    EXPECT_FALSE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    t.restart();
    EXPECT_FALSE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_TRUE(waitFor([&] { return !link.connected() && !online(0); }));
    EXPECT_EQ(t7.receivedCount(kTestCmd), 3);
    CloseDevice(host);
    ASSERT_TRUE(link.reconnect());
    ASSERT_TRUE(waitFor([&] { return online(0); }));
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "4");
}

TEST_F(TerminalServerTest, TheTerminalLeavingMidExchangeEndsIt) {
    items.AddItem("1", "7");
    Terminal t7{7};
    ClientLink link{t7};
    callIn(link, 0);
    Settings.NET_RespTimeout = 3;
    MachineInfo.DeviceId = 7;
    ASSERT_TRUE(OpenDevice(host));
    const PeerPtr peer = CurrentPeer;
    Fault leave;
    leave.noAnswer = true;
    leave.disconnect = true;
    leave.delayMs = 100;
    t7.pushFault(leave);
    Reply reply;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_TRUE(peer->Closed.load());
    ASSERT_TRUE(waitFor([&] { return !online(0); }));
    EXPECT_TRUE(listedPeers().empty());
    // The record stays valid while it is current; a further request fails at once with a memo line.
    host.infoLines.clear();
    EXPECT_FALSE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    EXPECT_EQ(host.infoLines.size(), 1);
    CloseDevice(host);
    EXPECT_FALSE(CurrentPeer);
}

TEST_F(TerminalServerTest, AssemblyResynchronisesAfterGarbageAndBadFrames) {
    items.AddItem("1", "7");
    Terminal t7{7};
    answerWith(t7, "seven");
    // The registration itself comes behind garbage and a false start with an impossible length.
    Fault noisyRegistration;
    noisyRegistration.garbage = QByteArray::fromHex("0013a500000007b8ffff");
    t7.pushFault(noisyRegistration, Cmd::Query);
    ClientLink link{t7};
    callIn(link, 0);
    MachineInfo.DeviceId = 7;
    ASSERT_TRUE(OpenDevice(host));

    struct Case {
        const char* name;
        Fault fault;
        bool ok;
    };
    Fault garbage;
    garbage.garbage = QByteArray::fromHex("00ff13");
    Fault falseStart; // a plausible head that swallows the start of the real reply
    falseStart.garbage = QByteArray::fromHex("a500000007af000004");
    Fault badCrc;
    badCrc.badChecksum = true;
    Fault huge;
    huge.declaredLength = 600;
    Fault split;
    split.splitParts = 5;
    split.splitPauseMs = 30;
    const Case cases[] = {
        {"garbage before the start byte", garbage, true}, {"false start", falseStart, true},
        {"wrong checksum: dropped", badCrc, false},       {"length beyond 600 bytes: dropped", huge, false},
        {"reply in several pieces", split, true},
    };
    for (const auto& c : cases) {
        t7.pushFault(c.fault);
        Reply reply;
        EXPECT_EQ(ExchangeCommand(host, 7, kTestCmd, {}, reply), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply.data()), reply.dataLength()), "seven")
                << c.name;
        }
    }
}

TEST_F(TerminalServerTest, TwentyTerminalsEachAnswerTheirOwnCommands) {
    constexpr int kCount = 20;
    std::vector<std::unique_ptr<Terminal>> terminals;
    std::vector<std::unique_ptr<ClientLink>> links;
    for (int i = 0; i < kCount; ++i) {
        const int id = 100 + i;
        items.AddItem(QString::number(i + 1), QString::number(id));
        terminals.push_back(std::make_unique<Terminal>(id));
        answerWith(*terminals.back(), QByteArray::number(id));
        links.push_back(std::make_unique<ClientLink>(*terminals.back()));
    }
    // All call in at once.
    std::vector<std::thread> callers;
    for (auto& l : links)
        callers.emplace_back([&l, this] { l->connectTo(QStringLiteral("127.0.0.1"), port); });
    for (auto& c : callers)
        c.join();
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < kCount; ++i)
            if (!online(i)) return false;
        return true;
    }));
    // Busy frames from every terminal keep arriving while the commands run.
    std::atomic<bool> stop{false};
    std::thread noise([&] {
        while (!stop) {
            for (int i = 0; i < kCount; ++i)
                links[size_t(i)]->send(ReplyFrame(uint32_t(100 + i), kBusyCode, 0, {}));
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kCount; ++i) {
            QByteArray answer;
            EXPECT_TRUE(command(100 + i, &answer)) << i;
            EXPECT_EQ(answer, QByteArray::number(100 + i));
        }
    }
    stop = true;
    noise.join();
    EXPECT_EQ(server.ConnectionCount(), kCount);
}

TEST_F(TerminalServerTest, StopClosesEveryConnectionAndTheServerStartsAgain) {
    items.AddItem("1", "7");
    items.AddItem("2", "8");
    Terminal t7{7}, t8{8};
    answerWith(t7, "seven");
    ClientLink link7{t7}, link8{t8};
    callIn(link7, 0);
    callIn(link8, 1);

    // A frame terminal 7 sends between two requests of an operation holds its connection thread in
    // the hand-off when the server stops.
    MachineInfo.DeviceId = 7;
    ASSERT_TRUE(OpenDevice(host));
    Reply reply;
    ASSERT_TRUE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    ASSERT_TRUE(link7.send(ReplyFrame(7, Cmd::ReadRecords + 0x80, 0, {})));
    const PeerPtr peer = CurrentPeer;
    ASSERT_TRUE(waitFor([&] { return peer->ReplyReady.load() == 1; }));

    clockTime = kConnectTime.addSecs(5);
    QElapsedTimer t;
    t.start();
    server.Stop();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(listedPeers().empty());
    EXPECT_FALSE(online(0));
    EXPECT_FALSE(online(1));
    EXPECT_EQ(sub(1, SubItem::LastConnection), "2014-01-02 03:04:10");
    EXPECT_TRUE(waitFor([&] { return !link7.connected() && !link8.connected(); }));
    EXPECT_FALSE(ExchangeCommand(host, 7, kTestCmd, {}, reply));
    CloseDevice(host);

    // Started again on the same port, a terminal that reconnects is reachable again.
    ASSERT_TRUE(server.Start(port));
    ASSERT_TRUE(link7.reconnect());
    ASSERT_TRUE(waitFor([&] { return online(0); }));
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "seven");
}

// A takeover closes the older connection: unlisted, it could never be reached again and would
// only hold its place.
TEST_F(TerminalServerTest, ATakeoverFromAnotherAddressClosesTheOlderConnection) {
    items.AddItem("1", "7");
    Terminal first{7}, intruder{7};
    answerWith(first, "first");
    answerWith(intruder, "intruder");
    ClientLink a{first}, b{intruder};
    callIn(a, 0);
    ASSERT_TRUE(b.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(waitFor([&] { return !a.connected() && sub(0, SubItem::Address) == "127.0.0.2"; }));
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "intruder");
    EXPECT_TRUE(online(0));
    EXPECT_TRUE(waitFor([&] { return server.ConnectionCount() == 1; }));
    EXPECT_TRUE(host.infoLines.isEmpty());
}

TEST_F(TerminalServerTest, ConnectionsBeyondTheCapsAreClosedAtOnce) {
    Settings.NETMaxConnections = 3;
    Settings.NETMaxPerAddress = 2;
    restart();
    // Terminals that are not in the list: they stay connected, unregistered, while the test runs.
    struct Case {
        const char* from;
        bool kept;
    } cases[] = {
        {"127.0.0.1", true}, {"127.0.0.1", true},  {"127.0.0.1", false}, // the third from one address
        {"127.0.0.2", true}, {"127.0.0.3", false},                       // the fourth of all
    };
    std::vector<std::unique_ptr<Terminal>> terminals;
    std::vector<std::unique_ptr<ClientLink>> links;
    for (const Case& c : cases) {
        terminals.push_back(std::make_unique<Terminal>(900 + int(links.size())));
        links.push_back(std::make_unique<ClientLink>(*terminals.back()));
        ClientLink& link = *links.back();
        ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), port, QString::fromLatin1(c.from)));
        if (c.kept)
            EXPECT_TRUE(waitFor([&] { return terminals.back()->receivedCount(Cmd::Query) == 1; })) << c.from;
        else
            EXPECT_TRUE(waitFor([&] { return !link.connected(); })) << c.from;
    }
    for (size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(links[i]->connected(), cases[i].kept) << i;
    EXPECT_EQ(server.ConnectionCount(), 3);
    EXPECT_EQ(host.infoLines,
              QStringList({"[2014-01-02 03:04:05]来自 127.0.0.1 的未登记连接已达 2 个，已拒绝新连接",
                           "[2014-01-02 03:04:05]终端连接已达上限 3 个，已拒绝来自 127.0.0.3 的连接"}));

    // A place that comes free takes the next connection.
    links[0]->disconnect();
    ASSERT_TRUE(waitFor([&] { return server.ConnectionCount() == 2; }));
    ASSERT_TRUE(links[4]->reconnect());
    EXPECT_TRUE(waitFor([&] { return terminals[4]->receivedCount(Cmd::Query) == 1; }));
    EXPECT_TRUE(links[4]->connected());
}

// A site's terminals behind one router all call in from one address: once registered they no
// longer count against the bound of that address, however many they are.
TEST_F(TerminalServerTest, RegisteredTerminalsFromOneAddressAreServedBeyondItsBound) {
    constexpr int kTerminals = 80; // beyond the 64 an address may hold unregistered
    std::vector<std::unique_ptr<Terminal>> terminals;
    std::vector<std::unique_ptr<ClientLink>> links;
    for (int i = 0; i < kTerminals; ++i) {
        items.AddItem(QString::number(i + 1), QString::number(100 + i));
        terminals.push_back(std::make_unique<Terminal>(100 + i));
        answerWith(*terminals.back(), QByteArray::number(100 + i));
        links.push_back(std::make_unique<ClientLink>(*terminals.back()));
        callIn(*links.back(), i);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(server.ConnectionCount(), kTerminals);
    QByteArray answer;
    EXPECT_TRUE(command(100 + kTerminals - 1, &answer));
    EXPECT_EQ(answer, QByteArray::number(100 + kTerminals - 1));
    EXPECT_TRUE(host.infoLines.isEmpty());
}

// Connections that never register: one address holds at most 64 of them; the memo tells of the
// refusals once a minute per address. Other addresses are not held back.
TEST_F(TerminalServerTest, SilentConnectionsFromOneAddressAreBoundedAndToldOnceAMinute) {
    // A connection that says nothing; true when the server keeps it (it is sent the query).
    std::vector<int> sockets;
    const auto silentCall = [&](const char* from) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockets.push_back(fd);
        sockaddr_in local{}, addr{};
        local.sin_family = addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        addr.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return false;
        char buf[16];
        ssize_t n = -1;
        waitFor([&] {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) != 1) return false;
            n = ::recv(fd, buf, sizeof buf, 0);
            return true;
        });
        return n == 10;
    };
    const QString kLine = QStringLiteral("来自 127.0.0.1 的未登记连接已达 64 个，已拒绝新连接");
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(silentCall("127.0.0.1")) << i;
    EXPECT_FALSE(silentCall("127.0.0.1"));
    EXPECT_FALSE(silentCall("127.0.0.1"));
    EXPECT_EQ(host.infoLines, QStringList{"[2014-01-02 03:04:05]" + kLine});
    EXPECT_TRUE(silentCall("127.0.0.2"));
    clockTime = kConnectTime.addSecs(59);
    EXPECT_FALSE(silentCall("127.0.0.1"));
    EXPECT_EQ(host.infoLines.size(), 1);
    clockTime = kConnectTime.addSecs(60);
    EXPECT_FALSE(silentCall("127.0.0.1"));
    EXPECT_EQ(host.infoLines,
              QStringList({"[2014-01-02 03:04:05]" + kLine, "[2014-01-02 03:05:05]" + kLine}));
    EXPECT_EQ(server.ConnectionCount(), 65);
    for (const int fd : sockets)
        ::close(fd);
}

TEST_F(TerminalServerTest, UnregisteredAndSilentConnectionsAreClosedInTime) {
    items.AddItem("1", "7");
    server.SetRegistrationTimeout(300);
    Settings.NETIdleTimeout = 1;
    restart();
    Terminal t7{7}, t9{9}, t10{10};
    ClientLink registered{t7}, unknown{t9};
    // A peer that never says anything, not even its registration.
    ClientLink mute{t10};
    Fault silence;
    silence.noAnswer = true;
    t10.pushFault(silence, Cmd::Query);
    ASSERT_TRUE(mute.connectTo(QStringLiteral("127.0.0.1"), port));
    callIn(registered, 0);
    // The terminal id 9 is in no list item: the registration leaves it unregistered.
    ASSERT_TRUE(unknown.connectTo(QStringLiteral("127.0.0.1"), port));
    EXPECT_TRUE(waitFor([&] { return !mute.connected() && !unknown.connected(); }));
    EXPECT_TRUE(registered.connected());

    // Registered, the terminal may stay silent for the idle time-out, not longer; then its item
    // goes offline.
    EXPECT_TRUE(waitFor([&] { return !registered.connected(); }));
    EXPECT_TRUE(waitFor([&] { return !online(0) && server.ConnectionCount() == 0; }));
}

TEST_F(TerminalServerTest, ConnectionsCostNoThreadEach) {
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threads();
    std::vector<int> sockets;
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        sockets.push_back(fd);
        // Taken one by one, so the listen queue never fills.
        ASSERT_TRUE(waitFor([&] { return server.ConnectionCount() == i + 1; }));
    }
    EXPECT_EQ(threads(), before);
    for (const int fd : sockets)
        ::close(fd);
}

// Terminals calling while the window thread is busy wait in the listen queue; a queue shorter than
// the connections allowed would leave the calls beyond it unanswered (a call that the system drops
// is tried again only a second later at the earliest, and a half-open one may never be served).
TEST_F(TerminalServerTest, ABurstOfCallsWhileTheWindowIsBusyIsServedWhole) {
    constexpr int kCalls = 60;
    std::vector<int> sockets;
    for (int i = 0; i < kCalls; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        sockets.push_back(fd);
    }
    // No event is processed yet: the calls are in the listen queue or nowhere.
    int connected = 0;
    for (const int fd : sockets) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        if (::poll(&p, 1, 300) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 &&
            error == 0)
            ++connected;
    }
    EXPECT_EQ(connected, kCalls);
    ASSERT_TRUE(waitFor([&] { return server.ConnectionCount() == kCalls; })) << server.ConnectionCount();
    // Each is sent the query.
    int queried = 0;
    for (const int fd : sockets) {
        pollfd p{fd, POLLIN, 0};
        uint8_t buf[16];
        if (::poll(&p, 1, 3000) == 1 && ::recv(fd, buf, sizeof buf, 0) == 10 && buf[5] == Cmd::Query)
            ++queried;
    }
    EXPECT_EQ(queried, kCalls);
    for (const int fd : sockets)
        ::close(fd);
}

namespace {
// Counts the marks online of each item: one per registration that reached the window thread.
class CountingItems : public MemoryTerminalItems {
public:
    void SetItemImage(int item, int image) override {
        if (image == ItemImage::Online) ++onlineMarks[item];
        MemoryTerminalItems::SetItemImage(item, image);
    }
    std::map<int, int> onlineMarks;
};

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

// A peer that sends nothing but registration frames (the protocol has no authentication): while
// the window thread is busy, one registration of its connection waits for it, not one per frame;
// memory stays flat, and another terminal registers and is served during the flood.
TEST_F(TerminalServerTest, ARegistrationFloodKeepsOneRegistrationWaitingAndMemoryFlat) {
    CountingItems counted;
    counted.AddItem("1", "7");
    counted.AddItem("2", "8");
    TTerminalServer flooded(counted, host);
    ASSERT_TRUE(flooded.Start(0));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(flooded.serverPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(waitFor([&] { return flooded.ConnectionCount() == 1; }));
    const QByteArray burst = ReplyFrame(8, kRegistrationCode, 0, QByteArray(6, '\0')).repeated(1000);
    std::atomic<bool> stop{false};
    std::atomic<long> frames{0};
    std::thread flood([&] {
        while (!stop && ::send(fd, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL) == burst.size())
            frames += 1000;
    });
    const long before = residentKb();
    QThread::msleep(1000); // the window thread is busy
    QCoreApplication::sendPostedEvents(&flooded.Handoff());
    EXPECT_LE(counted.onlineMarks[1], 1) << "registrations that waited, of " << frames << " sent";
    EXPECT_EQ(counted.SubItemText(1, SubItem::Online), "1");

    Terminal t7{7};
    answerWith(t7, "seven");
    ClientLink link{t7};
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.1"), flooded.serverPort()));
    EXPECT_TRUE(waitFor([&] { return counted.SubItemText(0, SubItem::Online) == "1"; }));
    QByteArray answer;
    EXPECT_TRUE(command(7, &answer));
    EXPECT_EQ(answer, "seven");
    EXPECT_LT(residentKb() - before, 20 * 1024) << frames << " frames";
    stop = true;
    ::shutdown(fd, SHUT_RDWR);
    flood.join();
    ::close(fd);
    flooded.Stop();
}

TEST_F(TerminalServerTest, TheServerListensOnTheAddressOfTheSettings) {
    items.AddItem("1", "7");
    Settings.NETListenAddress = QStringLiteral("127.0.0.2");
    restart();
    Terminal t7{7};
    ClientLink link{t7};
    EXPECT_FALSE(link.connectTo(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(link.connectTo(QStringLiteral("127.0.0.2"), port));
    EXPECT_TRUE(waitFor([&] { return online(0); }));

    server.Stop();
    Settings.NETListenAddress = QStringLiteral("no address");
    EXPECT_FALSE(server.Start(port));
    EXPECT_FALSE(server.isListening());
}
