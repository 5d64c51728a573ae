// The real main window after its start-up in a fresh folder, with simulated terminals.
#include "MainWindowFixture.h"

#include "Clock.h"
#include "app/CommandRun.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/VoiceThread.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"
#include "terminals/TerminalList.h"

#include <QFile>
#include <QSqlError>
#include <QTimer>
#include <QTreeWidget>

using namespace polldesk;

// Runs the real main window and simulated terminals in one process. SetUp resets the program's
// globals before the window starts; TearDown destroys the window before the terminals and puts the
// globals back, so no test inherits state. A test calls addSim, then addTerminalRow, which needs
// the simulated terminal's address, then reloadList, and only then triggers a command. Results are
// read from the database, the memo lines and the item images.
SimTerminal::SimTerminal(uint32_t id, const QString& model)
    : terminal(id), state(termsim::InstallModel(terminal, model)), records(terminal), tcp(terminal) {}

void MainWindowTest::SetUp() {
    folder.pointProgramsAtServer();
    Settings = SettingsGlobals{};
    BusyFlag = 0;
    LinkOpenFlag = 0;
    MachineInfo = TMachineInfo{};
    window = std::make_unique<TFrmMain>();
    window->seams.ActivateServer = [] { return true; };
    ASSERT_TRUE(window->FormCreate());
    window->FormShow();
    Settings.NET_RespTimeout = 1;
    TakeVoiceText();
}

void MainWindowTest::TearDown() {
    window.reset();
    sims.clear();
    // A test may install its own clock and leave it in place, so it is removed here.
    platform::setClock(nullptr);
    Settings = SettingsGlobals{};
    BusyFlag = 0;
    LinkOpenFlag = 0;
    SetBuiltInLanguageState();
    TakeVoiceText();
}

SimTerminal& MainWindowTest::addSim(uint32_t id, const QString& model) {
    auto sim = std::make_unique<SimTerminal>(id, model);
    sim->address = QStringLiteral("127.0.0.%1").arg(sims.size() + 1);
    EXPECT_TRUE(sim->tcp.start(port, sim->address));
    port = sim->tcp.port();
    Settings.NETPort = port;
    // The vector holds pointers, so references handed out earlier survive its growth.
    sims.push_back(std::move(sim));
    return *sims.back();
}

void MainWindowTest::addTerminalRow(const QString& number, const QString& name, qint64 id, int linkMode,
                                    const QString& address, int floor) {
    QSqlQuery q(dm.Database());
    q.prepare("INSERT INTO FingerClient (ClientNumber, ClientName, Clientid, LinkMode, IPaddress, Floorid, "
              "RecStatus, MachineType) VALUES (?, ?, ?, ?, ?, ?, 0, 2011)");
    q.addBindValue(number);
    q.addBindValue(name);
    q.addBindValue(id);
    q.addBindValue(linkMode);
    q.addBindValue(address);
    q.addBindValue(floor);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

void MainWindowTest::addTerminalRow(const QString& number, const QString& name, const SimTerminal& sim) {
    addTerminalRow(number, name, sim.terminal.deviceId(), LinkTcpClient, sim.address);
}

void MainWindowTest::reloadList() {
    auto* tree = window->findChild<QTreeWidget*>("cxTreeView2");
    // The click handler works on the current item, so the root is selected first.
    tree->setCurrentItem(tree->topLevelItem(0));
    window->cxTreeView2Click();
}

void MainWindowTest::trigger(const char* action) {
    QAction* a = window->findChild<QAction*>(action);
    ASSERT_TRUE(a) << action;
    a->trigger();
}

void MainWindowTest::probeDuringRun(std::function<void()> probe) {
    // The zero timer fires at the next event processing, so this must be called before trigger.
    // With the window as context, the probe is dropped if the window goes first.
    QTimer::singleShot(0, window.get(), probe);
}

QSqlQuery MainWindowTest::exec(const QString& sql) {
    QSqlQuery q(dm.Database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

int MainWindowTest::count(const QString& sql) {
    QSqlQuery q = exec(sql);
    // A failed query or an empty result gives -1, which cannot be mistaken for a count of 0.
    return q.next() ? q.value(0).toInt() : -1;
}

QStringList MainWindowTest::memoTexts() const {
    QStringList texts;
    // Only a line starting with '[' loses its first 21 characters; one starting with a caption
    // such as "1[A]" stays whole.
    for (const QString& line : window->infoLines)
        texts << (line.startsWith('[') && line.size() > 21 ? line.mid(21) : line);
    return texts;
}

int MainWindowTest::itemImage(int item) const {
    return window->TerminalList().Image(item);
}

termsim::SimRecord MainWindowTest::punch(uint64_t user, const char* moment, uint8_t state) {
    return termsim::SimRecord{user, termsim::NewFormatTime(QString::fromLatin1(moment)), 1, state, 0};
}
