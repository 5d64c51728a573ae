// Edits the attendance-state captions in Status and sends them to the checked terminals.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSqlTableModel;
class QTableView;

namespace polldesk {

class TFrmMain;

// "状态设置": the table `Status` (the code and caption of each attendance state 0..15), edited in
// place; its button sends the captions to every checked terminal. Closing re-seeds missing rows
// and refreshes the main window's state cache.
class TFrmStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFrmStatus(TFrmMain* main);

    void FormShow();
    void S_SetClick();
    void FormClose();
    // Closing by any way (button, Escape, the window's close box) runs FormClose once.
    void done(int result) override;

    // `QryStatus` behind the grid.
    QSqlTableModel* QryStatus;
    QWidget* cxGrid1;
    QTableView* cxGrid1DBTableView1;
    QPushButton* S_Set;

private:
    TFrmMain* main_;
    QLabel* Label1;
    QLabel* Image1;
    bool closed_ = false;
};

} // namespace polldesk
