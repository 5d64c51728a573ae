// Shows a terminal's counters, firmware version and serial number.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

class TFrmMain;

// "终端信息": the counters, firmware version and serial number of the terminal of list item
// `item`, read over the link that stays open while the dialog is shown.
class TFrmUnitInfo : public QDialog {
    Q_OBJECT
public:
    TFrmUnitInfo(TFrmMain* main, int item);

    // Greys out the counter the device type does not keep.
    void DisableUnusedCounters();
    void S_GetClick();

    QLineEdit* Edit1; // users
    QLineEdit* Edit2; // fingerprints
    QLineEdit* Edit3; // passwords
    QLineEdit* Edit4; // cards
    QLineEdit* Edit5; // new records
    QLineEdit* Edit6; // all records
    QLineEdit* Edit7; // firmware version
    QLineEdit* Edit8; // serial number
    QLabel* Label2;
    QLabel* Label4;
    QPushButton* S_Get;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void failed();

    TFrmMain* main_;
    int item_;
    QGroupBox* GroupBox1;
    bool shown_ = false;
};

} // namespace polldesk
