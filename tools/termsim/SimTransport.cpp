// Serves the simulated terminal over TCP, as a client of the PC's server, or on a pseudo-terminal.
#include "SimTransport.h"

#include "link/Frame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace termsim {

namespace {
// A write may take only part of the bytes, so the rest is offered again. A full descriptor is
// waited on for up to 50 ms at a time; any other error gives false.
bool writeAll(int fd, const char* data, int n) {
    int done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, data + done, static_cast<size_t>(n - done));
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            return false;
        }
        done += static_cast<int>(w);
    }
    return true;
}
} // namespace

// The thread starts in the body, once all members are initialised, because run() uses them at
// once.
FdLink::FdLink(Terminal& terminal, int fd, bool ownsFd) : terminal_(terminal), fd_(fd), ownsFd_(ownsFd) {
    thread_ = std::thread([this] { run(); });
}

// The threads are joined before the descriptor is closed, so none can touch a number the system
// has given to something else. After a scripted disconnect fd_ is already -1.
FdLink::~FdLink() {
    stop();
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
}

// A thread cannot join itself, hence the id check. The delayed writes are joined after the link
// thread, since only that thread starts new ones.
void FdLink::stop() {
    stop_ = true;
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    finishLater();
}

// Joining under laterLock_ cannot deadlock, as the delayed threads take only writeLock_.
void FdLink::finishLater() {
    std::lock_guard g(laterLock_);
    for (std::thread& t : later_)
        if (t.joinable()) t.join();
    later_.clear();
}

// The lock keeps the bytes of the link thread, a delayed thread and an outside caller from mixing.
// closed_ is tested under it because perform() closes the descriptor under the same lock.
bool FdLink::send(const QByteArray& bytes) {
    std::lock_guard g(writeLock_);
    if (closed_)
        return false;
    return writeAll(fd_, bytes.constData(), static_cast<int>(bytes.size()));
}

void FdLink::run() {
    char buf[1024];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 20 ms limit bounds how long an idle link takes to notice stop_.
        const int r = ::poll(&p, 1, 20);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)) {
                break; // the peer closed
            }
            if (n < 0) {
                // EIO on a pty master while no slave is open; wait a little.
                ::usleep(5000);
                continue;
            }
            feed(buf, static_cast<int>(n));
            // A scripted disconnect inside feed() may have closed the descriptor, so it must not
            // be polled again.
            if (closed_)
                return;
        }
    }
    closed_ = true;
}

// An incomplete frame stays in pending_ until later reads complete it, and several frames in one
// read are answered in order.
void FdLink::feed(const char* data, int n) {
    pending_.append(data, n);
    for (;;) {
        // Resynchronise on the start byte; a header that declares an impossible length is skipped.
        const int start = static_cast<int>(pending_.indexOf(char(polldesk::kStartByte)));
        if (start < 0) {
            pending_.clear();
            return;
        }
        pending_.remove(0, start);
        if (pending_.size() < 8)
            return;
        // The length field counts only data; 01 00 declares 256 bytes, so the whole frame has 266.
        const int len = static_cast<uint8_t>(pending_[6]) * 256 + static_cast<uint8_t>(pending_[7]) + 10;
        if (len > polldesk::kFrameBufferSize) {
            // Only the false start byte is dropped, so a real frame beginning among the following
            // bytes is still found.
            pending_.remove(0, 1);
            continue;
        }
        if (pending_.size() < len)
            return;
        const QByteArray frame = pending_.left(len);
        pending_.remove(0, len);
        // Only the registration query goes ahead of writes still to come.
        if (uint8_t(frame[5]) != polldesk::Cmd::Query) finishLater();
        const std::vector<Write> writes = terminal_.handle(frame);
        for (size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].meanwhile) {
                // The rest goes out on its own clock while the next requests are answered.
                std::vector<Write> rest(writes.begin() + long(i), writes.end());
                std::lock_guard g(laterLock_);
                // The writes are captured by value because the thread outlives this pass of the
                // loop.
                later_.emplace_back([this, rest] {
                    for (const Write& w : rest)
                        if (!perform(w)) return;
                });
                break;
            }
            if (!perform(writes[i])) return;
        }
    }
}

