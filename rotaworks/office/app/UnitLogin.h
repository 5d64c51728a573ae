// The login dialog: an operator name and password, three wrong passwords end it.
#pragma once

#include "app/Login.h"

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rotaworks {

// The login dialog: an operator name, chosen from a list or typed, and its password. Three wrong
// passwords for known names end the login; an unknown name is reported and does not count. The
// dialog is accepted only by a successful login, which fills CZY.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    TFrmLogin(QSqlDatabase db, uint16_t legacyKey, QWidget* parent = nullptr);

    // "1": the name is chosen from `names` (the last one equal to "ADMIN" in any case preselected);
    // anything else: the name is typed.
    void Prepare(const QString& loginType, const QStringList& names);
    bool LoggedIn() const { return accepted_; }

    QLineEdit* U_name;
    QComboBox* U_name_cmb;
    QLineEdit* U_Pass;
    QLabel* M_name;
    QLabel* M_Password;
    QPushButton* SP_OK;
    QPushButton* SP_Exit;
    QLabel* Image1;

    void SP_OKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSqlDatabase db_;
    TLoginCheck check_;
    bool useList_ = true;
    bool accepted_ = false;
    QPoint dragFrom_;
};

} // namespace rotaworks
