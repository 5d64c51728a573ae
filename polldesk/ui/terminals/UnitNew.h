// The terminal dialog: adds a terminal or changes one, checking its number and device id.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace polldesk {

class TFrmMain;

// "终端管理": adds a terminal (its number `E_ID` editable) or changes one (number fixed). Saving
// checks the number and the device id for uniqueness, writes the `FingerClient` row and updates
// the terminal list at once.
class TFrmNew : public QDialog {
    Q_OBJECT
public:
    // `item`: the list item being changed, or -1 to add a terminal.
    TFrmNew(TFrmMain* main, int item);

    void RB2Click();
    void S_OKClick();

    QLineEdit* E_ID;
    QLineEdit* E_SID;
    QLineEdit* E_Name;
    QComboBox* E_Group;
    QComboBox* E_ZT;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QRadioButton* RB3;
    QRadioButton* RB4;
    QRadioButton* RB5;
    QLineEdit* E_IP;
    QComboBox* E_Com2;

    // The designed items of the two lists, replaced by the language's when it has them.
    void FillLists();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool save();
    // Link mode, IPaddress and Baudrate by the chosen button; an empty text leaves the column.
    int linkMode() const;

    TFrmMain* main_;
    int item_;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QPushButton* S_OK;
    QPushButton* S_Exit;
};

} // namespace polldesk
