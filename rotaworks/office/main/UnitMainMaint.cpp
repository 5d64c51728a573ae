// The main window's database maintenance commands: connection, compaction, backup, initialisation.
#include "Database.h"
#include "MessageBox.h"
#include "admin/DbMaintenance.h"
#include "admin/UnitCleanData.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "app/OpLog.h"
#include "app/PublicUnit.h"
#include "database/DataModule.h"
#include "database/UnitDBLink.h"
#include "main/UnitMain.h"
#include "widgets/Dialogs.h"
#include "widgets/UnitProcess.h"
#include "widgets/OfficeBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <memory>

namespace rotaworks {

namespace {

QString resText(const char* key, const QString& def) {
    return GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key), def);
}

// The progress window of one maintenance command: shown at once, freed with the command.
class Progress {
public:
    Progress(QWidget* owner, const QString& caption, const QString& text)
        : window_(std::make_unique<TFrmProcess>(owner)) {
        window_->setWindowTitle(caption);
        window_->N_Process->setText(text);
        window_->show();
        window_->repaint();
    }
    void setText(const QString& text) {
        window_->N_Process->setText(text);
        window_->repaint();
    }
    void close() { window_.reset(); }

private:
    std::unique_ptr<TFrmProcess> window_;
};

QString databasePath() {
    return tallydb::DbPathFromConnection(MainSettings.DBConnection, ExeDir());
}

// The failure's own words under the command's text.
QString withDetail(const QString& text, const QString& detail) {
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}

} // namespace

void TFrmmain::InstallMaintenanceEntries() {
    SetEntryHandler(QStringLiteral("L1"), [this] { L1Click(); });
    SetEntryHandler(QStringLiteral("Y1"), [this] { Y1Click(); });
    SetEntryHandler(QStringLiteral("B3"), [this] { B3Click(); });
    SetEntryHandler(QStringLiteral("X2"), [this] { X2Click(); });
    SetEntryHandler(QStringLiteral("C2"), [this] { C2Click(); });
    SetEntryHandler(QStringLiteral("L4"), [this] { L4Click(); });
    SetEntryHandler(QStringLiteral("S2"), [this] { S2Click(); });
}

void TFrmmain::logAction(const QString& line) {
    QSqlDatabase db = dm_.db();
    QString error;
    if (!WriteOpLog(db, line, &error)) platform::ErrorBox(MainSettings.MsgCaption1, error, this);
}

bool TFrmmain::ReopenDatabase() {
    QString error;
    dbLinked_ = dm_.Connect(MainSettings.DBConnection, &error);
    if (!dbLinked_) {
        platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1, LinkDbErrorText(error), this);
        UpdateEntryStates();
    }
    return dbLinked_;
}

