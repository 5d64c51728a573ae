// The terminal parameter dialog: reads the first checked terminal and sends to every checked one.
#pragma once

#include "terminal/ParamBlocks.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace polldesk {

class TFrmMain;

// "终端参数设置": the working parameters of the terminals. Opening reads them from the first
// checked terminal (or, when that fails, from MachineInfo.dat); OK sends them to every checked
// terminal. `Panel3` is the editor of the default verification mode `L_bdfs2`.
class TFrmSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSet(TFrmMain* main);

    // The opening steps: language, layout by device type, the terminal's (or the file's) values.
    void FormShow();
    void ArrangeForDeviceType();
    void ReadFromTerminal();

    // The controls as the parameter writes read them, and the reverse.
    TFrmSetValues Values() const;
    void SetValues(const TFrmSetValues& values);
    // Section KRParam of MachineInfo.dat from the controls.
    void SaveToIni();

    void S_OKClick();
    void S_ExitClick();
    void S_defaultClick();
    void E_WiegandChange();

    // The mode editor.
    void L_bdfs2Click();
    void ShowModeMask(int mask);
    int ReadModeMask() const;
    void B_OKClick();
    void B_CancelClick();
    void CBClick(QCheckBox* box);
    QList<QCheckBox*> ModeBoxes;

    QLineEdit* E_pass;
    QLineEdit* E_Sleep;
    QLineEdit* E_vol;
    QLineEdit* E_Record;
    QLineEdit* E_Space;
    QLineEdit* E_wghead;
    QLineEdit* E_Locktime;
    QLineEdit* EdtMagnetic;
    QLineEdit* L_bdfs2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QComboBox* E_DTFormat;
    QComboBox* E_TTFormat;
    QComboBox* E_ver;
    QComboBox* E_Workcode;
    QComboBox* E_RealTime;
    QComboBox* E_Ring;
    QComboBox* E_Update;
    QComboBox* E_Wiegand;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    QPushButton* S_default;
    QFrame* Panel3;
    QPushButton* B_OK;
    QPushButton* B_Cancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* labelOf(QWidget* control) const;
    void setOff(QWidget* control);
    void setShown(QWidget* control, bool shown);
    void fillFromBlocks(const BasicParamBlock& basic, const AdvancedParamBlock& advanced);
    void fillFromFile();

    TFrmMain* main_;
    QList<QPair<QWidget*, QLabel*>> labels_;
    QLabel* Label11;
};

} // namespace polldesk
