// The system parameters window: calculation parameters, statistic rules, leave classes.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace rotaworks {

class TDM;

// The system parameters: the basic parameters of the attendance calculation, the rules of the nine
// statistic items, the leave classes and the values offered for the custom employee fields.
class TFrmSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSet(TDM& dm, QWidget* parent = nullptr);

    void S_OKClick();
    void T_xmClick(int item);
    void T_acClick();
    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();
    void DB_LeaveChangeNodeEx();
    void Z_typeChange();
    void Z_AddClick();
    void Z_DelClick();
    // Stores the rule page into entry `index` of Rule and its row; false (with a message shown)
    // when the minimum unit is no number or the row cannot be written.
    bool SaveRule(int index);

    int CurrentItem() const { return currentItem_; }
    int LeaveState() const { return leaveState_; }

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    // Basic parameters.
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* B_name;
    QGroupBox* GroupBox5;
    QLabel* C_Workday;
    QSpinBox* T_daylong;
    QLabel* Label2;
    QGroupBox* GroupBox6;
    QRadioButton* B_day1;
    QRadioButton* B_day2;
    QCheckBox* C_Noin;
    QSpinBox* T_latetime;
    QLabel* Label3;
    QCheckBox* C_Noout;
    QSpinBox* T_leavetime;
    QLabel* Label4;
    QCheckBox* C_AutoAddIn;
    QSpinBox* T_AddtimeIn;
    QLabel* Label17;
    QCheckBox* C_AutoAdd;
    QSpinBox* T_Addtime;
    QLabel* Label5;
    QCheckBox* C_DeductIn;
    QCheckBox* C_DeductOut;
    QGroupBox* GroupBox7;
    QLabel* Label13;
    QLineEdit* Overtime_1;
    QLabel* Label14;
    QLineEdit* Overtime_2;
    QLabel* Label15;
    QLineEdit* Overtime_3;
    // Statistic rules.
    QLabel* Label6;
    QListWidget* T_xm;
    QLabel* Label7;
    QComboBox* T_name;
    QLabel* Label8;
    QLineEdit* T_count;
    QGroupBox* GroupBox2;
    QRadioButton* T_sr1;
    QRadioButton* T_sr2;
    QRadioButton* T_sr3;
    QCheckBox* T_lj;
    QCheckBox* T_ac;
    // Leave classes.
    QTableWidget* DB_Leave;
    QGroupBox* GroupBox3;
    QLabel* Label9;
    QLineEdit* L_name;
    QLabel* Label10;
    QComboBox* L_Color;
    QLabel* Label16;
    QLineEdit* L_Show;
    QPushButton* T_Insert;
    QPushButton* T_Del;
    QPushButton* T_Edit;
    QPushButton* T_Save;
    QPushButton* T_Cancel;
    // Custom fields.
    QGroupBox* GroupBox4;
    QLabel* Label11;
    QComboBox* Z_type;
    QListWidget* Z_List;
    QLabel* Label12;
    QLineEdit* Z_Text;
    QPushButton* Z_add;
    QPushButton* Z_Del;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void buildBasicPage();
    void buildRulePage();
    void buildLeavePage();
    void buildFieldPage();
    void showRule(int index);
    void loadLeaveClasses(int selectClassid = -1);
    void setLeaveEditing(bool editing);
    int chosenColor() const;
    void chooseColor(int color);
    QString chosenField() const;

    TDM& dm_;
    bool shown_ = false;
    int currentItem_ = 0;
    int leaveState_ = 2; // 1 insert, 2 browse or edit
    QButtonGroup* twoday_;
};

} // namespace rotaworks
