// File dialogs that never open the files they list, so that a database connection keeps its locks.
#include "FileDialog.h"

#include "LangRules.h"
#include "MessageBox.h"
#include "PlatformTexts.h"
#include "RegularFile.h"

#include <QApplication>
#include <QCoreApplication>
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

// No desktop's native dialog, from the dialog's construction on: Qt hands the native one its
// folder before the options of the dialog can be set.
QWidget* withoutNativeDialogs(QWidget* parent) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return parent;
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

FileDialog::FileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       bool databaseChoosable)
    : QFileDialog(withoutNativeDialogs(parent)), databaseChoosable_(databaseChoosable) {
    // Qt's dialog has listed the last folder a dialog showed (or the working folder) by now, and
    // types the files it lists once the event loop runs: the provider comes first.
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(sharedProvider());
    if (!caption.isEmpty()) setWindowTitle(caption);
    if (!filter.isEmpty()) setNameFilter(filter);
    if (start.isEmpty()) return;
    const QFileInfo info(start);
    if (info.isDir()) {
        setDirectory(info.absoluteFilePath());
        return;
    }
    if (info.absoluteDir().exists()) setDirectory(info.absolutePath());
    // A database file that may not be chosen is not offered either.
    if (databaseChoosable_ || !IsOpenDatabaseFile(start)) selectFile(info.fileName());
}

void FileDialog::accept() {
    if (!databaseChoosable_) {
        // Reading or writing the database's files by any other way than SQLite drops its locks or
        // replaces the file under the other program: such a choice is not taken.
        for (const QString& file : selectedFiles())
            if (IsOpenDatabaseFile(file)) {
                ShowMessage(MsgKind::Warning, PlatformText(kInfoCaptionKey),
                            FillText(PlatformText(kDatabaseFileChosenKey), {QDir::toNativeSeparators(file)}),
                            this);
                return;
            }
    }
    QFileDialog::accept();
}

bool IsOpenDatabaseFile(const QString& path) {
    if (path.isEmpty()) return false;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()) continue;
        const QString file = db.databaseName();
        if (file.isEmpty() || file == QLatin1String(":memory:") || file.startsWith(QLatin1String("file:")))
            continue;
        for (const QString& companion :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            if (SameFile(path, file + companion)) return true;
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
