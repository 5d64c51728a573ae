// File dialogs that never open the files they list, so that a database connection keeps its locks.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QString>

class QWidget;

namespace platform {

// Icons and type names of a file dialog from the file's name and kind alone. Qt's own provider
// reads a file's first bytes to learn its type: the descriptor it closes takes with it every
// POSIX lock this process holds on that file, SQLite's locks on the database, its WAL and its
// shared memory included, and another program may then delete the WAL under this one.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase mimes_;
};

// Qt's own file dialog (a desktop's native one runs in this process and reads the files it lists)
// with the name-only provider in place before any path reaches it: `start` (a folder, or a file
// whose folder is shown and whose name is filled in) is given to the dialog only after it.
// The database files of this process's open SQLite connections cannot be chosen (a warning says
// why and the dialog stays open), unless `databaseChoosable` (the connection dialog names a
// database).
class FileDialog : public QFileDialog {
public:
    explicit FileDialog(QWidget* parent, const QString& caption = QString(), const QString& start = QString(),
                        const QString& filter = QString(), bool databaseChoosable = false);

    void accept() override;

private:
    // Another provider would read the files to learn their types.
    using QFileDialog::setIconProvider;

    bool databaseChoosable_;
};

// True when `path` is the file of an SQLite connection open in this process or one of its
// companions (the WAL, the shared memory, the rollback journal): the same file on the same device,
// whatever the name it is reached by (a hard or symbolic link, a second mount of its disk), or, for
// a file that does not exist yet, the same name in the same folder.
bool IsOpenDatabaseFile(const QString& path);

// In place of QFileDialog's static functions, with the dialogs above.
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter, QFileDialog::Options options = {},
                        bool databaseChoosable = false);
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                        const QString& filter);

} // namespace platform
