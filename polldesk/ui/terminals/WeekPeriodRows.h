// The seven weekday rows of start and end pickers that the period dialogs share.
#pragma once

#include <QTimeEdit>

#include <array>

class QGridLayout;
class QWidget;

namespace polldesk {

// The seven rows "星期一起止时间：" … "星期日起止时间：" (labels Label12..Label18) of a week's periods,
// each with a start and an end picker "HH:mm" (DateTimePicker1..14, Monday's start first), put in
// `grid` from row 1 on, in columns 0..2.
void AddWeekPeriodRows(QWidget* box, QGridLayout* grid, std::array<QTimeEdit*, 14>& pickers);

} // namespace polldesk
