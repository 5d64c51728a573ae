// The dialog both programs derive from to edit the database connection setting.
#pragma once

#include "Database.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {

// Edits the database connection setting of both programs: the SQLite file of the shared database,
// or a PostgreSQL server (host, port, database, user and a password that is sealed in the setting,
// or left to libpq's password file). Each program derives its own dialog from it to give it its
// language texts.
class TDBLinkDialog : public QDialog {
    Q_OBJECT
public:
    // `baseFolder` is the folder a relative data source is taken in.
    TDBLinkDialog(const QString& connection, const QString& baseFolder, QWidget* parent = nullptr);

    // The edited setting: "Provider=SQLite;Data Source=<file>" or the server's setting with its
    // password sealed. The setting exactly as it was when nothing was changed, so leaving the
    // dialog without a change changes nothing.
    QString ConnectionString() const;

    // True while a server is chosen rather than the file.
    bool ServerChosen() const;

    void S_BrowseClick();
    // Opens the edited connection on its own and reports in a message box whether it opened, with
    // the server's reason when it did not.
    void S_TestClick();

    QLabel* Label0;
    QComboBox* C_Provider; // the file, the server
    QLabel* Label1;
    QLineEdit* E_DataSource;
    QPushButton* S_Browse;
    QLabel* Label2;
    QLineEdit* E_Host;
    QLabel* Label3;
    QSpinBox* E_Port;
    QLabel* Label4;
    QLineEdit* E_Database;
    QLabel* Label5;
    QLineEdit* E_User;
    QLabel* Label6;
    QLineEdit* E_Password; // a new password; empty keeps the one the setting holds
    QCheckBox* C_PassFile; // no password in the setting: libpq's password file supplies it
    QPushButton* S_Test; // shown for a server only
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    // A message text of the program's language file; the built-in Chinese text by default.
    virtual QString LangText(const QString& key, const QString& builtIn) const;

private:
    tallydb::ServerConnection EditedServer() const;

    QString connection_;
    QString baseFolder_;
    QString shown_;
    bool wasServer_ = false;
    tallydb::ServerConnection server_;
};

} // namespace platform
