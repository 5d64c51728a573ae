// The operator log viewer: lines of OPLog in a time range, newest first.
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QTimeEdit;
class QToolBar;

namespace rotaworks {

class TDM;
class TFieldGrid;

// The operator log viewer: the lines of `OPLog` written in a time range, of all operators or one,
// newest first.
class TFrmOpLog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpLog(TDM& dm, QWidget* parent = nullptr);

    void S_SearchClick();

    QLabel* Label1;
    QComboBox* U_Code;
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QDateEdit* S_Date;
    QTimeEdit* S_Time;
    QLabel* Label3;
    QDateEdit* E_Date;
    QTimeEdit* E_Time;
    QToolBar* ToolBar1;
    QAction* S_Search;
    QAction* S_Close;
    TFieldGrid* DB_Oplog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM& dm_;
};

} // namespace rotaworks
