// The window-thread side of the server: registrations and disconnections in the terminal list.
#pragma once

#include "link/PeerInfo.h"
#include "link/TerminalItems.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <map>

namespace polldesk {

class CoreHost;

// The window-thread side of the server: what the connections change in PeerList and in the terminal
// list. Lives on the window thread; the connection threads reach it only through queued calls, so
// the list is never touched from them.
class TServerHandoff : public QObject {
    Q_OBJECT
public:
    TServerHandoff(TerminalItems& items, CoreHost& host, QObject* parent = nullptr);

    // Any thread: queue a registration or a disconnection for the window thread. At most one
    // registration of a connection waits; a newer one replaces its id.
    void PostRegistration(const PeerPtr& peer, uint32_t deviceId);
    void PostDisconnection(const PeerPtr& peer);

    // Window thread. A registration takes an older connection of the same terminal out of
    // PeerList and closes it, marks the first item with that id online with the connection's address
    // and the time, and gives the record the item's terminal number and id. The protocol has no
    // authentication, so any host may take a terminal's place: when the older connection came from
    // another address, the memo says so, at most once a minute per terminal id (program clock); the
    // takeovers in between are counted and told with the next line, which comes once the minute is
    // over. A connection that is no longer listed (closed, or replaced by a newer connection of its
    // terminal) is left alone.
    void RegisterPeer(const PeerPtr& peer, uint32_t deviceId);
    // Window thread. Takes a closed connection out of PeerList and marks its terminal's item
    // offline; a connection already replaced by a newer one changes nothing.
    void DisconnectPeer(const PeerPtr& peer);

private:
    // Takeovers of one terminal id from another address.
    struct Takeovers {
        QDateTime lastLine; // when the memo last told of one
        int unwritten = 0;  // since then, not yet told
        QString from, to;   // the addresses of the last of them
    };
    void noteTakeover(const QString& idText, const QString& from, const QString& to);
    // Writes the line of every terminal id whose minute is over and that has takeovers untold.
    void writeDueTakeovers();

    TerminalItems& items_;
    CoreHost& host_;
    std::map<QString, Takeovers> takeovers_;
    // Runs while takeovers wait to be told.
    QTimer takeoverTimer_;
};

// Decides what a complete frame on a server connection is; runs on the connection's thread with
// ServerLock held. Busy frames and code 0xFF are dropped; a registration (0xB8) goes to the window
// thread, and is handed over as well when this connection is CurrentPeer; any other frame is the reply that
// the current mode-4 operation waits for, and is handed over when this connection is CurrentPeer (dropped
// otherwise). The hand-off returns once the waiting command took the reply, gave it up, or the connection is
// no longer current or closed.
void HandleServerFrame(const PeerPtr& peer, TServerHandoff& window);

} // namespace polldesk
