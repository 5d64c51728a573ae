// The life of the main window: start-up, first showing, shutdown, the busy flag with its Stop
// button, the colour schemes and the commands of the application menu.
#include "main/UnitMain.h"

#include "AppPath.h"
#include "MessageBox.h"
#include "Schema.h"
#include "app/AdminPassword.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/SettingsFile.h"
#include "app/UnitDM.h"
#include "app/VoiceThread.h"
#include "link/PeerInfo.h"
#include "link/TerminalServer.h"
#include "settings/UnitBaseSet.h"
#include "settings/UnitDBLink.h"
#include "settings/UnitLogin.h"
#include "settings/UnitSetpwd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>
#include <QWindow>

namespace polldesk {

using namespace tallydb;

namespace {
const QString kResource = QStringLiteral("Resource");
const QString kMessage = QStringLiteral("Message");

// The message of a database that cannot be opened, with the driver's reason below it (a read-only
// file, a server that refuses the user) so that the user knows what to mend.
QString linkDbErrorText(const QString& reason) {
    const QString text = GetLangText(kResource, QStringLiteral("LinkDBError"),
                                     QStringLiteral("数据库连接失败，请重新配置数据库！"));
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}

// The colours of a scheme: the Stop button's panel and caption, and the window's own surfaces
// (ribbon, bars, panels) with their texts. Lists, grids and edits keep their white ground.
struct SchemeColours {
    QColor panel;
    QColor caption;
    QColor window;
    QColor button;
    QColor text;
    QColor disabledText;
};
SchemeColours schemeColours(const QString& style) {
    if (style == QLatin1String("Black"))
        return {QColor(51, 50, 52), QColor(255, 255, 255), QColor(68, 68, 70),
                QColor(88, 88, 92), QColor(255, 255, 255), QColor(170, 170, 175)};
    if (style == QLatin1String("Silver"))
        return {QColor(181, 186, 190), QColor(0, 0, 0), QColor(214, 218, 222),
                QColor(229, 231, 234), QColor(0, 0, 0), QColor(110, 114, 118)};
    return {QColor(194, 217, 251), QColor(21, 66, 139), QColor(214, 228, 247),
            QColor(230, 239, 251), QColor(21, 66, 139), QColor(100, 125, 165)};
}
} // namespace

bool TFrmMain::FormCreate() {
    // Dates and times are always formatted through platform/DateText, so there is no process-wide
    // format to set; AppPath is the executable's folder (platform/AppPath).
    CurrentPeer.reset();
    FillLanguages();
    LoadSettings();

    // Every way on, even the window that only offers the connection settings, passes the
    // administrator's password first.
    const auto loginPassed = [this] {
        if (!AdminPasswordSet()) return true;
        TFrmLogin login(this);
        login.exec();
        return login.Accepted();
    };
    QString error;
    if (!EnsureFolders(&error)) {
        ReportError(error);
        return loginPassed();
    }
    if (seams.InitCodeTables) seams.InitCodeTables();
    if (!loginPassed()) return false;

    if (!ConnectDatabase(&error)) {
        platform::InfoBox(InfoCaption, linkDbErrorText(error), this);
        return true;
    }
    SetBusyFlag(false);

    QSqlDatabase db = DM->Database();
    if (!EnsureSchema(db, &error)) {
        ReportError(error);
        return true;
    }
    UpgradeSchema(db);
    if (seams.LoadTerminalList && !seams.LoadTerminalList(&error)) {
        ReportError(error);
        return true;
    }
    if (!LoadStatusTable(db, &error)) {
        ReportError(error);
        return true;
    }
    if (seams.ScheduleAutoDownload && !seams.ScheduleAutoDownload(&error)) {
        ReportError(error);
        return true;
    }
    SetVoiceText(QString());
    if (Settings.EnableTTS) StartVoiceThread();
    if (seams.ActivateServer) seams.ActivateServer();
    return true;
}

void TFrmMain::FormShow() {
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    // Without a database the window only offers the connection command; one message was enough.
    if (!DM || !DM->IsOpen()) return;
    QString error;
    if (seams.FormShowSteps && !seams.FormShowSteps(&error)) {
        ReportError(error);
        return;
    }
    QSqlDatabase db = DM->Database();
    EnsureUserCtrlLog(db);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        const QScreen* s = screen();
        if (s) resize(FitFrameToScreen(size(), frameGeometry().size(), s->size()));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrmMain::LoadSettings() {
    const QScreen* s = screen();
    const WindowSettings w = LoadSettingsFile(s ? s->size() : QSize(1024, 768));
    SetColourScheme(w.Style);
    resize(w.FormWidth, w.FormHeight);
    move(0, 0);
    // Selecting the saved language applies it (exact, case-sensitive match).
    const int index = C_Language->findText(w.Language, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        C_Language->setCurrentIndex(index);
    } else {
        SetBuiltInLanguageState();
        setWindowTitle(windowTitle() + MainCaptionVersion);
        ApplicationTitle = windowTitle();
    }
    // A file that is there but was not read leaves the program on its defaults: the user is told.
    const auto refused = [](const char* key, const char* def, const QString& why) {
        if (!why.isEmpty())
            platform::ShowMessage(platform::MsgKind::Warning, InfoCaption,
                                  FillText(GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key),
                                                       QString::fromUtf8(def)),
                                           {why}));
    };
    refused("SettingsFileRefused", "设置文件未读取，程序按默认设置运行：%s", w.Refused);
    refused("LangFileRefused", "语言文件未读取，程序使用内置的文字：%s", LanguageFileRefused());
}

