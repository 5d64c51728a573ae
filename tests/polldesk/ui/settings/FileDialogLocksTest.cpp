// Tests that the file dialogs Polldesk opens leave the locks of its open database alone.
#include "Database.h"
#include "FileLocks.h"
#include "TempAppFolder.h"
#include "settings/UnitDBLink.h"
#include "widgets/SaveDialog.h"

#include <QDir>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace polldesk;

// The connection dialog's "..." starts from the database's own file; the export's save dialog from
// the working folder, the database's folder here. Each dialog lists and types that folder.
TEST(FileDialogLocks, NoDialogOfPolldeskTakesTheDatabasesLocks) {
    SKIP_ON_SERVER("the locks of the database file");
    TempAppFolder folder;
    const QString db = folder.file(QStringLiteral("Tallydb.db"));
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"the connection dialog's browse",
         [&] {
             TFrmDBLink dialog(tallydb::SqliteConnection(db));
             dialog.show();
             dialog.S_Browse->click();
         }},
        {"the export's save dialog",
         [] { RunSaveDialog(nullptr, QStringLiteral("文本文件 (*.txt)|*.txt")); }},
    };
    for (const auto& way : ways) {
        const OpenWalFile wal(db);
        ASSERT_TRUE(wal.opened());
        const bool shown = WhileFileDialogOpen(way.open, [&](QFileDialog& dialog) {
            EXPECT_TRUE(WaitUntilListed(dialog)) << way.name;
            EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(folder.path()).absolutePath())
                << way.name;
            EXPECT_EQ(wal.lostLocks().toStdString(), "") << way.name << ", open";
        });
        EXPECT_TRUE(shown) << way.name;
        EXPECT_EQ(wal.lostLocks().toStdString(), "") << way.name << ", closed";
    }
    QDir::setCurrent(working);
}
