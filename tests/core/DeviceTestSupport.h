#pragma once

#include "LinkTestSupport.h"
#include "SimDevice.h"

#include <memory>

// A terminal of a given model reached over a loopback TCP link, with the program clock fixed so
// memo lines can be compared whole.
class DeviceTest : public LinkTest {
protected:
    void SetUp() override;

    // Gives the simulated terminal the handlers and state of `model`, starts its server, makes it
    // the current terminal (model known) and opens the link.
    std::shared_ptr<termsim::DeviceState> connect(const QString& model);

    // A terminal list item for the current terminal, as the list builder makes it.
    int addListItem(const QString& caption, uint32_t id,
                    const QString& address = QStringLiteral("127.0.0.1"));

    // Memo line as the commands write it: time stamp, caption, text.
    static QString line(const QString& caption, const QString& text);

    termsim::TcpServer server{terminal};
    std::shared_ptr<termsim::DeviceState> state;
};
