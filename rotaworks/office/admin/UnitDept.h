// The departments window: adds, renames and deletes departments.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace rotaworks {

class TDM;

// The departments window: adds a department below another, renames and deletes departments. A
// department added here is granted to the operator who added it at once.
class TFrmDept : public QDialog {
    Q_OBJECT
public:
    enum class State { Browsing, Adding, Renaming };

    explicit TFrmDept(TDM& dm, QWidget* parent = nullptr);
    State state() const { return state_; }

    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();
    void T_UPClick();
    void T_DownClick();

    QLabel* L_DeptList;
    QTreeWidget* DeptList;
    QLabel* L_SelDept;
    QLineEdit* SelDept;
    QLabel* L_Newdept;
    QLineEdit* NewDept;
    QLabel* L_Hint;
    QToolBar* ToolBar1;
    QAction* T_UP;
    QAction* T_Down;
    QAction* T_Insert;
    QAction* T_Del;
    QAction* T_Edit;
    QAction* T_Save;
    QAction* T_Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DeptListChange();
    void startEditing(State state);
    void endEditing();

    TDM& dm_;
    State state_ = State::Browsing;
};

} // namespace rotaworks
