// File dialogs that never open the files they list, so that a database connection keeps its locks.
#include "FileDialog.h"

#include "MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>

namespace platform {

namespace {

// One provider for every dialog: a dialog's model may still ask for icons while it is destroyed.
NameOnlyIconProvider* sharedProvider() {
    static auto* provider = new NameOnlyIconProvider;
    return provider;
}

// The file's identity on its disk, so that another spelling of the same path (a link, "..") is
// the same file; stat() opens nothing.
QString fileIdentity(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

} // namespace

QIcon NameOnlyIconProvider::icon(IconType type) const {
    return QFileIconProvider::icon(type);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return QFileIconProvider::icon(Drive);
    return QFileIconProvider::icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot()) return QApplication::translate("QAbstractFileIconProvider", "Drive");
    if (info.isDir()) return QApplication::translate("QAbstractFileIconProvider", "Folder");
    const QMimeType mime = mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

FileDialog::FileDialog(QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter, bool databaseChoosable)
    : QFileDialog(parent, caption, directory, filter), databaseChoosable_(databaseChoosable) {
    // Set before the event loop runs: the dialog looks at the files it lists only from there.
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(sharedProvider());
}

void FileDialog::accept() {
    if (!databaseChoosable_) {
        // Reading or writing the database's files by any other way than SQLite drops its locks or
        // replaces the file under the other program: such a choice is not taken.
        for (const QString& file : selectedFiles())
            if (IsOpenDatabaseFile(file)) {
                ShowMessage(MsgKind::Warning, windowTitle(),
                            QStringLiteral("该文件是正在使用的数据库文件，不能选择：\n%1")
                                .arg(QDir::toNativeSeparators(file)),
                            this);
                return;
            }
    }
    QFileDialog::accept();
}

bool IsOpenDatabaseFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QString chosen = fileIdentity(path);
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()) continue;
        const QString file = db.databaseName();
        if (file.isEmpty() || file == QLatin1String(":memory:") || file.startsWith(QLatin1String("file:")))
            continue;
        const QString main = fileIdentity(file);
        for (const QString& companion :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            if (chosen == main + companion) return true;
    }
    return false;
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter, QFileDialog::Options options, bool databaseChoosable) {
    FileDialog dialog(parent, caption, directory, filter, databaseChoosable);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOptions(dialog.options() | options);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter) {
    FileDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace platform
