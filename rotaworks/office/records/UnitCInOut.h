// Collective sign-in and sign-out: one hand-made punch for each chosen employee.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;

namespace rotaworks {

class TDM;

// The `CheckType` stored for each entry of the punch-type list, in list order.
extern const QStringList CollectivePunchTypes;

// Collective sign-in and sign-out: one hand-made punch of one type and moment for every chosen
// employee of a department, each logged in the record modification log so it can be undone.
class TFrmCinout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCinout(TDM& dm, QWidget* parent = nullptr);

    void DeptListClick();
    void C_SelallClick();
    void S_OKClick();

    QTreeWidget* DeptList;
    QTableWidget* dxDBGrid;
    QCheckBox* C_Selall;
    QLabel* Label1;
    QComboBox* U_type;
    QLabel* Label2;
    QDateEdit* U_date;
    QTimeEdit* U_time;
    QLabel* L_Hint;
    QProgressBar* Process;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM& dm_;
};

} // namespace rotaworks
