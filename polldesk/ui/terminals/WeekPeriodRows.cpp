// The seven weekday rows of start and end pickers that the period dialogs share.
#include "terminals/WeekPeriodRows.h"

#include <QGridLayout>
#include <QLabel>

namespace polldesk {

// Builds the caption and two pickers of each weekday, starting at 00:00, and hands the pickers
// back through the array, whose plain pointers stay valid only as long as `box`, the parent that
// owns the widgets.
void AddWeekPeriodRows(QWidget* box, QGridLayout* grid, std::array<QTimeEdit*, 14>& pickers) {
    const QString days[] = {QStringLiteral("星期一起止时间："), QStringLiteral("星期二起止时间："),
                            QStringLiteral("星期三起止时间："), QStringLiteral("星期四起止时间："),
                            QStringLiteral("星期五起止时间："), QStringLiteral("星期六起止时间："),
                            QStringLiteral("星期日起止时间：")};
    for (int day = 0; day < 7; ++day) {
        auto* caption = new QLabel(days[day], box);
        caption->setObjectName(QStringLiteral("Label%1").arg(12 + day));
        grid->addWidget(caption, 1 + day, 0);
        for (int end = 0; end < 2; ++end) {
            auto* picker = new QTimeEdit(QTime(0, 0), box);
            // Names count from 1, array slots from 0: Wednesday's end (day 2, end 1) is
            // DateTimePicker6 in slot 5, at grid row 3, column 2.
            picker->setObjectName(QStringLiteral("DateTimePicker%1").arg(2 * day + end + 1));
            picker->setDisplayFormat(QStringLiteral("HH:mm"));
            pickers[static_cast<size_t>(2 * day + end)] = picker;
            grid->addWidget(picker, 1 + day, 1 + end);
        }
    }
}

} // namespace polldesk
