// Writes a new device id to the current terminal.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

class TFrmMain;

// "设置机器号": writes a new device id to the terminal of list item `item` (the current terminal),
// the frame addressed with its listed id. The list and `FingerClient` keep the old id.
class TFrmSetMachineNumber : public QDialog {
    Q_OBJECT
public:
    // `deviceIdText`: the id the terminal reported, shown for editing.
    TFrmSetMachineNumber(TFrmMain* main, int item, const QString& deviceIdText);

    void Button1Click();

    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFrmMain* main_;
    int item_;
    QString deviceIdText_;
    // The model read when the dialog opened: it decides the id commands.
    QString model_;
    QLabel* Label1;
    QLabel* Label2;
};

} // namespace polldesk
