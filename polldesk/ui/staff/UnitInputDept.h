// Asks for the name of a new or renamed department.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace polldesk {

// "输入部门名称": asks for a department name. `EnteredDeptName` stays empty when the user cancels.
class TFrmInputDept : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputDept(QWidget* parent = nullptr);
    void SetName(const QString& name);
    QString EnteredDeptName() const { return entered_; }

    void S_OKClick();
    void S_ExitClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* Edit1;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    QString entered_;
};

} // namespace polldesk
