// The right-aligned OK and Cancel button row of the terminal dialogs.
#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace polldesk {

// The dialog's buttons S_OK "确定(&O)" (the default) and S_Exit "取消(&C)", right-aligned in a row.
QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& exit);

} // namespace polldesk
