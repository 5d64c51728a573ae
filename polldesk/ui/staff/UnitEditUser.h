// The employee editor: adds or changes one employee with the fields the terminal family holds.
#pragma once

#include "CheckedDate.h"
#include "Clock.h"
#include "users/EmployeeData.h"

#include <QDate>
#include <QDialog>
#include <QImage>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace polldesk {

class CoreHost;

using platform::TCheckedDate;

// "增加/修改人员信息": adds one employee to `Userinfo` or changes one, with the fields the terminal
// family in use (`DeviceType`) can hold. A new employee is assigned to every checked terminal of the
// main window's list.
class TFrmEditUser : public QDialog {
    Q_OBJECT
public:
    TFrmEditUser(CoreHost& host, QWidget* parent = nullptr);
    ~TFrmEditUser() override;

    // 0 add, 1 edit the current employee.
    uint16_t EditMode = 0;
    // The department a new employee starts in (the main tree's selection).
    void SetDefaultDept(int deptId) { defaultDept_ = deptId; }
    // The employee an edit opens.
    void SetCurrentUser(const QString& userId) { currentUser_ = userId; }
    // Runs after every successful save (the main window reads its grid again).
    std::function<void()> Saved;

    void FormShow();
    void ApplyDeviceClass();
    void SelectDept(int deptId);
    void S_OKClick();
    void S_NewClick();
    void S_ExitClick();
    void SpeedButton4Click();
    void L_khExit();
    void ShowVerifyMode(uint8_t mask);
    uint8_t VerifyModeMask() const;
    void L_bdfs2Click();
    void B_OKClick();
    void B_CancelClick();
    void ModeBoxClick(int index);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    // The photo shown in `Img_P` (null when none); the photo dialogs put theirs here.
    QImage Photo() const { return photo_; }
    void SetPhoto(const QImage& photo);

    // The desk scanner (UnitEditUserEnrol.cpp): found and opened when the dialog is shown, closed
    // when it closes.
    void OpenScanner();
    void LoadTemplateCache();
    void EnrollFinger(int finger);
    // The longest wait for a finger in each capture, and the pause after a refused enrolment.
    int CaptureTimeoutMs = 10000;
    int RetryPauseMs = 2000;
    // The clock of a capture's wait, in ms: the monotonic one unless a test moves its own.
    std::function<qint64()> CaptureClock = platform::monotonicMs;

    std::vector<QPushButton*> EnrollButtons;
    std::vector<QCheckBox*> FingerBoxes;
    std::vector<QCheckBox*> ModeBoxes;
    bool ScannerOpen = false;
    bool Enrolling = false;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing ends here.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBasicPage(QWidget* page);
    void buildEnrolPage(QWidget* page);
    void loadCurrent();
    EmployeeRow rowFromFields() const;
    void infoBox(const QString& text);
    void FormClose();
    // Waits for a finger and extracts its feature; false on time-out or when the dialog closes.
    bool capture(uint8_t* feature, bool waitForLift);
    void setInfo(const QString& text, bool failure);
    void setEnrolling(bool on);

    CoreHost& host_;
    int defaultDept_ = 0;
    QString currentUser_;
    // The password as the row holds it (empty for a new employee): only a changed one is checked.
    QString storedPwd_;
    bool shown_ = false;
    QImage photo_;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QPushButton* S_OK;
    QPushButton* S_Exit;
    QPushButton* S_New;
    QLineEdit* L_bh;
    QLineEdit* L_kh;
    QLineEdit* L_xm;
    QLineEdit* L_mm;
    QComboBox* L_xb;
    QComboBox* U_Dept;
    QComboBox* L_zh;
    QComboBox* L_yhlx;
    QComboBox* L_bdfs;
    QLineEdit* L_bdfs2;
    QLineEdit* L_sfzh;
    TCheckedDate* L_csrq;
    QComboBox* L_mz;
    TCheckedDate* L_pyrq;
    QComboBox* L_gzzw;
    QComboBox* L_zzmm;
    QComboBox* L_xl;
    QComboBox* L_zy;
    QLineEdit* L_lxdh;
    QLineEdit* L_sj;
    QLineEdit* L_jg;
    QLineEdit* L_lxdz;
    QLabel* Img_P;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QWidget* Panel3;
    QPushButton* B_OK;
    QPushButton* B_Cancel;
    QLabel* Label7;
    QLabel* Label16;
    QLabel* Label18;
    QLabel* Label20;
    QLabel* Label21;
    QWidget* GroupBox2;
    QLabel* L_Info;
    QLabel* Image2;
    QLabel* Image3;
};

} // namespace polldesk