// Returning false also tells the caller to drop the writes that follow, as after a scripted close.
bool FdLink::perform(const Write& w) {
    // A pause ends early when the link stops.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(w.pauseBeforeMs);
    while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (stop_) return false;
    if (!w.bytes.isEmpty()) send(w.bytes);
    if (!w.closeAfter) return !closed_;
    std::lock_guard g(writeLock_);
    closed_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    // A descriptor that is not owned, the pseudo-terminal's master, stays open for its owner to
    // close. Setting -1 keeps the destructor from closing an owned one twice.
    if (ownsFd_) {
        ::close(fd_);
        fd_ = -1;
    }
    return false;
}

TcpServer::TcpServer(Terminal& terminal) : terminal_(terminal) {}
TcpServer::~TcpServer() { stop(); }

bool TcpServer::start(uint16_t port, const QString& address) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // With port 0 the system picks the port, so the real one is read back for port().
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    stop_ = false;
    thread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// Each accepted socket gets its own link, which owns it. TCP_NODELAY lets small writes leave at
// once instead of being held back to be merged.
void TcpServer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard g(linksLock_);
        links_.push_back(std::make_unique<FdLink>(terminal_, fd, true));
    }
}

// The accept thread is joined first, so no link can be added after the list is cleared, and
// without linksLock_, which that thread may be waiting for.
void TcpServer::stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    std::lock_guard g(linksLock_);
    links_.clear();
}

// Destroying a link joins its threads and closes its socket. The listener keeps running, so the PC
// can connect again.
void TcpServer::dropConnections() {
    std::lock_guard g(linksLock_);
    links_.clear();
}

// A link whose peer has gone stays in the list until stop() or dropConnections(), so only those
// not closed count.
int TcpServer::connectionCount() {
    std::lock_guard g(linksLock_);
    int n = 0;
    for (const auto& l : links_)
        n += !l->closed();
    return n;
}

PtyLink::PtyLink(Terminal& terminal) : terminal_(terminal) {}
PtyLink::~PtyLink() { stop(); }

// The slave side is held open too, so the master does not report a hang-up while the PC has the
// device closed.
bool PtyLink::start() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        return false;
    // Raw on both sides, so nothing is echoed or translated before the PC sets the line up.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = QString::fromLocal8Bit(name);
    link_ = std::make_unique<FdLink>(terminal_, master_, false);
    return true;
}

// The link goes first because its thread still reads the master. The -1 values make a second call
// harmless.
void PtyLink::stop() {
    link_.reset();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

ClientLink::ClientLink(Terminal& terminal) : terminal_(terminal) {}
ClientLink::~ClientLink() { disconnect(); }

bool ClientLink::connectTo(const QString& host, uint16_t port, const QString& from) {
    disconnect();
    // Stored before the attempt, so reconnect() can try again after a failure, for example when
    // the server was not listening yet.
    host_ = host;
    port_ = port;
    from_ = from;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The local port stays 0: `from` fixes only the address, and the system picks the port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if ((!from.isEmpty() && (::inet_pton(AF_INET, from.toLatin1().constData(), &local.sin_addr) != 1 ||
                             ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)) ||
        ::inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    link_ = std::make_unique<FdLink>(terminal_, fd, true);
    return true;
}

// An empty host means connectTo() was never given one, and the result is false.
bool ClientLink::reconnect() { return !host_.isEmpty() && connectTo(host_, port_, from_); }

void ClientLink::disconnect() { link_.reset(); }
bool ClientLink::connected() const { return link_ && !link_->closed(); }
bool ClientLink::send(const QByteArray& bytes) { return link_ && link_->send(bytes); }

} // namespace termsim
