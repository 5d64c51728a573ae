// The window-thread side of the server: registrations and disconnections in the terminal list.
#pragma once

#include "link/PeerInfo.h"
#include "link/TerminalItems.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace polldesk {

// The window-thread side of the server: what the connections change in PeerList and in the terminal
// list. Lives on the window thread; the connection threads reach it only through queued calls, so
// the list is never touched from them.
class TServerHandoff : public QObject {
    Q_OBJECT
public:
    explicit TServerHandoff(TerminalItems& items, QObject* parent = nullptr);

    // Any thread: queue a registration or a disconnection for the window thread. At most one
    // registration of a connection waits; a newer one replaces its id.
    void PostRegistration(const PeerPtr& peer, uint32_t deviceId);
    void PostDisconnection(const PeerPtr& peer);

    // Window thread. A registration takes an older connection of the same terminal out of
    // PeerList and closes it, marks the first item with that id online with the connection's address
    // and the time, and gives the record the item's terminal number and id. A connection that is no
    // longer listed (closed, or replaced by a newer connection of its terminal) is left alone.
    void RegisterPeer(const PeerPtr& peer, uint32_t deviceId);
    // Window thread. Takes a closed connection out of PeerList and marks its terminal's item
    // offline; a connection already replaced by a newer one changes nothing.
    void DisconnectPeer(const PeerPtr& peer);

private:
    TerminalItems& items_;
};

// Decides what a complete frame on a server connection is; runs on the connection's thread with
// ServerLock held. Busy frames and code 0xFF are dropped; a registration (0xB8) goes to the window
// thread; any other frame is the reply that the current mode-4 operation waits for, and is handed
// over when this connection is CurrentPeer (dropped otherwise, and when it is the late reply owed
// to a request that timed out). The hand-off returns once the waiting command took the reply, gave
// it up, or the connection is no longer current or closed.
void HandleServerFrame(const PeerPtr& peer, TServerHandoff& window);

} // namespace polldesk
