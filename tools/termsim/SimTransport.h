// Serves the simulated terminal over TCP, as a client of the PC's server, or on a pseudo-terminal.
#pragma once

#include "SimTerminal.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace termsim {

// Serves one byte stream (a socket or the master side of a pseudo-terminal) on its own thread:
// assembles request frames, lets the terminal answer, writes the answer.
class FdLink {
public:
    FdLink(Terminal& terminal, int fd, bool ownsFd);
    ~FdLink();
    FdLink(const FdLink&) = delete;
    FdLink& operator=(const FdLink&) = delete;

    void stop();
    bool closed() const { return closed_; }
    // Sends bytes unasked (a late reply, an unsolicited frame).
    bool send(const QByteArray& bytes);

private:
    void run();
    void feed(const char* data, int n);
    // Makes one write after its pause; false when the link is closed or stopping.
    bool perform(const Write& w);
    // Waits until the writes that went out on their own clock are made.
    void finishLater();

    Terminal& terminal_;
    int fd_;
    bool ownsFd_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closed_{false};
    std::mutex writeLock_;
    QByteArray pending_;
    std::thread thread_;
    // The writes that go out while the link answers a registration query.
    std::mutex laterLock_;
    std::vector<std::thread> later_;
};

// A terminal reached by the PC over TCP (link mode 1): listens on a port.
class TcpServer {
public:
    explicit TcpServer(Terminal& terminal);
    ~TcpServer();
    // Listens on `port` (0 = any free port) of `address`; false when it cannot.
    bool start(uint16_t port = 0, const QString& address = QStringLiteral("127.0.0.1"));
    void stop();
    uint16_t port() const { return port_; }
    // Closes every open connection (the terminal drops the PC).
    void dropConnections();
    int connectionCount();

private:
    void acceptLoop();

    Terminal& terminal_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex linksLock_;
    std::vector<std::unique_ptr<FdLink>> links_;
};

// A terminal on a serial line: the simulator holds the master side of a pseudo-terminal, the PC
// opens the slave device.
class PtyLink {
public:
    explicit PtyLink(Terminal& terminal);
    ~PtyLink();
    bool start();
    void stop();
    QString devicePath() const { return path_; }

private:
    Terminal& terminal_;
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::unique_ptr<FdLink> link_;
};

// A terminal that connects to the PC's server (link mode 4).
class ClientLink {
public:
    explicit ClientLink(Terminal& terminal);
    ~ClientLink();
    // `from`: the local address to call from (empty: the system's choice), so that one test can
    // play terminals at several addresses of the loopback network.
    bool connectTo(const QString& host, uint16_t port, const QString& from = {});
    // Closes the connection and opens a new one to the same host and port, as a terminal does that
    // lost its connection or restarted.
    bool reconnect();
    void disconnect();
    bool connected() const;
    // Sends bytes unasked (a late reply, a frame of its own).
    bool send(const QByteArray& bytes);

private:
    Terminal& terminal_;
    QString host_;
    uint16_t port_ = 0;
    QString from_;
    std::unique_ptr<FdLink> link_;
};

} // namespace termsim
