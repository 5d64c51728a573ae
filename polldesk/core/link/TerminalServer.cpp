// The PC's server for terminals that call in, serving every connection from a small thread pool.
#include "link/TerminalServer.h"

#include "Clock.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "link/Frame.h"
#include "link/ServerFrames.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace polldesk {

namespace {

// The shortest listen queue. The server takes connections on the window thread: while it is busy,
// a burst of calls waits in this queue, so it holds as many as the server may serve, and a call
// beyond it is not left half open but taken and closed.
constexpr int kListenQueue = 20;
constexpr int kPeerIpWidth = 20;
// How long the registration query waits after the connection opened.
constexpr int kQueryDelayMs = 10;
// A write that the terminal does not take within this time (its receive buffer stays full) fails.
constexpr int kWriteTimeoutMs = 5000;
// Threads of the pool that serves the connections.
constexpr int kPoolThreads = 2;
// A pool thread looks at its connections' time-outs at least this often.
constexpr int kLongestWaitMs = 1000;
// What one connection may read in one turn before the others get theirs.
constexpr int kReadsPerTurn = 8;
// A flood of connections from one address writes one memo line a minute, not one per connection.
constexpr int kRefusalLineSeconds = 60;

// The socket of one connection. Its pool thread reads it; any thread may write to it under the lock.
// Only the pool thread closes it, under the same lock, so no write ever reaches a descriptor number
// that the system has handed out again.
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

    // Ends the connection from any thread: the pool thread wakes and the terminal sees it close.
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
    Connection(quint64 id, int fd)
        : serial(id), peer(std::make_shared<TPeerInfo>()), socket(std::make_shared<PeerSocket>(fd)),
          assembler(*peer) {}

    const quint64 serial;
    const PeerPtr peer;
    const std::shared_ptr<PeerSocket> socket;
    // Pool thread only, from here on.
    ServerFrameAssembler assembler;
    qint64 connectedMs = 0;
    qint64 lastReceivedMs = 0;
    bool querySent = false;
};

// One thread of the pool: waits on the sockets of its connections, assembles what they send,
// writes the query to a new connection and closes those whose time is up.
class TTerminalServer::Worker {
public:
    explicit Worker(TTerminalServer& server)
        : server_(server), epoll_(::epoll_create1(EPOLL_CLOEXEC)),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = kWakeKey;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
        thread_ = std::thread([this] { run(); });
    }
    // Closes the connections it serves and ends the thread.
    ~Worker() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake();
        thread_.join();
        ::close(wake_);
        ::close(epoll_);
    }

    // Any thread: the worker takes the connection on.
    void Add(std::shared_ptr<Connection> c) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            incoming_.push_back(std::move(c));
        }
        wake();
    }

