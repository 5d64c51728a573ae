// The administrator login at start-up, three tries before the program ends.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

// The administrator login at start-up: three tries, then the program ends.
class TFrmLogin : public QDialog {
    Q_OBJECT
public:
    // `owner` is the main window, which owns the dialog and whose colour scheme the dialog takes. The
    // dialog centres itself on the screen: the main window is not shown yet.
    explicit TFrmLogin(QWidget* owner);
    // True once the right password was entered; any other close means the program ends.
    bool Accepted() const { return accepted_; }

    void SP_OKClick();
    void SP_ExitClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label1;
    QLineEdit* U_Pass;
    QPushButton* SP_OK;
    QPushButton* SP_Exit;
    QPointer<QWidget> owner_;
    int wrongEntries_ = 0;
    bool accepted_ = false;
};

} // namespace polldesk
