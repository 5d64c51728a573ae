// Copies one employee's group, verification mode and terminal rights to other employees.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace polldesk {

// "复制功能权限": copies the group, verification mode and terminal rows of one employee, named by
// number, to the employees of `userIds`.
class TFrmCopyPower : public QDialog {
    Q_OBJECT
public:
    TFrmCopyPower(const QStringList& userIds, QWidget* parent = nullptr);

    void S_OKClick();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool sourceExists();

    QLineEdit* E_UID;
    QToolButton* SpeedButton1;
    QProgressBar* PB_;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    QStringList userIds_;
};

} // namespace polldesk
