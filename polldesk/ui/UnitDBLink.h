#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

// Edits the database connection setting: the SQLite file of the shared database.
class TFrmDBLink : public QDialog {
    Q_OBJECT
public:
    TFrmDBLink(const QString& connection, QWidget* parent = nullptr);
    // "Provider=SQLite;Data Source=<the chosen file>".
    QString ConnectionString() const;

    void S_BrowseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label1;
    QLineEdit* E_DataSource;
    QPushButton* S_Browse;
    QPushButton* S_OK;
    QPushButton* S_Exit;
};

} // namespace polldesk
