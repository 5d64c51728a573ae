// A simulated terminal of a chosen model reached over loopback TCP, for the terminal command tests.
#include "terminal/DeviceTestSupport.h"

#include "Clock.h"

using namespace polldesk;

// Gives command tests a frozen clock, a connected terminal and entries for the terminal list. The
// link fixture is set up first, so that the values set here are the ones that remain. Connecting
// installs the model, starts the server, points the settings at it and then opens the link.
void DeviceTest::SetUp() {
    LinkTest::SetUp();
    platform::setClock([] { return QDateTime(QDate(2014, 1, 2), QTime(3, 4, 5)); });
    Settings.DelayTime = 0;
    Settings.NET_RespTimeout = 1;
}

std::shared_ptr<termsim::DeviceState> DeviceTest::connect(const QString& model) {
    // Kept for the test to inspect; null if the server or the link did not come up.
    state = connect(terminal, server, model);
    return state;
}

std::shared_ptr<termsim::DeviceState> DeviceTest::connect(termsim::Terminal& device, termsim::TcpServer& link,
                                                          const QString& model) {
    auto installed = termsim::InstallModel(device, model);
    if (!link.start()) return nullptr;
    useTcp(link);
    MachineInfo.Model = model;
    if (!OpenDevice(host)) return nullptr;
    return installed;
}

int DeviceTest::addListItem(const QString& caption, uint32_t id, const QString& address) {
    TerminalListItem item;
    item.caption = caption;
    // Terminal numbers start at 1 but the returned index at 0: the first item has number 1 and
    // index 0.
    item.subItems[SubClientNumber] = QString::number(host.terminals.size() + 1);
    item.subItems[SubName] = caption;
    item.subItems[SubDeviceId] = QString::number(id);
    item.subItems[SubLinkMode] = QString::number(LinkTcpClient);
    item.subItems[SubAddress] = address;
    item.subItems[SubOnline] = QStringLiteral("0");
    host.terminals.push_back(item);
    return static_cast<int>(host.terminals.size()) - 1;
}

QString DeviceTest::line(const QString& caption, const QString& text) {
    // The stamp repeats the clock set in SetUp, so the two must change together.
    return QStringLiteral("[2014-01-02 03:04:05]") + caption + text;
}