private:
    static constexpr uint64_t kWakeKey = ~uint64_t(0);

    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    }

    void run() {
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(epoll_, events, 64, nextWaitMs());
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == kWakeKey) {
                    uint64_t count = 0;
                    [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
                    continue;
                }
                const auto it = connections_.find(events[i].data.u64);
                if (it != connections_.end() && !serve(*it->second)) close(it->first);
            }
            if (!takeIncoming()) break;
            checkTimes();
        }
        while (!connections_.empty())
            close(connections_.begin()->first);
    }

    // False when the worker is to stop.
    bool takeIncoming() {
        std::vector<std::shared_ptr<Connection>> taken;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_) return false;
            taken.swap(incoming_);
        }
        for (auto& c : taken) {
            c->connectedMs = c->lastReceivedMs = platform::monotonicMs();
            // The program clock belongs to the window thread; these times are only kept for the record.
            c->peer->ConnectTime = c->peer->LastActive = QDateTime::currentDateTime();
            {
                std::lock_guard<std::mutex> guard(PeerList.lock);
                PeerList.peers.push_back(c->peer);
            }
            epoll_event e{};
            e.events = EPOLLIN | EPOLLRDHUP;
            e.data.u64 = c->serial;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->socket->ReadFd(), &e);
            connections_.emplace(c->serial, std::move(c));
        }
        return true;
    }

    // Reads what the connection has sent and hands over its complete frames; false when the
    // connection is to close.
    bool serve(Connection& c) {
        TPeerInfo& peer = *c.peer;
        for (int turn = 0; turn < kReadsPerTurn; ++turn) {
            if (peer.Closed.load()) return false;
            uint8_t chunk[4096];
            const ssize_t n = ::recv(c.socket->ReadFd(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0) return false;
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            c.lastReceivedMs = platform::monotonicMs();
            peer.LastActive = QDateTime::currentDateTime();
            bool failed = false;
            c.assembler.Feed(chunk, static_cast<int>(n), [&] {
                if (failed) return;
                std::lock_guard<std::mutex> guard(ServerLock);
                try {
                    HandleServerFrame(c.peer, server_.handoff_);
                } catch (...) {
                    // A failure on one connection closes that connection only.
                    failed = true;
                }
            });
            if (failed) return false;
        }
        return true;
    }

    static bool registered(const TPeerInfo& peer) {
        std::lock_guard<std::mutex> guard(PeerList.lock);
        return !peer.DeviceId.isEmpty();
    }

    // The moment the connection's next step is due: the query, the end of the wait for its
    // registration, or the end of its allowed silence (0: none).
    qint64 dueMs(const Connection& c) const {
        if (!c.querySent) return c.connectedMs + kQueryDelayMs;
        if (!registered(*c.peer)) return c.connectedMs + server_.registrationTimeoutMs_;
        return server_.idleTimeoutMs_ > 0 ? c.lastReceivedMs + server_.idleTimeoutMs_ : 0;
    }

    int nextWaitMs() const {
        const qint64 now = platform::monotonicMs();
        qint64 wait = kLongestWaitMs;
        for (const auto& [serial, c] : connections_) {
            const qint64 due = dueMs(*c);
            if (due > 0) wait = std::min(wait, std::max<qint64>(0, due - now));
        }
        return static_cast<int>(wait);
    }

    void checkTimes() {
        const qint64 now = platform::monotonicMs();
        std::vector<quint64> ending;
        for (auto& [serial, c] : connections_) {
            TPeerInfo& peer = *c->peer;
            if (peer.Closed.load()) {
                ending.push_back(serial);
                continue;
            }
            const qint64 due = dueMs(*c);
            if (due == 0 || now < due) continue;
            if (!c->querySent) {
                uint8_t query[16];
                const int n = BuildRequestFrame(query, 0, Cmd::Query, nullptr, 0);
                peer.Send(query, n);
                c->querySent = true;
            } else if (CurrentPeerRecord.load(std::memory_order_acquire) == &peer) {
                // An operation talking to the connection keeps it alive; it has its own time-outs.
                c->lastReceivedMs = now;
            } else {
                // Unregistered too long, or silent too long.
                ending.push_back(serial);
            }
        }
        for (const quint64 serial : ending)
            close(serial);
    }

    void close(quint64 serial) {
        const auto it = connections_.find(serial);
        const std::shared_ptr<Connection> c = it->second;
        connections_.erase(it);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c->socket->ReadFd(), nullptr);
        c->peer->Closed.store(true);
        c->socket->Close();
        server_.handoff_.PostDisconnection(c->peer);
        server_.forget(serial);
    }

    TTerminalServer& server_;
    const int epoll_;
    const int wake_;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::shared_ptr<Connection>> incoming_;
    bool stopping_ = false;
    // The pool thread's own.
    std::map<quint64, std::shared_ptr<Connection>> connections_;
};

TTerminalServer::TTerminalServer(TerminalItems& items, CoreHost& host, QObject* parent)
    : QTcpServer(parent), host_(host), handoff_(items) {}

TTerminalServer::~TTerminalServer() {
    Stop();
}

bool TTerminalServer::Start(quint16 port, QString* error) {
    if (isListening()) close();
    maxConnections_ = Settings.NETMaxConnections;
    maxPerAddress_ = Settings.NETMaxPerAddress;
    idleTimeoutMs_ = qint64(Settings.NETIdleTimeout) * 1000;
    QHostAddress address(QHostAddress::Any);
    if (!Settings.NETListenAddress.isEmpty() && !address.setAddress(Settings.NETListenAddress)) {
        // The socket library's own words for an address it cannot bind.
        if (error)
            *error = Settings.NETListenAddress + QStringLiteral(": ") +
                     QCoreApplication::translate("QNativeSocketEngine", "The address is not available");
        return false;
    }
    setListenBacklogSize(std::max(kListenQueue, maxConnections_));
    if (!listen(address, port)) {
        if (error) *error = errorString();
        return false;
    }
    startPool();
    return true;
}

