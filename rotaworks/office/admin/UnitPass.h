// The logged-in operator changes their own password.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rotaworks {

class TDM;

// The logged-in operator changes their own password: the old one, the new one twice.
class TFrmPass : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPass(TDM& dm, QWidget* parent = nullptr);

    void S_OKClick();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* OldPass;
    QLineEdit* NewPass;
    QLineEdit* RePass;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TDM& dm_;
};

} // namespace rotaworks
