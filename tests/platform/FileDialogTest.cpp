// Tests that the file dialogs list the folder of an open database without taking its locks away,
// and that its files cannot be chosen.
#include "FileDialog.h"
#include "Database.h"
#include "FileLocks.h"
#include "MessageBox.h"
#include "TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

// A folder with a WAL database open in this process, holding its locks, beside an unrelated folder.
class OpenWalDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_ON_SERVER("the locks of the database file");
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("other")));
        wal_ = std::make_unique<OpenWalFile>(db());
        ASSERT_TRUE(wal_->opened());
    }
    void TearDown() override { wal_.reset(); }

    QString db() const { return folder_.file(QStringLiteral("Tallydb.db")); }
    void expectLocksKept(const char* after) const { EXPECT_EQ(wal_->lostLocks().toStdString(), "") << after; }
    // Opens the database anew: a lost lock stays lost for the rest of a connection's life.
    void reopen() {
        wal_.reset();
        wal_ = std::make_unique<OpenWalFile>(db());
        ASSERT_TRUE(wal_->opened());
    }

    TempAppFolder folder_;
    std::unique_ptr<OpenWalFile> wal_;
};

// Runs the dialog's event loop until the type of every file of its folder has been looked for,
// which is where Qt's own dialog opens each file it lists.
void waitUntilListed(QFileDialog& dialog) {
    ASSERT_TRUE(WaitUntilListed(dialog)) << "the folder was not listed";
}

TEST_F(OpenWalDatabase, ListingItsFolderKeepsTheLocks) {
    FileDialog dialog(nullptr, QString(), folder_.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    waitUntilListed(dialog);
    expectLocksKept("listed");

    dialog.setViewMode(QFileDialog::Detail);
    QTest::qWait(300);
    expectLocksKept("in the detailed view");

    // The name field completes from what is typed: a folder, the database's own names, another folder.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    for (const QString& typed :
         {folder_.path(), folder_.file(QStringLiteral("Tallydb.db-")), folder_.file(QStringLiteral("other/")),
          QStringLiteral("../"), QStringLiteral("Tal")}) {
        name->clear();
        QTest::keyClicks(name, typed);
        QTest::qWait(300);
        expectLocksKept(qPrintable(QStringLiteral("typed ") + typed));
    }
    dialog.setDirectory(folder_.file(QStringLiteral("other")));
    QTest::qWait(200);
    dialog.setDirectory(folder_.path());
    waitUntilListed(dialog);
    expectLocksKept("back in the folder");
}

// Every way the programs start a file dialog (the connection dialog's, a save and an open), from
// every start a caller can give it: the database's own files, its folder, a name not there yet,
// another spelling of the database or a link to it, and no start with the database's folder the
// working folder. The locks are looked at once the dialog has listed and typed its folder and had
// the database's files selected, and again once it is closed.
TEST_F(OpenWalDatabase, NoStartOfADialogTakesTheLocks) {
    ASSERT_TRUE(QFile::link(db(), folder_.file(QStringLiteral("sym.db"))));
    ASSERT_EQ(::link(QFile::encodeName(db()).constData(),
                     QFile::encodeName(folder_.file(QStringLiteral("hard.db")))),
              0);
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    const QString starts[] = {
        db(),
        db() + QStringLiteral("-wal"),
        db() + QStringLiteral("-shm"),
        folder_.path(),
        QString(),
        folder_.file(QStringLiteral("new.db")),
        folder_.file(QStringLiteral("other/../Tallydb.db")),
        folder_.file(QStringLiteral("sym.db")),
        folder_.file(QStringLiteral("hard.db")),
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> open;
    } ways[] = {
        {"connection",
         [](const QString& start) {
             GetSaveFileName(nullptr, QStringLiteral("数据库连接"), start,
                             QStringLiteral("SQLite (*.db *.sqlite);;* (*)"),
                             QFileDialog::DontConfirmOverwrite, true);
         }},
        {"save",
         [](const QString& start) { GetSaveFileName(nullptr, QString(), start, QStringLiteral("*.txt")); }},
        {"open", [](const QString& start) { GetOpenFileName(nullptr, QString(), start, QString()); }},
    };
    for (const auto& way : ways)
        for (const QString& start : starts) {
            const std::string label = std::string(way.name) + " from \"" + start.toStdString() + "\"";
            reopen();
            const bool shown =
                WhileFileDialogOpen([&] { way.open(start); },
                                    [&](QFileDialog& dialog) {
                                        waitUntilListed(dialog);
                                        expectLocksKept((label + ", listed").c_str());
                                        for (const char* name : {"Tallydb.db-wal", "hard.db", "Tallydb.db"})
                                            dialog.selectFile(folder_.file(QString::fromLatin1(name)));
                                        QTest::qWait(100);
                                        expectLocksKept((label + ", selected").c_str());
                                    });
            EXPECT_TRUE(shown) << label;
            expectLocksKept((label + ", closed").c_str());
        }
    QDir::setCurrent(working);
}

