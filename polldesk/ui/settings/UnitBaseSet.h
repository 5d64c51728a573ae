// The basic settings dialog: reply time-outs, the server port and three switches.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

class TFrmMain;

// "基本参数设置": the reply time-outs, the TCP port and three switches of [SYSCONTROL]; OK changes
// the settings and the file together and they act at once (a new port restarts the server).
class TFrmBaseSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBaseSet(TFrmMain* main);

    void S_OKClick();

    QLineEdit* E_ComOut;
    QLineEdit* E_NetOut;
    QLineEdit* E_Port;
    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrmMain* main_;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* S_OK;
    QPushButton* S_Exit;
};

} // namespace polldesk
