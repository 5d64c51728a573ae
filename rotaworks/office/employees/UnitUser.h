// The employee window: employees added, edited, moved, imported, exported and enrolled.
#pragma once

#include "QltScanner.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace platform {
class TCheckedDate;
}

namespace rotaworks {

class TDM;
class TFieldGrid;

// "员工维护": the employees of a department or of a search, added, edited, deleted, moved to another
// department, imported and exported; its second tab enrols and compares fingerprints with the desk
// scanner. Created once and shown again at every opening.
class TFrmUser : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUser(TDM& dm, QWidget* parent = nullptr);
    ~TFrmUser() override;

    int SaveMode = 2;  // 1 while a new employee is entered, 2 otherwise
    int CurDeptid = 1; // the department a new employee joins
    bool ScannerReady = false;

    void FormShow();
    void FormClose();
    void DeptListClick();
    void T_SelClick();
    void DB_UserChangeNodeEx();
    void T_InsertClick();
    void T_EditClick();
    void T_SaveClick();
    void T_CancelClick();
    void T_DelClick();
    void T_moveClick();
    void T_InClick();
    void N14Click();
    void N15Click();
    void N1Click();
    void N2Click();
    // 1 new employee, 2 edit, 3 browse.
    void SetEditMode(int state);

    // The desk scanner (UnitUserFinger.cpp).
    void OpenScanner();
    void ShowFingerState();
    void RB_1Click();
    void Timer1Timer();
    void SP_EnrollClick();
    void SP_CompareClick();

    QTreeWidget* DeptList;
    QLabel* L_Search;
    QLineEdit* U_Sel;
    QPushButton* T_Sel;
    TFieldGrid* DB_User;
    QToolBar* ToolBar1;
    QAction* T_Insert;
    QAction* T_Del;
    QAction* T_Edit;
    QAction* T_Save;
    QAction* T_Cancel;
    QAction* T_move;
    QAction* T_In;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QStatusBar* SB_;
    QLabel* SB_Panel0;
    QLabel* SB_Panel1;
    QMenu* PopupMenu1;
    QAction* N14;
    QAction* N15;
    QAction* N1;
    QMenu* N3;
    QList<QAction*> ColumnItems; // N4 .. N13
    QAction* N2;
    QTimer* Timer1;

    QLineEdit* L_bh;
    QLineEdit* L_xm;
    QComboBox* L_xb;
    QComboBox* L_mz;
    platform::TCheckedDate* L_csrq;
    QComboBox* L_xl;
    QComboBox* L_zy;
    QComboBox* L_gzzw;
    QLineEdit* L_lxdh;
    QLineEdit* L_sj;
    platform::TCheckedDate* L_pyrq;
    QLineEdit* L_sfzh;
    QLineEdit* L_jg;
    QComboBox* L_zzmm;
    QLineEdit* L_lxdz;
    QLineEdit* L_kh;
    QLabel* lbl_kh;
    QGroupBox* G_Attset;
    QCheckBox* L_kq;
    QCheckBox* L_jb;
    QCheckBox* L_jjr;
    QLabel* lbl_yhlx;
    QComboBox* L_yhlx;
    QLabel* lbl_zh;
    QComboBox* L_zh;

    QWidget* P_Finger;
    QLabel* Image1;
    QLabel* Image2;
    QGroupBox* GroupBox1;
    QRadioButton* RB_1;
    QRadioButton* RB_2;
    QCheckBox* CB_1;
    QCheckBox* CB_2;
    QPushButton* SP_Enroll;
    QPushButton* SP_Compare;
    QLabel* Info;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildPersonnelPage();
    void buildFingerPage();
    void buildMenu();
    // Runs the list's statement and shows the count; `select` becomes current when listed.
    void openList(const QString& select = QString());
    QStringList selectedUserids() const;
    // The caption of the label of a `Userinfo` column, without its colon.
    QString fieldCaption(const QString& column) const;
    QString fingerPath(int finger) const;
    int chosenFinger() const;
    void showCapture(QLabel* target, const uint8_t* image);
    void CloseScanner();

    TDM& dm_;
    // Capture, preview and template buffers of the scanner.
    std::array<uint8_t, fingerprint::kScanImageSize> image_{};
    std::array<uint8_t, fingerprint::kScanImageSize> work_{};
    fingerprint::Feature feature_{};
    fingerprint::Feature template1_{};
    fingerprint::Feature template2_{};
    std::array<uint8_t, fingerprint::kScanImageSize> previewImage_{};
    std::array<uint8_t, fingerprint::kScanImageSize> previewWork_{};
    fingerprint::Feature previewFeature_{};
};

} // namespace rotaworks
