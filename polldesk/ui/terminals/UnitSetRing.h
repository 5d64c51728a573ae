// The bell dialog: up to thirty bells with their weekdays, sent and kept in MachineInfo.dat.
#pragma once

#include "terminal/Schedules.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace polldesk {

class TFrmMain;

// "设置打铃时间(适用于KR700)": up to thirty bells, each a time and the weekdays it rings on. OK
// sends them to every checked terminal and keeps them in MachineInfo.dat.
class TFrmSetRing : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetRing(TFrmMain* main);

    void FormShow();
    void LoadBells();
    void SaveBells();

    void S_AddClick();
    void S_DelClick();
    void ListView1Click();
    void S_OKClick();
    void S_ExitClick();

    // The list and the first slot the file left empty, as the bell writes read them.
    TFrmSetRingValues Values() const;
    int LoadedBellEnd = 1;

    QTreeWidget* ListView1;
    QLineEdit* T_Ringtime;
    // CB1..CB6 Monday..Saturday, CB7 Sunday.
    std::array<QCheckBox*, 7> Days{};
    QPushButton* S_Add;
    QPushButton* S_Del;
    QPushButton* S_OK;
    QPushButton* S_Exit;

private:
    uint8_t checkedMask() const;

    TFrmMain* main_;
    QGroupBox* GroupBox1;
    QLabel* Label2;
};

} // namespace polldesk
