// A TCP relay to a database server's socket that can stop passing data on while it keeps the connections.
#include "StallingProxy.h"

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// Passes bytes between loopback TCP clients and a Unix socket in one thread around poll, and can
// hold them back without closing a connection. The constructor opens the listener and a wake pipe
// before it starts the thread; the destructor writes to the pipe, joins, and only then closes
// them. The connection pairs are local to run, so while it runs the test steers it through the
// atomics stalled_ and answerLeft_ alone.
StallingProxy::StallingProxy(QString unixSocket) : target_(std::move(unixSocket)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port was left 0, so the kernel picks a free one and getsockname tells which. After a
    // failure here port() stays 0 and no thread runs.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy() {
    if (thread_.joinable()) {
        const char stop = 0;
        (void)!::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

void StallingProxy::run() {
    struct Pair {
        int client;
        int server; // -1 without a target
    };
    std::vector<Pair> pairs;
    const auto closePair = [](const Pair& p) {
        ::close(p.client);
        if (p.server >= 0) ::close(p.server);
    };
    for (;;) {
        // Slots 0 and 1 are fixed; the sockets of the pairs follow from 2 on, client before
        // server.
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // Stalled, the connections are not read: the kernel's buffers take what comes, and no more.
        if (!stalled_)
            for (const Pair& p : pairs)
                if (p.server >= 0) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
        // stall() does not write to the wake pipe, so the timeout of 100 ms bounds how long a
        // change of stalled_ goes unnoticed.
        if (::poll(fds.data(), fds.size(), 100) < 0) continue;
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                int server = -1;
                if (!target_.isEmpty()) {
                    server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    const QByteArray path = target_.toLocal8Bit();
                    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
                    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                        ::close(server);
                        ::close(client);
                        // Leaves the other sockets for the next round, when poll reports their
                        // waiting data again.
                        continue;
                    }
                }
                // Added at the end, so the indexes of the pairs already in `fds` still hold.
                pairs.push_back({client, server});
            }
        }
        std::vector<int> ended;
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            // Slots 2 and 3 belong to pair 0, 4 and 5 to pair 1. This needs a server in every pair
            // or in none, which holds as target_ does not change.
            const Pair& p = pairs[(i - 2) / 2];
            const int from = fds[i].fd;
            const int to = from == p.client ? p.server : p.client;
            // With a bound, what the server sends is passed on up to it, and then nothing.
            const qint64 left = from == p.server ? answerLeft_.load() : -1;
            if (left == 0) {
                stalled_ = true;
                continue;
            }
            char buffer[65536];
            // Never reads past the bound: after stallAfter(10) with 25 bytes waiting, 10 are read
            // and passed on, answerLeft_ reaches 0 and the relay stalls. The other 15 stay in the
            // kernel until stall(false).
            const size_t most = left > 0 ? std::min(sizeof buffer, size_t(left)) : sizeof buffer;
            const ssize_t n = ::read(from, buffer, most);
            if (left > 0 && n > 0 && (answerLeft_ -= n) == 0) stalled_ = true;
            bool ok = n > 0;
            // A write may take only part of the buffer, so the rest is sent in further turns.
            for (ssize_t sent = 0; ok && sent < n;) {
                const ssize_t w = ::write(to, buffer + sent, size_t(n - sent));
                ok = w > 0;
                sent += w;
            }
            if (!ok) ended.push_back(int((i - 2) / 2));
        }
        // Erasing from the back keeps the smaller indexes valid. A pair whose two sockets ended in
        // one round is listed twice in a row: {0, 2, 2} closes 2, skips its double, then closes 0.
        for (auto e = ended.rbegin(); e != ended.rend(); ++e) {
            if (e != ended.rbegin() && *e == *(e - 1)) continue;
            closePair(pairs[size_t(*e)]);
            pairs.erase(pairs.begin() + *e);
        }
    }
    for (const Pair& p : pairs)
        closePair(p);
}
