// A fresh program folder and a simulated terminal on a serial or TCP link, for the link tests.
#pragma once

#include "QtPrinters.h"
#include "SimTerminal.h"
#include "SimTransport.h"
#include "TempAppFolder.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "link/Link.h"
#include "link/PeerInfo.h"
#include "link/TerminalItems.h"
#include "link/TerminalServer.h"
#include "terminal/MachineInfo.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// Every link test starts from the program's defaults in a fresh program folder.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points COM `port` at the simulator's pseudo-terminal and makes the current terminal use it.
    void useSerial(termsim::PtyLink& pty, int port, int linkMode);
    void useTcp(termsim::TcpServer& server);

    // Sends one request of the current terminal and returns whether a reply was accepted.
    bool exchange(uint8_t code, const QByteArray& data = {}, polldesk::Reply* reply = nullptr);

    TempAppFolder folder;
    polldesk::CoreHost host;
    termsim::Terminal terminal{1};
};

// A terminal that calls in to the PC's server (link mode 4) on a free loopback port, registered as
// the only item of a terminal list, with the link of the current terminal open on its connection.
class CalledInLink {
public:
    CalledInLink(polldesk::CoreHost& host, termsim::Terminal& terminal);
    ~CalledInLink();
    // False when the server does not start, the terminal does not register or the link does not open.
    bool open();
    // Closes and opens the link again, as the next operation does; a terminal whose connection the
    // PC closed calls in again first.
    bool reopen();

private:
    polldesk::CoreHost& host_;
    termsim::Terminal& terminal_;
    polldesk::MemoryTerminalItems items_;
    polldesk::TTerminalServer server_{items_, host_};
    termsim::ClientLink callingIn_;
    bool opened_ = false;
};

// The reply data a handler gives for the test command.
termsim::Response okWith(const QByteArray& data);
