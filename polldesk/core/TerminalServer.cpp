#include "TerminalServer.h"

#include "Clock.h"
#include "Frame.h"
#include "ServerFrames.h"

#include <QHostAddress>
#include <QThread>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace polldesk {

namespace {

constexpr int kListenQueue = 20;
constexpr int kPeerIpWidth = 20;
// How long the registration query waits after the connection opened.
constexpr int kQueryDelayMs = 10;
// A write that the terminal does not take within this time (its receive buffer stays full) fails.
constexpr int kWriteTimeoutMs = 5000;
// How often a connection thread that waits for bytes looks whether it is to close.
constexpr int kReadSliceMs = 100;

// The socket of one connection. The connection's thread reads it; any thread may write to it under
// the lock. Only the connection's thread closes it, under the same lock, so no write ever reaches a
// descriptor number that the system has handed out again.
class PeerSocket {
public:
    explicit PeerSocket(int fd) : fd_(fd), readFd_(fd) {}
    ~PeerSocket() { Close(); }

    int ReadFd() const { return readFd_; }

    bool Write(const uint8_t* data, int count) {
        std::lock_guard<std::mutex> guard(lock_);
        if (fd_ < 0) return false;
        const qint64 deadline = platform::monotonicMs() + kWriteTimeoutMs;
        int done = 0;
        while (done < count) {
            const ssize_t n =
                ::send(fd_, data + done, static_cast<size_t>(count - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            const qint64 left = deadline - platform::monotonicMs();
            if (left <= 0) return false;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 50)));
        }
        return true;
    }

    // Ends the connection from any thread: the reading thread wakes and the terminal sees it close.
    void Shutdown() {
        std::lock_guard<std::mutex> guard(lock_);
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }

    void Close() {
        std::lock_guard<std::mutex> guard(lock_);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    std::mutex lock_;
    int fd_;
    const int readFd_;
};

QString peerAddressText(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
    QHostAddress host(reinterpret_cast<const sockaddr*>(&addr));
    // A terminal on IPv4 reaches the dual-stack listener as an IPv4-mapped address.
    bool isV4 = false;
    const quint32 v4 = host.toIPv4Address(&isV4);
    if (isV4) host = QHostAddress(v4);
    return host.toString().left(kPeerIpWidth);
}

} // namespace

struct TTerminalServer::Connection {
    quint64 serial = 0;
    PeerPtr peer;
    std::shared_ptr<PeerSocket> socket;
    std::thread thread;

    void Run(TServerHandoff& window, TTerminalServer* server);
    void ServerConnect();
    bool ServerExecute(ServerFrameAssembler& assembler, TServerHandoff& window);
    void ServerDisconnect(TServerHandoff& window);
};

void TTerminalServer::Connection::Run(TServerHandoff& window, TTerminalServer* server) {
    ServerConnect();
    ServerFrameAssembler assembler(*peer);
    while (ServerExecute(assembler, window)) {
    }
    ServerDisconnect(window);
    const quint64 id = serial;
    QMetaObject::invokeMethod(
        server, [server, id] { server->reap(id); }, Qt::QueuedConnection);
}

void TTerminalServer::Connection::ServerConnect() {
    TPeerInfo& p = *peer;
    p.PeerIP = peerAddressText(socket->ReadFd());
    // The program clock belongs to the window thread; these times are only kept for the record.
    p.ConnectTime = p.LastActive = QDateTime::currentDateTime();
    {
        std::lock_guard<std::mutex> guard(PeerList.lock);
        PeerList.peers.push_back(peer);
    }
    QThread::msleep(kQueryDelayMs);
    uint8_t query[16];
    const int n = BuildRequestFrame(query, 0, Cmd::Query, nullptr, 0);
    p.Send(query, n);
}

bool TTerminalServer::Connection::ServerExecute(ServerFrameAssembler& assembler, TServerHandoff& window) {
    if (peer->Closed.load()) return false;
    peer->LastActive = QDateTime::currentDateTime();
    pollfd p{socket->ReadFd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, kReadSliceMs);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    uint8_t chunk[kFrameBufferSize];
    const ssize_t n = ::recv(socket->ReadFd(), chunk, sizeof chunk, 0);
    if (n == 0) return false;
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    bool failed = false;
    assembler.Feed(chunk, static_cast<int>(n), [&] {
        if (failed) return;
        std::lock_guard<std::mutex> guard(ServerLock);
        try {
            HandleServerFrame(peer, window);
        } catch (...) {
            // A failure on one connection closes that connection only.
            failed = true;
        }
    });
    return !failed;
}

void TTerminalServer::Connection::ServerDisconnect(TServerHandoff& window) {
    peer->Closed.store(true);
    socket->Close();
    window.PostDisconnection(peer);
}

TTerminalServer::TTerminalServer(TerminalItems& items, QObject* parent)
    : QTcpServer(parent), handoff_(items) {}

TTerminalServer::~TTerminalServer() {
    Stop();
}

bool TTerminalServer::Start(quint16 port) {
    if (isListening()) close();
    setListenBacklogSize(kListenQueue);
    return listen(QHostAddress::Any, port);
}

void TTerminalServer::Stop() {
    CloseAllConnections();
    if (isListening()) close();
}

void TTerminalServer::CloseAllConnections() {
    // The list is copied under its lock and the connections are closed outside it.
    std::vector<std::unique_ptr<Connection>> all;
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        for (auto& [serial, c] : connections_)
            all.push_back(std::move(c));
        connections_.clear();
    }
    for (auto& c : all) {
        c->peer->Closed.store(true);
        c->socket->Shutdown();
    }
    for (auto& c : all) {
        if (c->thread.joinable()) c->thread.join();
        // The queued disconnection may not have run yet; this one does its work now.
        handoff_.DisconnectPeer(c->peer);
    }
}

int TTerminalServer::ConnectionCount() const {
    std::lock_guard<std::mutex> guard(connectionsLock_);
    int n = 0;
    for (const auto& [serial, c] : connections_)
        n += !c->peer->Closed.load();
    return n;
}

void TTerminalServer::incomingConnection(qintptr socketDescriptor) {
    const int fd = static_cast<int>(socketDescriptor);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Connection>();
    c->serial = ++nextSerial_;
    c->peer = std::make_shared<TPeerInfo>();
    c->socket = std::make_shared<PeerSocket>(fd);
    c->peer->Send = [socket = c->socket](const uint8_t* data, int count) {
        return socket->Write(data, count);
    };
    Connection* raw = c.get();
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        connections_.emplace(c->serial, std::move(c));
    }
    raw->thread = std::thread([raw, this] { raw->Run(handoff_, this); });
}

void TTerminalServer::reap(quint64 serial) {
    std::unique_ptr<Connection> c;
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        const auto it = connections_.find(serial);
        if (it == connections_.end()) return;
        c = std::move(it->second);
        connections_.erase(it);
    }
    if (c->thread.joinable()) c->thread.join();
}

} // namespace polldesk