bool TFrmMain::EnsureFolders(QString* error) {
    const QDir app(platform::AppPath());
    for (const char* name : {"Template", "Log", "AttPic"}) {
        const QString folder = QString::fromLatin1(name);
        if (QFileInfo::exists(app.filePath(folder))) continue;
        if (!app.mkpath(folder)) {
            *error = QStringLiteral("Cannot create the folder ") + app.filePath(folder);
            return false;
        }
    }
    return true;
}

bool TFrmMain::ConnectDatabase(QString* error) {
    return DM && DM->Open(Settings.DBConnection, error);
}

void TFrmMain::ReportError(const QString& text) {
    platform::ErrorBox(InfoCaption, text, this);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    if (!platform::ConfirmBox(
            ConfirmCaption,
            GetLangText(kResource, QStringLiteral("ExitSystem"), QStringLiteral("确定要退出通讯软件吗？")),
            this)) {
        event->ignore();
        return;
    }
    // A run still walking the list ends at its next terminal.
    BusyFlag = 0;
    if (MonitorRunning() && seams.StopMonitor) seams.StopMonitor();
    if (!SaveCloseSettings(C_Language->currentText(), size(), style_)) ReportError(SaveSettingsErrorText());
    StopVoiceThread();
    if (seams.CloseServer) seams.CloseServer();
    event->accept();
}

void TFrmMain::SetBusyFlag(bool busy) {
    BusyFlag = busy ? 1 : 0;
    SP_Stop->setEnabled(busy);
}

void TFrmMain::SP_StopClick() {
    if (!BusyFlag) return;
    if (platform::ConfirmBox(
            ConfirmCaption,
            GetLangText(kMessage, QStringLiteral("Msg109"), QStringLiteral("确定要结束当前的操作吗？")),
            this))
        SetBusyFlag(false);
}

bool TFrmMain::VoiceThreadRunning() const {
    return voice_ && voice_->isRunning();
}

void TFrmMain::StartVoiceThread() {
    StopVoiceThread();
    voice_ = std::make_unique<TVoiceThread>();
    voice_->start();
}

void TFrmMain::StopVoiceThread() {
    if (!voice_) return;
    voice_->Stop();
    voice_.reset();
}

void TFrmMain::SetColourScheme(const QString& style) {
    style_ = style;
    (style == QLatin1String("Black")    ? S_Black
     : style == QLatin1String("Silver") ? S_Silver
                                        : S_blue)
        ->setChecked(true);
    const SchemeColours colours = schemeColours(style);
    QPalette window = QApplication::palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        window.setColor(group, QPalette::Window, colours.window);
        window.setColor(group, QPalette::Button, colours.button);
        const QColor text = group == QPalette::Disabled ? colours.disabledText : colours.text;
        window.setColor(group, QPalette::WindowText, text);
        window.setColor(group, QPalette::ButtonText, text);
    }
    setPalette(window);
    QPalette panel = Panel3->palette();
    panel.setColor(QPalette::Window, colours.panel);
    Panel3->setPalette(panel);
    QPalette caption = SP_Stop->palette();
    caption.setColor(QPalette::ButtonText, colours.caption);
    SP_Stop->setPalette(caption);
    SB_->update();
}

void TFrmMain::S_blueClick() {
    SetColourScheme(QStringLiteral("Blue"));
}
void TFrmMain::S_BlackClick() {
    SetColourScheme(QStringLiteral("Black"));
}
void TFrmMain::S_SilverClick() {
    SetColourScheme(QStringLiteral("Silver"));
}

void TFrmMain::S_ExitClick() {
    close();
}

void TFrmMain::S_OPClick() {
    TFrmSetPwd dialog(this);
    dialog.exec();
}

void TFrmMain::S_BaseSetClick() {
    TFrmBaseSet dialog(this);
    dialog.exec();
}

bool TFrmMain::RestartServer(int port, QString* error) {
    // Stopping closes every terminal's connection; each is marked offline as it closes. A port that
    // cannot be taken leaves the server stopped until another is saved or the program starts again.
    server_->Stop();
    return server_->Start(static_cast<quint16>(port), error);
}

void TFrmMain::S_DBClick() {
    TFrmDBLink dialog(Settings.DBConnection, this);
    if (dialog.exec() != QDialog::Accepted) return;
    ChangeDBConnection(dialog.ConnectionString());
}

void TFrmMain::ChangeDBConnection(const QString& connection) {
    if (connection == Settings.DBConnection) return;
    if (!WriteSettingsKey(QStringLiteral("SYSCONTROL"), QStringLiteral("DBConnection"), connection)) {
        ReportError(SaveSettingsErrorText());
        return;
    }
    Settings.DBConnection = connection;
    QString error;
    if (!ConnectDatabase(&error)) {
        platform::InfoBox(InfoCaption, linkDbErrorText(error), this);
        return;
    }
    platform::InfoBox(InfoCaption,
                      GetLangText(kResource, QStringLiteral("LinkDB"),
                                  QStringLiteral("数据库设置成功，需要重新登录软件！")),
                      this);
    EndProgram();
}

void TFrmMain::EndProgram() {
    // Ends the message loop without closing the window: no close question, nothing written. Without
    // a running loop there is nothing to end (and exit() would end every later loop at once).
    endRequested_ = true;
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

} // namespace polldesk
