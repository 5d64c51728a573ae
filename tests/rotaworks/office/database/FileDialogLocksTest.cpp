// Tests that the file dialogs Rotaworks opens leave the locks of its open database alone.
#include "Database.h"
#include "FileLocks.h"
#include "TempAppFolder.h"
#include "database/UnitDBLink.h"
#include "statistics/ReportPreview.h"
#include "statistics/StatReports.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace rotaworks;

// The connection dialog's "..." starts from the database's own file; the other dialogs (backup,
// imports, exports, pictures) from the folder a dialog last showed or the working folder, the
// database's folder here; the print dialog's browse for its output file from the file named there.
// Each dialog lists and types that folder.
TEST(FileDialogLocks, NoDialogOfRotaworksTakesTheDatabasesLocks) {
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
        {"a save dialog",
         [] { GetSaveFileName(nullptr, QStringLiteral("SQLite 数据库 （*.db）|*.db"), nullptr); }},
        {"an open dialog", [] { GetOpenFileName(nullptr, QStringLiteral("*.png|*.png"), nullptr); }},
        {"the print dialog's browse",
         [&] {
             ReportDoc doc;
             doc.title = QStringLiteral("T");
             doc.columnWidths = {1};
             TReportPreview preview(doc);
             setModalRunner([&](QDialog& dialog) {
                 if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                     print->findChild<QLineEdit*>(QStringLiteral("filename"))
                         ->setText(folder.file("print.pdf"));
                     auto* browse = print->findChild<QToolButton*>(QStringLiteral("fileBrowser"));
                     browse->setEnabled(true);
                     browse->click();
                 }
                 return int(QDialog::Rejected);
             });
             preview.print();
             setModalRunner({});
         }},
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
