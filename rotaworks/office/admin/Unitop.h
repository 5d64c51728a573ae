// The operators window: names, the sixteen rights and the departments of each operator.
#pragma once

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace rotaworks {

class TDM;
class TFieldGrid;

// The operators window: adds, changes and deletes the operators of `OPinfo`, each with a name, the
// 16 rights and a set of departments. A new operator gets the default operator password.
class TFrmop : public QDialog {
    Q_OBJECT
public:
    enum class State { Browsing, Adding, Changing };

    explicit TFrmop(TDM& dm, QWidget* parent = nullptr);

    // Called after the logged-in operator's own row was saved and CZY follows it, so the main window
    // can switch its menus and show the new name.
    std::function<void()> OnOwnOperatorChanged;

    State state() const { return state_; }

    void ShowRights(const QString& authority);
    QString GetRights() const;
    void ShowDeptPower(const QString& deptpower);
    QString GetDeptPower() const;

    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();

    TFieldGrid* DB_OP;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* U_Name;
    QListWidget* C_limit;
    QPushButton* S_all;
    QPushButton* S_None;
    QTreeWidget* DeptList;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QToolBar* ToolBar1;
    QAction* T_Insert;
    QAction* T_Del;
    QAction* T_Edit;
    QAction* T_Save;
    QAction* T_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void DB_OPChangeNodeEx();
    void setEditing(bool editing);
    void setAllRights(bool checked);
    void setAllDepts(bool checked);
    void reloadOperators(int selectOpid);

    TDM& dm_;
    State state_ = State::Browsing;
    bool shown_ = false;
};

} // namespace rotaworks
