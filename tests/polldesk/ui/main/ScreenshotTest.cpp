// A picture of the main window for a reviewer: the program's window as main() builds it, three
// simulated terminals, one download. The PNG is left in the build folder.
#include "MainWindowFixture.h"
#include "app/Globals.h"
#include "terminal/MachineInfo.h"
#include "terminals/TerminalList.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <iostream>

using namespace polldesk;

TEST_F(MainWindowTest, ScreenshotAfterADownloadFromThreeTerminals) {
    const char* names[] = {"大门", "车间", "仓库"};
    for (uint32_t id = 1; id <= 3; ++id) {
        SimTerminal& sim = addSim(id, id == 3 ? "K40+" : "R8");
        for (int i = 0; i < int(id) * 4; ++i)
            sim.records.add(
                punch(100 * id + i, QString("2024-05-06 08:%1:00").arg(i, 2, 10, QChar('0')).toLatin1()));
        addTerminalRow(QString::number(id), QString::fromUtf8(names[id - 1]), sim);
    }
    addTerminalRow("4", QStringLiteral("办公楼"), 4, LinkTcpClient, "127.0.0.9");
    reloadList();
    window->resize(1100, 700);
    window->show();
    trigger("S_ReadNewRec");
    EXPECT_EQ(count("SELECT count(*) FROM Checkinout"), 24);
    window->TerminalList().SelectItem(0);

    const QString path = QDir(QStringLiteral(SCREENSHOT_DIR)).filePath("polldesk-main-window.png");
    ASSERT_TRUE(window->grab().save(path));
    std::cout << "Screenshot of the main window: " << path.toStdString() << std::endl;
}