void TTerminalServer::Stop() {
    if (isListening()) close();
    CloseAllConnections();
}

void TTerminalServer::startPool() {
    if (!pool_.empty()) return;
    for (int i = 0; i < kPoolThreads; ++i)
        pool_.push_back(std::make_unique<Worker>(*this));
}

void TTerminalServer::stopPool() {
    pool_.clear();
}

void TTerminalServer::CloseAllConnections() {
    std::vector<std::shared_ptr<Connection>> all;
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        for (auto& [serial, c] : connections_)
            all.push_back(c);
    }
    // A hand-off that waits for its reply to be taken ends when its connection is closed.
    for (auto& c : all) {
        c->peer->Closed.store(true);
        c->socket->Shutdown();
    }
    stopPool();
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        connections_.clear();
    }
    // The queued disconnections may not have run yet; these do their work now.
    for (auto& c : all)
        handoff_.DisconnectPeer(c->peer);
    if (isListening()) startPool();
}

int TTerminalServer::ConnectionCount() const {
    std::lock_guard<std::mutex> guard(connectionsLock_);
    return static_cast<int>(connections_.size());
}

void TTerminalServer::incomingConnection(qintptr socketDescriptor) {
    const int fd = static_cast<int>(socketDescriptor);
    const QString address = peerAddressText(fd);
    std::shared_ptr<Connection> c;
    {
        std::lock_guard<std::mutex> guard(connectionsLock_);
        if (pool_.empty()) {
            ::close(fd);
            return;
        }
        if (int(connections_.size()) >= maxConnections_) {
            ::close(fd);
            reportRefusal(address, QStringLiteral("ConnectionsFull"),
                          QStringLiteral("终端连接已达上限 %d 个，已拒绝来自 %s 的连接"),
                          {QString::number(maxConnections_), address});
            return;
        }
        // Only connections that have not registered count: a registered one is a terminal of the
        // list, and a site may have any number of them behind one router.
        int waiting = 0;
        {
            std::lock_guard<std::mutex> listGuard(PeerList.lock);
            for (const auto& [serial, other] : connections_)
                waiting += other->peer->PeerIP == address && other->peer->DeviceId.isEmpty();
        }
        if (waiting >= maxPerAddress_) {
            ::close(fd);
            reportRefusal(address, QStringLiteral("ConnectionsUnregistered"),
                          QStringLiteral("来自 %s 的未登记连接已达 %d 个，已拒绝新连接"),
                          {address, QString::number(maxPerAddress_)});
            return;
        }
        c = std::make_shared<Connection>(++nextSerial_, fd);
        // Known before the pool thread takes the connection on, so the count per address holds.
        c->peer->PeerIP = address;
        connections_.emplace(c->serial, c);
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    c->peer->Send = [socket = c->socket](const uint8_t* data, int count) {
        return socket->Write(data, count);
    };
    c->peer->Disconnect = [socket = c->socket] { socket->Shutdown(); };
    pool_[nextWorker_++ % pool_.size()]->Add(std::move(c));
}

void TTerminalServer::reportRefusal(const QString& address, const QString& key, const QString& text,
                                    const QStringList& args) {
    const QDateTime now = platform::now();
    const auto recent = [&](const QDateTime& at) {
        return at <= now && now < at.addSecs(kRefusalLineSeconds);
    };
    const auto it = refusalLines_.find(address);
    if (it != refusalLines_.end() && recent(it->second)) return;
    // Only the addresses told of within the minute are kept, however many addresses call.
    std::erase_if(refusalLines_, [&](const auto& entry) { return !recent(entry.second); });
    refusalLines_[address] = now;
    host_.AppendInfo(MemoTimeStamp() + FillText(GetLangText(QStringLiteral("Message"), key, text), args));
}

void TTerminalServer::forget(quint64 serial) {
    std::lock_guard<std::mutex> guard(connectionsLock_);
    connections_.erase(serial);
}

} // namespace polldesk
