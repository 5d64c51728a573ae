// The collective late and early correction window.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QTimeEdit;

namespace rotaworks {

class TDM;
class TDeptCombo;

// Collective late and early correction: for the chosen employees, the punches of a window of one
// day are replaced by one corrected sign-in (collective late) or sign-out (collective early).
class TFrmGroup : public QDialog {
    Q_OBJECT
public:
    explicit TFrmGroup(TDM& dm, QWidget* parent = nullptr);

    void SdateChange();
    void U_DeptChange();
    void U_ClassChange();
    void C_SelallClick();
    void S_OKClick();

    QGroupBox* GroupBox1;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QDateEdit* Sdate;
    QTimeEdit* Stime;
    QLabel* Label2;
    QDateEdit* Edate;
    QTimeEdit* Etime;
    QGroupBox* GroupBox3;
    QDateEdit* Fdate;
    QTimeEdit* Ftime;
    QGroupBox* GroupBox4;
    QRadioButton* RB3;
    TDeptCombo* U_Dept;
    QRadioButton* RB4;
    QComboBox* U_Class;
    QLabel* Label3;
    QTableView* dxDBGrid;
    QCheckBox* C_Selall;
    QProgressBar* Process;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setEmployees(const std::vector<std::pair<QString, QString>>& employees);

    TDM& dm_;
    QStandardItemModel* users_;
};

} // namespace rotaworks
