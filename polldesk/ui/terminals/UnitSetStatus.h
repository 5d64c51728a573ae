// The state-switch dialog: one of the sixteen automatic attendance-state switches of the terminals.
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

// "考勤状态自动切换设置": one of the sixteen state-switch entries of the terminals, read from the
// first checked terminal and written to every checked one. Nothing of it is kept on the PC.
class TFrmSetStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSetStatus(TFrmMain* main);

    void FormShow();
    void S_GetClick();
    void S_SetClick();
    void S_ExitClick();

    TFrmSetStatusValues Values() const;
    void SetValues(const TFrmSetStatusValues& values);

    QComboBox* C_sn;
    QComboBox* C_Status;
    // DateTimePicker1..14: Monday start, Monday end, ... Sunday end.
    std::array<QTimeEdit*, 14> DayPickers{};
    QPushButton* S_Set;
    QPushButton* S_Get;
    QPushButton* S_Exit;

private:
    TFrmMain* main_;
    QGroupBox* GroupBox1;
};

} // namespace polldesk
