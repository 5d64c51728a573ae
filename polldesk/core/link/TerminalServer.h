// The PC's server for terminals that call in, serving every connection from a small thread pool.
#pragma once

#include "link/ServerHandoff.h"
#include "link/TerminalItems.h"

#include <QDateTime>
#include <QTcpServer>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace polldesk {

class CoreHost;

// The PC's server for terminals of link mode 4. Each connection gets a `TPeerInfo` in `PeerList`, is
// sent the terminal query, and passes the frames it receives one at a time (under `ServerLock`) to
// `HandleServerFrame`. Connections are served without a thread each: a small pool of threads waits
// on all their sockets at once. Since the protocol knows no authentication, the server bounds what
// a peer can hold: at most `NETMaxConnections` connections, of which at most `NETMaxPerAddress` from
// one address that have not registered (a site's terminals behind one router are served whatever
// their number, once registered); a connection beyond either bound is closed at once, and the memo
// says so, at most once a minute per address (program clock). A connection that has not registered
// within the registration time-out is closed. A registered connection lives until it closes, unless
// `NETIdleTimeout` names the seconds of silence after which it is closed (terminals that call in
// register again when they reconnect). Lives on the window thread, beside the terminal list it
// updates.
//
// The main window starts it at the end of its start-up, only when the database opened
// (`Start(Settings.NETPort)`, a failure to listen is ignored), stops it at exit (`Stop()`), and on a
// change of the port calls `Stop()` then `Start(newPort)`.
class TTerminalServer : public QTcpServer {
    Q_OBJECT
public:
    TTerminalServer(TerminalItems& items, CoreHost& host, QObject* parent = nullptr);
    ~TTerminalServer() override;

    // Listens on `port` (0: any free port) of the address `NETListenAddress` (empty: all local
    // addresses), with a listen queue as long as `NETMaxConnections` (at least 20) and the limits of
    // the settings as they are now; false when the port cannot be bound or the address is none of
    // this computer's, and `error` (when given) then says why in the socket's words.
    bool Start(quint16 port, QString* error = nullptr);
    // Closes every connection, waits for their threads, then stops listening.
    void Stop();
    // Closes every connection, also those no longer in PeerList; the server keeps listening.
    void CloseAllConnections();
    // Open connections.
    int ConnectionCount() const;

    // How long a new connection may stay unregistered; 30 s.
    void SetRegistrationTimeout(int ms) { registrationTimeoutMs_ = ms; }

    TServerHandoff& Handoff() { return handoff_; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Connection;
    class Worker;
    // The pool runs while the server listens.
    void startPool();
    void stopPool();
    // A worker closed a connection.
    void forget(quint64 serial);
    // The memo line of a connection closed at once, unless one for `address` was written within the
    // last minute.
    void reportRefusal(const QString& address, const QString& key, const QString& text,
                       const QStringList& args);

    CoreHost& host_;
    TServerHandoff handoff_;
    // When the memo last told of a refused connection, per address.
    std::map<QString, QDateTime> refusalLines_;
    std::vector<std::unique_ptr<Worker>> pool_;
    size_t nextWorker_ = 0;
    mutable std::mutex connectionsLock_;
    std::map<quint64, std::shared_ptr<Connection>> connections_;
    quint64 nextSerial_ = 0;
    int maxConnections_ = 0;
    int maxPerAddress_ = 0;
    qint64 idleTimeoutMs_ = 0;
    int registrationTimeoutMs_ = 30000;
};

} // namespace polldesk
