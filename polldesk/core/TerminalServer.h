#pragma once

#include "ServerHandoff.h"
#include "TerminalItems.h"

#include <QTcpServer>
#include <map>
#include <memory>
#include <mutex>

namespace polldesk {

// The PC's server for terminals of link mode 4: listens on all local addresses and serves every
// connection on a thread of its own. Each connection gets a `TPeerInfo` in `PeerList`, is sent the
// terminal query, and passes the frames it receives one at a time (under `ServerLock`) to
// `HandleServerFrame`. Lives on the window thread, beside the terminal list it updates.
//
// The main window starts it at the end of its start-up, only when the database opened
// (`Start(Settings.NETPort)`, a failure to listen is ignored), stops it at exit (`Stop()`), and on a
// change of the port calls `Stop()` then `Start(newPort)`.
class TTerminalServer : public QTcpServer {
    Q_OBJECT
public:
    explicit TTerminalServer(TerminalItems& items, QObject* parent = nullptr);
    ~TTerminalServer() override;

    // Listens on `port` (0: any free port) of all local addresses, listen queue 20; false when the
    // port cannot be bound.
    bool Start(quint16 port);
    // Closes every connection, waits for their threads, then stops listening.
    void Stop();
    // Closes every connection, also those no longer in PeerList; the server keeps listening.
    void CloseAllConnections();
    // Open connections whose threads still run.
    int ConnectionCount() const;

    TServerHandoff& Handoff() { return handoff_; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Connection;
    // A connection's thread ended: wait for it and release it.
    void reap(quint64 serial);

    TServerHandoff handoff_;
    mutable std::mutex connectionsLock_;
    std::map<quint64, std::unique_ptr<Connection>> connections_;
    quint64 nextSerial_ = 0;
};

} // namespace polldesk
