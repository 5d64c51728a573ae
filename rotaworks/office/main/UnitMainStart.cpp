// The start-up of Rotaworks' main window: settings, connection, schema check and login.
#include "Database.h"
#include "MessageBox.h"
#include "Schema.h"
#include "app/BasePara.h"
#include "app/Login.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "app/Rights.h"
#include "app/UnitAdminPwd.h"
#include "app/UnitLogin.h"
#include "database/CheckDBStructure.h"
#include "database/DataModule.h"
#include "main/UnitMain.h"
#include "widgets/Dialogs.h"
#include "widgets/OfficeBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace rotaworks {

namespace {

const QString kRes = QStringLiteral("Resource");

int langNumber(const QString& key, int def) {
    bool ok = false;
    const int v =
        GetLangText(QStringLiteral("LanguageOptions"), key, QString::number(def)).trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace

bool TFrmmain::FormCreate() {
    const QString settingsRefused = ReadSettings();
    settingsRead_ = true;
    // A file that is there but was not read leaves the program on its defaults: the user is told.
    const auto refused = [](const char* key, const char* def, const QString& why) {
        if (!why.isEmpty())
            platform::ShowMessage(
                platform::MsgKind::Warning, MainSettings.MsgCaption1,
                FillText(GetLangText(kRes, QString::fromLatin1(key), QString::fromUtf8(def)), {why}));
    };
    refused("SettingsFileRefused", "设置文件未读取，程序按默认设置运行：%s", settingsRefused);
    refused("LangFileRefused", "语言文件未读取，程序使用内置的文字：%s", LangFileRefused());
    EnsureTemplateDir();
    MainSettings.ApplicationTitle = GetLangText(QStringLiteral("System"), QStringLiteral("Application.Title"),
                                                QStringLiteral("指纹考勤管理系统"));
    FontSet.FontName =
        GetLangText(QStringLiteral("LanguageOptions"), QStringLiteral("FontName"), QStringLiteral("宋体"));
    FontSet.FontSize = langNumber(QStringLiteral("FontSize"), 9);
    FontSet.FontCharSet = langNumber(QStringLiteral("FontCharSet"), 1);
    dbLinked_ = ConnectDatabase();
    if (!dbLinked_) {
        // Not connected: only the connection dialog and the exit remain.
        UpdateEntryStates();
        return true;
    }
    return ContinueAfterConnect();
}

void TFrmmain::EnsureTemplateDir() {
    const QString path = ExeDir() + QStringLiteral("Template");
    if (QFileInfo::exists(path) || QDir().mkpath(path)) return;
    // Enrolment needs the folder; the program runs on without it.
    platform::ErrorBox(
        MainSettings.MsgCaption1,
        FillText(GetLangText(kRes, QStringLiteral("CreateDirError"), QStringLiteral("无法创建文件夹：%s")),
                 {path}),
        this);
}

bool TFrmmain::ConnectDatabase() {
    QString error;
    if (!dm_.Connect(MainSettings.DBConnection, &error)) {
        platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1, LinkDbErrorText(error),
                              this);
        return false;
    }
    QSqlDatabase db = dm_.db();
    if (!tallydb::EnsureSchema(db, &error)) {
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        dm_.Disconnect();
        return false;
    }
    // The program runs on an incompletely upgraded database, but the operator learns what is missing.
    if (const QStringList failed = CheckDBStructure(db); !failed.isEmpty())
        platform::ShowMessage(platform::MsgKind::Warning, MainSettings.MsgCaption1,
                              FillText(GetLangText(kRes, QStringLiteral("CheckDBError"),
                                                   QStringLiteral("数据库结构升级未完成：\n%s")),
                                       {failed.join(QStringLiteral("\n"))}),
                              this);
    if (tallydb::ParseServerConnection(MainSettings.DBConnection)) HideFileMaintenance();
    return true;
}

bool TFrmmain::ContinueAfterConnect() {
    QSqlDatabase db = dm_.db();
    QString error;
    auto failed = [this, &error] {
        platform::ErrorBox(MainSettings.MsgCaption1, error, this);
        return false;
    };
    const QString allDepts = AllDeptPower(db, &error);
    if (!error.isEmpty()) return failed();
    bool hasOperators = false;
    if (!HasOperators(db, &hasOperators, &error)) return failed();
    // The first administrator's password is a window of its own, centred on the screen: the main
    // window is not shown yet. The login belongs to the main window and centres itself.
    if (!hasOperators) {
        TFrmAdminPwd ask;
        if (RunModal(ask) != QDialog::Accepted) return false;
        if (!CreateFirstAdmin(db, ask.Password(), allDepts, &error)) return failed();
    }
    if (!RefreshAdmin(db, allDepts, &error)) return failed();

    const QStringList names = OperatorNames(db, &error);
    if (!error.isEmpty()) return failed();
    {
        TFrmLogin login(db, static_cast<uint16_t>(MainSettings.OpPwdKey), this);
        login.Prepare(MainSettings.LoginType, names);
        RunModal(login);
        if (!login.LoggedIn()) return false;
    }
    LoadBasePara();
    LoadOutProgMenu();
    if (QAction* l4 = Entry(QStringLiteral("L4"))) l4->setVisible(MainSettings.ViewMenuConnDev);
    return true;
}

bool TFrmmain::LoadBasePara() {
    ApplyRights();
    QSqlDatabase db = dm_.db();
    QString error;
    if (LoadBaseParaData(db, &error) && RefreshLoggedInAdmin(db, &error)) return true;
    platform::ErrorBox(MainSettings.MsgCaption1, error, this);
    return false;
}

} // namespace rotaworks
