// USB-disk exchange: records, users and templates to and from a removable drive.
#include "main/UnitMain.h"

#include "MessageBox.h"
#include "app/CommandRun.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "usbdisk/UsbDisk.h"
#include "widgets/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>

namespace polldesk {

namespace {
// The hourglass while a USB command runs, the window locked and the busy flag set. The imports keep
// one transaction open on the program's connection while they let the window process its
// messages: whatever else wrote meanwhile (a terminal added, a scheduled download) would join that
// transaction and be lost with it, when the import fails or the program ends before it commits.
class UsbCommandScope {
public:
    explicit UsbCommandScope(TFrmMain& window) : window_(window) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        window_.SetWindowLocked(true);
    }
    ~UsbCommandScope() {
        window_.SetWindowLocked(false);
        QApplication::restoreOverrideCursor();
    }
    UsbCommandScope(const UsbCommandScope&) = delete;
    UsbCommandScope& operator=(const UsbCommandScope&) = delete;

private:
    TFrmMain& window_;
    const BusyGuard busy_;
};
} // namespace

void TFrmMain::buildRibbonUsb() {
    QToolBar* bar = ribbonGroup(dxRibbon1Tab5, "dxBarManager1Bar9", QStringLiteral("U 盘管理"));
    auto* box = new QWidget(bar);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral(" U 盘"), box);
    label->setObjectName(QStringLiteral("C_ULabel"));
    C_U = new QComboBox(box);
    C_U->setObjectName(QStringLiteral("C_U"));
    C_U->setEditable(false);
    C_U->setMinimumContentsLength(16);
    label->setBuddy(C_U);
    layout->addWidget(label);
    layout->addWidget(C_U);
    bar->addWidget(box);
    U_Refresh = largeButton(this, bar, "U_Refresh", QStringLiteral("查找U盘"), QStyle::SP_BrowserReload);
    U_Record = largeButton(this, bar, "U_Record", QStringLiteral("从U盘读取记录"), QStyle::SP_ArrowDown);
    U_Restore =
        largeButton(this, bar, "U_Restore", QStringLiteral("从U盘读取人员信息"), QStyle::SP_DriveHDIcon);
    U_Backup =
        largeButton(this, bar, "U_Backup", QStringLiteral("备份人员信息到U盘"), QStyle::SP_DialogSaveButton);
    connect(U_Refresh, &QAction::triggered, this, &TFrmMain::U_RefreshClick);
    connect(U_Record, &QAction::triggered, this, &TFrmMain::U_RecordClick);
    connect(U_Restore, &QAction::triggered, this, &TFrmMain::U_RestoreClick);
    connect(U_Backup, &QAction::triggered, this, &TFrmMain::U_BackupClick);
}

void TFrmMain::ClearInfo() {
    CoreHost::ClearInfo();
    cx_info->clear();
}

void TFrmMain::U_RefreshClick() {
    C_U->clear();
    C_U->addItems(RemovableDrives());
    C_U->setCurrentIndex(C_U->count() - 1);
}

QString TFrmMain::currentDrive() {
    if (C_U->currentText().isEmpty()) U_Refresh->trigger();
    if (C_U->currentText().isEmpty()) {
        InfoBox(MessageText("Msg193", "请先插入U盘！"));
        return {};
    }
    return C_U->currentText();
}

void TFrmMain::U_RecordClick() {
    const QString drive = currentDrive();
    if (drive.isEmpty()) return;
    const UsbCommandScope scope(*this);
    UsbImportRecords(*this, drive, Settings.DeviceType);
}

void TFrmMain::U_RestoreClick() {
    const QString drive = currentDrive();
    if (drive.isEmpty()) return;
    QString error;
    bool ok = false;
    {
        const UsbCommandScope scope(*this);
        ok = UsbRestoreUsers(*this, drive, Settings.DeviceType, &error);
    }
    if (!ok && !error.isEmpty()) platform::ErrorBox(InfoCaption, error, this);
}

void TFrmMain::U_BackupClick() {
    const QString drive = currentDrive();
    if (drive.isEmpty()) return;
    QString error;
    bool ok = false;
    {
        const UsbCommandScope scope(*this);
        ok = UsbBackupUsers(*this, drive, Settings.DeviceType, &error);
    }
    if (!ok && !error.isEmpty()) platform::ErrorBox(InfoCaption, error, this);
}

} // namespace polldesk
