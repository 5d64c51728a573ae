// The dialog that switches the scheduled download on or off and edits its times of day.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace polldesk {

class TFrmMain;

// "定时下载考勤记录": switches the scheduled download on or off and lists up to five times of day,
// kept in `BasePara`.
class TFrmAutoDown : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAutoDown(TFrmMain* main);

    void CB1Click();
    void S_AddClick();
    void S_ClearClick();
    void S_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrmMain* main_;
    QCheckBox* CB1;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* E_Time;
    QLabel* Label2;
    QTimeEdit* S_Time;
    QPushButton* S_Add;
    QPushButton* S_Clear;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    bool shown_ = false;
};

} // namespace polldesk