TEST_F(OpenWalDatabase, ItsFilesCannotBeChosen) {
    QFile other(folder_.file(QStringLiteral("records.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // Other names of the same files: links in its folder and in another one.
    const auto hardLink = [&](const QString& target, const char* name) {
        return ::link(QFile::encodeName(target).constData(),
                      QFile::encodeName(folder_.file(QString::fromLatin1(name))).constData()) == 0;
    };
    ASSERT_TRUE(hardLink(db(), "records.db"));
    ASSERT_TRUE(hardLink(db(), "other/Tallydb.db"));
    ASSERT_TRUE(hardLink(db() + QStringLiteral("-wal"), "other/records.log"));
    ASSERT_TRUE(QFile::link(db() + QStringLiteral("-shm"), folder_.file(QStringLiteral("other/shared"))));
    const struct {
        const char* name;
        QFileDialog::AcceptMode mode;
        bool databaseChoosable;
        bool accepted;
    } cases[] = {
        {"Tallydb.db", QFileDialog::AcceptOpen, false, false},
        {"Tallydb.db-wal", QFileDialog::AcceptOpen, false, false},
        {"Tallydb.db-shm", QFileDialog::AcceptOpen, false, false},
        {"Tallydb.db", QFileDialog::AcceptSave, false, false},
        {"other/../Tallydb.db", QFileDialog::AcceptSave, false, false},
        {"records.db", QFileDialog::AcceptOpen, false, false},
        {"other/Tallydb.db", QFileDialog::AcceptSave, false, false},
        {"other/records.log", QFileDialog::AcceptOpen, false, false},
        {"other/shared", QFileDialog::AcceptOpen, false, false},
        {"records.txt", QFileDialog::AcceptOpen, false, true},
        {"new.txt", QFileDialog::AcceptSave, false, true},
        // The connection dialog names the database itself.
        {"Tallydb.db", QFileDialog::AcceptSave, true, true},
    };
    struct Box {
        MsgKind kind;
        QString caption, text;
    };
    QList<Box> boxes;
    setMessageHandler([&](MsgKind kind, const QString& caption, const QString& text) {
        boxes.append({kind, caption, text});
        return true;
    });
    for (const auto& c : cases) {
        boxes.clear();
        FileDialog dialog(nullptr, QStringLiteral("数据导出"), folder_.path(), QString(),
                          c.databaseChoosable);
        dialog.setAcceptMode(c.mode);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.show();
        dialog.selectFile(folder_.file(QString::fromLatin1(c.name)));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name << " " << c.mode;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.name;
        // A refused choice says why, over the dialog that stays open.
        if (c.accepted) {
            EXPECT_TRUE(boxes.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_EQ(boxes[0].kind, MsgKind::Warning) << c.name;
        // Captioned as every other information box of the programs, not with the dialog's title.
        EXPECT_EQ(boxes[0].caption, QStringLiteral("提示信息")) << c.name;
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("该文件是正在使用的数据库文件，不能选择：")))
            << c.name;
    }
    setMessageHandler(nullptr);
    expectLocksKept("chosen");
}

} // namespace
