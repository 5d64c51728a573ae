// Asks for the first administrator's password on a database without operators.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rotaworks {

// Asked once, on a database without operators: the password of the first operator "Admin", typed
// twice. There is no built-in password; cancelling ends the program.
class TFrmAdminPwd : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAdminPwd(QWidget* parent = nullptr);

    // The accepted password (empty until the dialog is accepted).
    QString Password() const { return password_; }

    QLabel* L_Hint;
    QLabel* L_Pass;
    QLabel* L_Again;
    QLineEdit* P_Pass;
    QLineEdit* P_Again;
    QPushButton* SP_OK;
    QPushButton* SP_Exit;

    void SP_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString password_;
};

} // namespace rotaworks
