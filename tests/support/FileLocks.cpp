// The POSIX locks this process holds, as the kernel lists them, and a WAL database that holds them.
#include "FileLocks.h"

#include "Database.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

// Looks up this process's locks in the kernel's table, and keeps a WAL database open that can show
// it still holds them. OpenWalFile opens its connection, writes a row and ends its constructor
// with lostLocks, which asks HoldsLockOn before and after one more write. The dialog helpers stand
// apart and live on the event loop: WhileFileDialogOpen finds the modal dialog from a timer, and
// WaitUntilListed runs events while the dialog's model fills.
bool HoldsLockOn(const QString& path, qulonglong offset) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    const QByteArray pid = QByteArray::number(::getpid());
    // The colon keeps a short inode from matching the tail of a longer one: ":1090" is not the end
    // of "08:01:131090".
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(st.st_ino));
    // "1: POSIX  ADVISORY  READ 4242 08:01:131090 128 128"; a waiter's line has "->" after the number.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields[1] == "->") fields.removeAt(1);
        if (fields.size() < 8 || fields[1] != "POSIX" || fields[4] != pid || !fields[5].endsWith(inode))
            continue;
        const qulonglong start = fields[6].toULongLong();
        // "EOF" would convert to 0 and make the range empty, so an open-ended lock gets the
        // largest offset.
        const qulonglong end = fields[7] == "EOF" ? ~0ULL : fields[7].toULongLong();
        if (start <= offset && offset <= end) return true;
    }
    return false;
}

OpenWalFile::OpenWalFile(const QString& path, const QString& connection)
    : path_(path), connection_(connection) {
    if (!tallydb::OpenSqlite(connection_, path_, nullptr)) return;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // The insert comes before lostLocks, which expects the WAL to exist already.
    opened_ = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (a INTEGER)")) &&
              q.exec(QStringLiteral("INSERT INTO t VALUES (1)")) && lostLocks().isEmpty();
}

OpenWalFile::~OpenWalFile() {
    tallydb::CloseDbConnection(connection_);
}

QString OpenWalFile::lostLocks() const {
    const QString shm = path_ + QStringLiteral("-shm");
    if (!QFile::exists(path_ + QStringLiteral("-wal"))) return QStringLiteral("the WAL is gone");
    if (!HoldsLockOn(shm, kShmInUseByte)) return QStringLiteral("no lock on the shared memory");
    if (!HoldsLockOn(path_, kDbSharedByte)) return QStringLiteral("no lock on the database file");
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Adds a row on each call that gets this far, so the number of rows in `t` grows with the
    // checks.
    if (!q.exec(QStringLiteral("INSERT INTO t VALUES (2)"))) return QStringLiteral("cannot write");
    // SQLite takes its locks again for a write when they were lost: only a lock that outlives one
    // shows that the database was never without it.
    if (!HoldsLockOn(shm, kShmInUseByte)) return QStringLiteral("no lock on the shared memory after a write");
    if (!HoldsLockOn(path_, kDbSharedByte))
        return QStringLiteral("no lock on the database file after a write");
    return {};
}

bool WaitUntilListed(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return false;
    const QDeadlineTimer deadline(10000);
    // Every entry the dialog shows has its type; those its filter hides went through the same steps.
    const auto typed = [&] {
        const QModelIndex root = model->index(dialog.directory().absolutePath());
        // A folder without entries looks the same as one not read yet: it runs into the deadline
        // and gives false.
        if (!root.isValid() || model->rowCount(root) == 0) return false;
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->type(model->index(row, 0, root)).isEmpty()) return false;
        return true;
    };
    // qWait runs the event loop, through which the model receives its entries; a plain sleep would
    // hold them up.
    while (!typed() && !deadline.hasExpired())
        QTest::qWait(20);
    if (!typed()) return false;
    QTest::qWait(200);
    return true;
}

bool WhileFileDialogOpen(const std::function<void()>& start,
                         const std::function<void(QFileDialog&)>& inside) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen) return;
        // Set before `inside` runs, because `inside` may run events itself (WaitUntilListed does)
        // and must not be entered a second time.
        seen = true;
        poll.stop();
        inside(*dialog);
        dialog->reject();
    });
    // Started first, since `start` blocks in the dialog's own event loop, where the timer then
    // fires; the reject above lets it return.
    poll.start();
    start();
    return seen;
}
