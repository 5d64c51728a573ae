// The real main window after its start-up in a fresh folder, with simulated terminals.
#pragma once

#include "ScriptedMessages.h"
#include "SimDevice.h"
#include "SimRecords.h"
#include "SimTerminal.h"
#include "SimTransport.h"
#include "TempAppFolder.h"
#include "app/UnitDM.h"
#include "main/UnitMain.h"

#include <QAction>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A simulated terminal of one model with its punches, reached over TCP (link mode 1).
struct SimTerminal {
    SimTerminal(uint32_t id, const QString& model);
    termsim::Terminal terminal;
    std::shared_ptr<termsim::DeviceState> state;
    termsim::SimRecords records;
    termsim::TcpServer tcp;
    QString address;
    int requests(uint8_t code) const { return terminal.receivedCount(code); }
};

// The real main window after its start-up, in a fresh program folder with a fresh database. Its
// TCP server is not started (the simulated terminals take the port); message boxes are scripted.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated terminal listening on the next loopback address at the port every terminal
    // shares (the PC connects to one port, NETPort).
    SimTerminal& addSim(uint32_t id, const QString& model = QStringLiteral("R8"));
    // A `FingerClient` row.
    void addTerminalRow(const QString& number, const QString& name, qint64 id, int linkMode,
                        const QString& address, int floor = 0);
    // A terminal row for a simulated terminal.
    void addTerminalRow(const QString& number, const QString& name, const SimTerminal& sim);
    // Rebuilds the list from the table, as a click on the group tree's root does.
    void reloadList();
    void trigger(const char* action);
    // Runs `probe` at the first moment the running command lets the window process messages.
    void probeDuringRun(std::function<void()> probe);

    QSqlQuery exec(const QString& sql);
    int count(const QString& sql);
    QStringList memo() const { return window->infoLines; }
    // Memo lines without their time stamp.
    QStringList memoTexts() const;
    int itemImage(int item) const;

    // A punch in the new time format.
    static termsim::SimRecord punch(uint64_t user, const char* moment, uint8_t state = 0);

    TempAppFolder folder;
    ScriptedMessages messages;
    polldesk::TDM dm;
    std::unique_ptr<polldesk::TFrmMain> window;
    std::vector<std::unique_ptr<SimTerminal>> sims;
    quint16 port = 0;
};