void TFrmmain::L1Click() {
    TFrmDBLink dialog(MainSettings.DBConnection, this);
    if (RunModal(dialog) != QDialog::Accepted) return;
    const QString connection = dialog.ConnectionString();
    if (connection == MainSettings.DBConnection) return;
    if (!WriteDBConnection(connection)) {
        platform::ErrorBox(MainSettings.MsgCaption1,
                           FillText(resText("SaveSettingsError", QStringLiteral("设置文件无法写入：%s")),
                                    {SettingsFilePath()}),
                           this);
        return;
    }
    // Into the database that is being left, while it can be reached: a server that is gone keeps no
    // line, and the change goes on.
    if (dbLinked_) {
        QString unreachable;
        tallydb::LiveDatabase(TDM::ConnectionName, &unreachable);
        if (unreachable.isEmpty())
            logAction(resText("WriteOPLog1", QStringLiteral("将数据库连接到：")) +
                      tallydb::DbDisplayName(connection, ExeDir()));
    }
    MainSettings.DBConnection = connection;
    dbLinked_ = ConnectDatabase();
    if (!dbLinked_) {
        UpdateEntryStates();
        return;
    }
    if (CZY.LoggedIn) {
        LoadBasePara();
        return;
    }
    // Connected for the first time in this run: the start-up goes on from the operators.
    if (!ContinueAfterConnect() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TFrmmain::Y1Click() {
    if (!dbLinked_) {
        platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1, LinkDbErrorText(), this);
        return;
    }
    Progress progress(this, resText("CompactDBCaption", QStringLiteral("系统进程：压缩和修复数据库")),
                      resText("CompactDBProcess1", QStringLiteral("正在压缩和修复数据库，请稍等……")));
    const QString path = databasePath();
    dm_.Disconnect();
    QString error;
    const bool ok = CompactDatabase(path, &error);
    const QString text =
        ok ? resText("CompactDBProcess2", QStringLiteral("压缩和修复数据库完成！"))
           : resText("CompactDBProcess3", QStringLiteral("压缩数据库失败，可能是数据库正被别的程序打开！"));
    progress.setText(text);
    PauseForProgress();
    ReopenDatabase();
    progress.close();
    // A failure stays on screen until it is read. Compacting changes no data: no operator-log line.
    if (!ok)
        platform::ErrorBox(MainSettings.MsgCaption1, withDetail(text, error), this);
}

void TFrmmain::B3Click() {
    const QString chosen = GetSaveFileName(
        this, resText("SaveDialogFilter", QStringLiteral("SQLite 数据库 （*.db）|*.db")), nullptr);
    if (chosen.isEmpty()) return;
    const QString path = databasePath();
    const QString target = BackupFileName(chosen);
    // Never over the database itself, also when only the added extension makes it so.
    if (SameDatabaseFile(chosen, path) || SameDatabaseFile(target, path)) return;
    if (QFileInfo::exists(target)) {
        const QString ask = FillText(
            resText("FileExist",
                    QStringLiteral("此文件夹中已包含一个名为\" %s \"的文件,\\r\\n是否替换现有文件?")),
            {QFileInfo(target).fileName()});
        if (!platform::ConfirmBox(MainSettings.MsgCaption2, ask, this)) return;
    }
    Progress progress(this, resText("BackupDBCaption", QStringLiteral("系统进程：备份数据库")),
                      resText("BackupDBProcess1", QStringLiteral("正在备份数据库……")));
    QString error;
    const bool ok = BackupDatabase(path, target, &error);
    const QString text = ok ? resText("BackupDBProcess2", QStringLiteral("数据库已成功备份到：")) +
                                  QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath())
                            : resText("BackupDBProcess3", QStringLiteral("备份数据库失败！"));
    progress.setText(text);
    PauseForProgress();
    progress.close();
    // A backup changes no data, so the operator log gets no line.
    if (!ok) platform::ErrorBox(MainSettings.MsgCaption1, withDetail(text, error), this);
}

void TFrmmain::X2Click() {
    const QString ask = resText(
        "Initsystem",
        QStringLiteral("初始化系统将删除所有已登记的数据和设置的系统信息，\\r\\n确定要初始化系统吗？"));
    // Everything stored goes: Return alone must not start it.
    if (!platform::ShowMessage(platform::MsgKind::ConfirmDefaultCancel, MainSettings.MsgCaption2, ask, this))
        return;
    Progress progress(this, resText("InitSystemCaption", QStringLiteral("系统进程：初始化系统")),
                      resText("InitSystemProcess1", QStringLiteral("正在初始化……")));
    const QString path = databasePath();
    dm_.Disconnect();
    QString error;
    const InitResult result = InitialiseDatabase(path, &error);
    const bool reopened = ReopenDatabase();
    if (result != InitResult::Done) {
        // Nothing was changed: the rows and the templates are all still there.
        progress.close();
        if (result == InitResult::NoEmptyDatabase)
            platform::ShowMessage(
                platform::MsgKind::Warning, MainSettings.MsgCaption1,
                resText("InitsystemError",
                        QStringLiteral("缺少系统所需文件，无法进行初始化；\\r\\n请与系统供应商联系！")),
                this);
        else
            platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return;
    }
    if (reopened) LoadBasePara();
    // The templates belong to the employees that went with the database; the next start makes the
    // folder again.
    DeleteDir(FindFileIgnoringCase(ExeDir(), QStringLiteral("Template")));
    progress.setText(resText("InitSystemProcess2", QStringLiteral("初始化系统完成！")));
    if (reopened) logAction(resText("WriteOPLog2", QStringLiteral("初始化系统")));
    PauseForProgress();
}

void TFrmmain::C2Click() {
    TFrmClearData dialog(dm_.db(), this);
    RunModal(dialog);
}

} // namespace rotaworks
