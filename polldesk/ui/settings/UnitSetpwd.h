// Changes or removes the administrator password.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

// Changes or removes the administrator password.
class TFrmSetPwd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetPwd(QWidget* parent = nullptr);
    ~TFrmSetPwd() override;

    void S_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearEntries();
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* OldPass;
    QLineEdit* NewPass;
    QLineEdit* RePass;
    QPushButton* S_OK;
    QPushButton* S_Exit;
};

} // namespace polldesk
