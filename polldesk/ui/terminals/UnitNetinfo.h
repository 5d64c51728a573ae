// The network dialog: reads a terminal's network block, edits it and writes it back.
#pragma once

#include "terminal/NetParams.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace polldesk {

class TFrmMain;

// The network block last read from a terminal, which the network dialog edits.
extern NetParamBlock NetParamRecord;

// An address field's four bytes: four decimal numbers 0..255 joined by dots. The all-ones address
// is no terminal's and is refused as well.
bool NetAddressBytes(const QString& text, std::array<uint8_t, 4>& bytes);
// The six MAC bytes: the two-character groups at the 1st, 4th, 7th, 10th, 13th and 16th character,
// each a hexadecimal number; the characters between the groups are not read.
bool MacAddressBytes(const QString& text, std::array<uint8_t, 6>& bytes);
// The texts the dialog shows for the record's fields.
QString NetAddressText(const NetParamBlock& block, int offset);
QString MacAddressText(const NetParamBlock& block);

// "设置终端网络参数": the fields whose box is checked are checked and written to the terminal of
// list item `item` (the current terminal); the others go back as they were read.
class TFrmNetinfo : public QDialog {
    Q_OBJECT
public:
    TFrmNetinfo(TFrmMain* main, int item);

    // Shows the fields of `NetParamRecord`.
    void Fill();
    void S_OKClick();

    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;
    QCheckBox* CB4;
    QCheckBox* CB5;
    QCheckBox* CB6;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QComboBox* CB6_Flag;
    QPushButton* S_OK;
    QPushButton* S_Exit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The record with the checked fields put in, or false after the box of the first invalid one.
    bool compose(NetParamBlock& record);

    TFrmMain* main_;
    int item_;
    QGroupBox* GroupBox1;
};

} // namespace polldesk
