// The time-table and shift editor window.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace rotaworks {

class TDM;
class TFieldGrid;
class TSlotGrid;

// The time-table and shift editor: time tables (one work period with its sign-in and sign-out
// windows) on the first page, shifts (a cycle of days, each with up to four time tables) on the
// second. Each page browses, adds or edits on its own.
class TFrmClass : public QDialog {
    Q_OBJECT
public:
    explicit TFrmClass(TDM& dm, QWidget* parent = nullptr);

    static int MinutesBetween(const QString& FromTime, const QString& ToTime);
    enum Mode { Adding = 1, Editing = 2, Browsing = 3 };
    void SetEditState(int Mode);
    void SetShiftEditState(int Mode);
    // 1 while the page adds a row, 2 otherwise.
    int timeMode() const { return timeMode_; }
    int shiftMode() const { return shiftMode_; }

    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();
    void DB_TimeChangeNodeEx();
    void T_intimeExit();
    void T_outtimeExit();
    void T_intimeChange();
    void B_fdClick();

    void T_Insert2Click();
    void T_Edit2Click();
    void T_Save2Click();
    void T_Cancel2Click();
    void T_Del2Click();
    void DB_ClassChangeNodeEx();
    void B_zqChange();
    void B_AddClick();
    void B_DelClick();
    void B_ClearClick();
    void B_ListSelectCell(int row, int column);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QToolBar* ToolBar1;
    QAction* T_Insert;
    QAction* T_Del;
    QAction* T_Edit;
    QAction* T_Save;
    QAction* T_Cancel;
    TFieldGrid* DB_Time;
    QLineEdit* T_name;
    QLineEdit* T_intime;
    QLineEdit* T_outtime;
    QLineEdit* T_in1;
    QLineEdit* T_in2;
    QLineEdit* T_out1;
    QLineEdit* T_Out2;
    QLineEdit* T_late;
    QLineEdit* T_early;
    QLineEdit* T_Day;
    QLineEdit* T_long;
    QCheckBox* B_qd;
    QCheckBox* B_qt;
    QCheckBox* B_fd;
    QCheckBox* B_jb;

    QWidget* TabSheet2;
    QToolBar* ToolBar2;
    QAction* T_Insert2;
    QAction* T_Del2;
    QAction* T_Edit2;
    QAction* T_Save2;
    QAction* T_Cancel2;
    TFieldGrid* DB_Class;
    QLineEdit* B_name;
    QSpinBox* B_zq;
    QComboBox* B_dw;
    QCheckBox* cbAutoClass;
    TSlotGrid* B_List;
    QPushButton* B_Add;
    QPushButton* B_Del;
    QPushButton* B_Clear;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void fillWindow(QLineEdit* begin, QLineEdit* end, QLineEdit* from);
    int currentTimeid() const;
    int currentSchid() const;
    void reopenTimes(int timeid);
    void reopenShifts(int schid);
    bool saveTimeTable();
    bool saveShift();

    TDM& dm_;
    int timeMode_ = 2;
    int shiftMode_ = 2;
    bool closeAsked_ = false;
};

} // namespace rotaworks
