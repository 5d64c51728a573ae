// A simulated terminal of a chosen model reached over loopback TCP, for the terminal command tests.
#pragma once

#include "SimDevice.h"
#include "link/LinkTestSupport.h"

#include <QByteArray>
#include <array>
#include <memory>

// Bytes written as hexadecimal digits.
inline QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

// The bytes of a fixed block as the commands hand it over.
template <size_t N> QByteArray bytesOf(const std::array<uint8_t, N>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N));
}

// A terminal of a given model reached over a loopback TCP link, with the program clock fixed so
// memo lines can be compared whole.
class DeviceTest : public LinkTest {
protected:
    void SetUp() override;

    // Gives the simulated terminal the handlers and state of `model`, starts its server, makes it
    // the current terminal (model known) and opens the link.
    std::shared_ptr<termsim::DeviceState> connect(const QString& model);
    // The same with a terminal and server of the caller's (one per case of a table).
    std::shared_ptr<termsim::DeviceState> connect(termsim::Terminal& device, termsim::TcpServer& link,
                                                  const QString& model);

    // A terminal list item for the current terminal, as the list builder makes it.
    int addListItem(const QString& caption, uint32_t id,
                    const QString& address = QStringLiteral("127.0.0.1"));

    // Memo line as the commands write it: time stamp, caption, text.
    static QString line(const QString& caption, const QString& text);

    termsim::TcpServer server{terminal};
    std::shared_ptr<termsim::DeviceState> state;
};
