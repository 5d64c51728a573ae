// Moves the employees chosen in the employee window to another department.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace rotaworks {

class TDM;

// "员工调动": moves the employees chosen in the employee window to a department picked in a tree of
// every department.
class TFrmSdept : public QDialog {
    Q_OBJECT
public:
    // `userids`: the employees to move, in the order they were selected.
    TFrmSdept(TDM& dm, QStringList userids, QWidget* parent = nullptr);

    void S_OKClick();

    QLabel* Label1;
    QTreeWidget* DeptList;
    QPushButton* S_OK;
    QPushButton* S_Exit;

    void setVisible(bool visible) override;

private:
    TDM& dm_;
    QStringList userids_;
};

} // namespace rotaworks
