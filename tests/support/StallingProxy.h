// A TCP relay to a database server's socket that can stop passing data on while it keeps the connections.
#pragma once

#include <QString>
#include <atomic>
#include <thread>

// Relays TCP connections on a port of 127.0.0.1 to a Unix socket (a PostgreSQL server's), in a
// thread of its own. Stalled, it passes nothing on in either direction but keeps every connection
// open: the kernel still acknowledges what a client sends, as behind a middlebox that stopped
// forwarding or before a server that hangs. With no target it accepts connections and never answers.
class StallingProxy {
public:
    explicit StallingProxy(QString unixSocket = QString());
    ~StallingProxy();
    StallingProxy(const StallingProxy&) = delete;
    StallingProxy& operator=(const StallingProxy&) = delete;

    int port() const { return port_; }
    void stall(bool on) {
        answerLeft_ = -1;
        stalled_ = on;
    }
    // Passes on `bytes` more of what the server sends, then stalls: an answer that stops part-way.
    void stallAfter(qint64 bytes) { answerLeft_ = bytes; }

private:
    void run();

    QString target_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stalled_{false};
    std::atomic<qint64> answerLeft_{-1}; // none: no bound
    std::thread thread_;
};
