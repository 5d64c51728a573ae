#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// Edits the database connection setting of both programs: the SQLite file of the shared database.
// Each program derives its own dialog from it to give it its language texts.
class TDBLinkDialog : public QDialog {
    Q_OBJECT
public:
    // `baseFolder` is the folder a relative data source is taken in.
    TDBLinkDialog(const QString& connection, const QString& baseFolder, QWidget* parent = nullptr);

    // "Provider=SQLite;Data Source=<the chosen file>"; the setting exactly as it was when the file
    // was left as shown, so leaving the dialog without a change changes nothing.
    QString ConnectionString() const;

    void S_BrowseClick();

    QLabel* Label1;
    QLineEdit* E_DataSource;
    QPushButton* S_Browse;
    QPushButton* S_OK;
    QPushButton* S_Exit;

private:
    QString connection_;
    QString shown_;
};

} // namespace platform
