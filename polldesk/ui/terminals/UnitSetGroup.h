// The door periods and door groups dialog, sent to every checked terminal.
#pragma once

#include "terminal/Schedules.h"

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace polldesk {

class TFrmMain;

// "设置开门时间段/组": door periods 1..32 (a start and an end time per weekday) and door groups
// 2..16 (up to four periods each). Each "设置" sends the chosen period or group to every checked
// terminal and keeps it in MachineInfo.dat; the dialog stays open.
class TFrmSetGroup : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetGroup(TFrmMain* main);

    void FormShow();
    void cbbSectChange();
    void cbbGroupChange();
    void LoadDoorPeriod(int period);
    void LoadGroup(int group);
    void SaveDoorPeriod(int period);
    void SaveGroup(int group);
    void S_ApplySectClick();
    void S_ApplyGrpClick();
    void S_ExitClick();

    // The lists and pickers as the door writes read them.
    TFrmSetGroupValues Values() const;

    QComboBox* cbbSect;
    // DateTimePicker1..14: Monday start, Monday end, ... Sunday end.
    std::array<QTimeEdit*, 14> DayPickers{};
    QPushButton* S_ApplySect;
    QComboBox* cbbGroup;
    std::array<QComboBox*, 4> GroupSlots{}; // cbbGroup1..cbbGroup4
    QPushButton* S_ApplyGrp;
    QPushButton* S_Exit;

private:
    WeekPickers pickerTimes() const;

    TFrmMain* main_;
    QGroupBox* gbSect;
    QGroupBox* gbGroup;
};

} // namespace polldesk
