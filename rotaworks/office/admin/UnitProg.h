// The external programs window: adds, changes and deletes the rows of OutProg.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace rotaworks {

class TDM;

// The external programs window: adds, changes and deletes the rows of `OutProg` shown in its grid.
// Edit mode 1 while a new row is typed, 2 otherwise.
class TFrmProg : public QDialog {
    Q_OBJECT
public:
    TFrmProg(TDM& dm, QWidget* parent = nullptr);

    int EditMode() const { return mode_; }

    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();
    void SpeedButton1Click();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* W_name;
    QLineEdit* W_path;
    QToolButton* SpeedButton1;
    QTableView* DB_Prog;
    QPushButton* T_Insert;
    QPushButton* T_Edit;
    QPushButton* T_Save;
    QPushButton* T_Cancel;
    QPushButton* T_Del;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void DB_ProgChangeNodeEx();
    // Reopens the grid's rows and makes the row of `progid` current (else the row at `fallback`).
    void Reopen(int progid, int fallback);
    void SetEditing(bool editing);
    int CurrentRow() const;
    int CurrentProgid() const;

    TDM& dm_;
    int mode_ = 2;
};

} // namespace rotaworks
