// Tests that the file dialogs list the folder of an open database without taking its locks away,
// and that its files cannot be chosen.
#include "FileDialog.h"
#include "Database.h"
#include "MessageBox.h"
#include "TempAppFolder.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString kConnection = QStringLiteral("file_dialog_test");

// Whether this process holds a POSIX lock on `path` that covers byte `offset`, as the kernel lists
// the locks of every process. The number of lines would not do: the kernel merges neighbouring
// locks of one kind, so it changes with the read mark SQLite happened to take.
bool holdsLockOn(const QString& path, qulonglong offset) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(st.st_ino));
    // "1: POSIX  ADVISORY  READ 4242 08:01:131090 128 128"; a waiter's line has "->" after the number.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields[1] == "->") fields.removeAt(1);
        if (fields.size() < 8 || fields[1] != "POSIX" || fields[4] != pid || !fields[5].endsWith(inode))
            continue;
        const qulonglong start = fields[6].toULongLong();
        const qulonglong end = fields[7] == "EOF" ? ~0ULL : fields[7].toULongLong();
        if (start <= offset && offset <= end) return true;
    }
    return false;
}

// SQLite's shared lock on this byte of the shared memory tells the other programs that this one
// still uses the WAL: the last of them to close takes it exclusively, and deletes the WAL.
constexpr qulonglong kShmInUseByte = 128;

// A folder with a WAL database open in this process, holding its locks, beside an unrelated folder.
class OpenWalDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_ON_SERVER("the locks of the database file");
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("other")));
        QString error;
        ASSERT_TRUE(tallydb::OpenSqlite(kConnection, db(), &error)) << error.toStdString();
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
        ASSERT_TRUE(QFile::exists(db() + QStringLiteral("-wal")));
        ASSERT_TRUE(holdsLockOn(db() + QStringLiteral("-shm"), kShmInUseByte));
    }
    void TearDown() override { tallydb::CloseDbConnection(kConnection); }

    QString db() const { return folder_.file(QStringLiteral("Tallydb.db")); }
    void expectLocksKept(const char* after) const {
        EXPECT_TRUE(holdsLockOn(db() + QStringLiteral("-shm"), kShmInUseByte)) << after;
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO t VALUES (2)"))) << after;
        EXPECT_TRUE(holdsLockOn(db() + QStringLiteral("-shm"), kShmInUseByte)) << after;
    }

    TempAppFolder folder_;
};

// Runs the dialog's event loop until the type of every database file has been looked for, which
// is where Qt's own dialog opens each file it lists.
void waitUntilListed(QFileDialog& dialog, const QString& folder) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QDeadlineTimer deadline(10000);
    const auto typed = [&] {
        for (const char* name : {"Tallydb.db", "Tallydb.db-wal", "Tallydb.db-shm"}) {
            const QModelIndex index = model->index(QDir(folder).filePath(QString::fromLatin1(name)));
            if (!index.isValid() || model->type(index).isEmpty()) return false;
        }
        return true;
    };
    while (!typed() && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(typed()) << "the folder was not listed";
    QTest::qWait(200);
}

TEST_F(OpenWalDatabase, ListingItsFolderKeepsTheLocks) {
    FileDialog dialog(nullptr, QString(), folder_.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    waitUntilListed(dialog, folder_.path());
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
    waitUntilListed(dialog, folder_.path());
    expectLocksKept("back in the folder");
}

TEST_F(OpenWalDatabase, ItsFilesCannotBeChosen) {
    QFile other(folder_.file(QStringLiteral("records.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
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
        EXPECT_EQ(boxes[0].caption, QStringLiteral("数据导出")) << c.name;
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("该文件是正在使用的数据库文件，不能选择：")))
            << c.name;
    }
    setMessageHandler(nullptr);
    expectLocksKept("chosen");
}

} // namespace
