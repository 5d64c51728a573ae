// The context-menu commands on the selected terminal: network settings, terminal information,
// device number, messages, compare photos and the operation log.
#include "main/UnitMain.h"

#include "app/CommandRun.h"
#include "link/Link.h"
#include "records/OperationLog.h"
#include "records/UnitAttPic.h"
#include "records/UnitDownLoadLog.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/NetParams.h"
#include "terminal/TerminalSelect.h"
#include "terminals/TerminalList.h"
#include "terminals/UnitMessage.h"
#include "terminals/UnitNetinfo.h"
#include "terminals/UnitSetMachineNumber.h"
#include "terminals/UnitUnitInfo.h"

#include <QAction>
#include <QMenu>

namespace polldesk {

namespace {

// Each handler here takes the selected list row and, apart from the log viewer, hands
// SingleTerminalCommand a callback that talks to that terminal. Most callbacks first fetch the
// model into the shared MachineInfo, then test a feature number against it before doing the work.
// The callback's bool is the outcome of the command; where a dialog did the work, it is read back
// from the terminal's online column. Some dialogs run inside the callback, while those for network
// settings and device number open after it has returned.
constexpr int kFeatureNoNetwork = 4;
constexpr int kFeaturePhotos = 6;
constexpr int kFeatureMessages = 9;
constexpr int kFeatureOpLog = 13;
constexpr int kFeatureAltId = 14;

QAction* menuAction(QObject* owner, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Takes the model from the shared MachineInfo, so call it only after the model of this same
// terminal has been fetched. Otherwise the line in the log would pair this caption with another
// terminal's model.
void reportNoFeature(CoreHost& host, const QString& caption) {
    host.AppendInfo(MemoTimeStamp() + caption + MessageText("Msg99", "该机型无此功能") + MachineInfo.Model);
}

// The online state is kept as text in the list. Only exactly "1" counts as online here; an empty
// or other text gives false.
bool isOnline(const CoreHost& host, int item) {
    return host.TerminalSubItem(item, SubOnline) == QLatin1String("1");
}

} // namespace

// The object names matter as much as the captions: dxPopupMenu1Popup looks these actions up by
// name to disable them when no terminal is selected. An action renamed here but not in that list
// would stay enabled with nothing selected.
void TFrmMain::buildPopupTerminalTools() {
    QAction* number = menuAction(this, "S_MachineNumber", QStringLiteral("设置机器号"));
    QAction* lan = menuAction(this, "S_Setlan", QStringLiteral("设置网络参数"));
    QAction* info = menuAction(this, "S_UnitInfo", QStringLiteral("终端信息"));
    QAction* message = menuAction(this, "S_Message", QStringLiteral("消息管理"));
    QAction* photos = menuAction(this, "S_AttPic", QStringLiteral("比对图像管理"));
    QAction* download = menuAction(this, "S_DownLoadLog", QStringLiteral("下载日志"));
    QAction* list = menuAction(this, "S_ListLog", QStringLiteral("查看日志"));
    // S_OpenDoor and S_ClearMG must already be in the menu, as they fix the positions. Qt appends
    // the new actions at the end when the one to insert before is not there.
    dxPopupMenu1->insertActions(S_OpenDoor, {number, lan, info});
    dxPopupMenu1->insertActions(S_ClearMG, {message, photos});
    dxPopupMenu1->addSeparator();
    dxPopupMenu1->addActions({download, list});
    connect(number, &QAction::triggered, this, &TFrmMain::S_MachineNumberClick);
    connect(lan, &QAction::triggered, this, &TFrmMain::S_SetlanClick);
    connect(info, &QAction::triggered, this, &TFrmMain::S_UnitInfoClick);
    connect(message, &QAction::triggered, this, &TFrmMain::S_MessageClick);
    connect(photos, &QAction::triggered, this, &TFrmMain::S_AttPicClick);
    connect(download, &QAction::triggered, this, &TFrmMain::S_DownLoadLogClick);
    connect(list, &QAction::triggered, this, &TFrmMain::S_ListLogClick);
}

void TFrmMain::S_SetlanClick() {
    const int item = cxListView1->SelectedItem();
    bool read = false;
    SingleTerminalCommand(*this, item, [&](int, const QString& caption, int64_t deviceId) {
        if (!GetDeviceModelCached(*this, item, caption, deviceId)) return false;
        // This feature number marks models that lack the function, so the test is the reverse of
        // the one in the message, photo and log handlers. A model that has it gets the notice,
        // read stays false and the dialog is never opened.
        if (ModelSupports(MachineInfo.Model, kFeatureNoNetwork)) {
            reportNoFeature(*this, caption);
            return isOnline(*this, item);
        }
        // The result is kept in read as well as returned, because the code after the command needs
        // it to decide whether NetParamRecord was filled for this terminal and the dialog may
        // open.
        read = GetNetParams(*this, caption, NetParamRecord, deviceId);
        return read;
    });
    // The link is closed while the dialog is open; its OK opens it again for the write.
    if (!read) return;
    TFrmNetinfo dialog(this, item);
    dialog.Fill();
    dialog.exec();
}

// The dialog runs inside the callback, so the command is not finished until the user closes it.
// The online column is read after exec, not before, to pick up what the dialog wrote there.
void TFrmMain::S_UnitInfoClick() {
    const int item = cxListView1->SelectedItem();
    SingleTerminalCommand(*this, item, [&](int, const QString&, int64_t) {
        TFrmUnitInfo dialog(this, item);
        dialog.exec();
        // The dialog marks the terminal as its readings went.
        return isOnline(*this, item);
    });
}

void TFrmMain::S_MachineNumberClick() {
    const int item = cxListView1->SelectedItem();
    bool identified = false;
    // The id the dialog proposes: the terminal's own, else the one the list holds.
    QString idText;
    SingleTerminalCommand(*this, item, [&](int, const QString& caption, int64_t deviceId) {
        idText = QString::number(deviceId);
        // Asked of the terminal itself: the id commands depend on the model.
        if (!GetDeviceModel(*this, caption, deviceId)) return false;
        // Set once the model is known, and separate from ok: when reading the id then fails, the
        // user gets a message but the dialog still opens with the text in idText. Without a model
        // it does not open at all.
        identified = true;
        const bool ok = ModelSupports(MachineInfo.Model, kFeatureAltId)
                            ? GetDeviceIdAlt(*this, caption, idText, deviceId)
                            : GetDeviceId(*this, caption, idText, deviceId);
        if (!ok) InfoBox(MessageText("Msg139", "获取终端信息失败！"));
        return ok;
    });
    if (!identified) return;
    TFrmSetMachineNumber dialog(this, item, idText);
    dialog.exec();
}

void TFrmMain::S_MessageClick() {
    const int item = cxListView1->SelectedItem();
    SingleTerminalCommand(
        *this, item,
        [&](int, const QString& caption, int64_t deviceId) {
            if (!GetDeviceModelCached(*this, item, caption, deviceId)) return false;
            if (!ModelSupports(MachineInfo.Model, kFeatureMessages)) {
                // A missing function is no failure of the terminal, so the callback returns true
                // after the notice. False is returned above when the model could not be obtained.
                reportNoFeature(*this, caption);
                return true;
            }
            TFrmMessage dialog(this);
            dialog.exec();
            return isOnline(*this, item);
        },
        true);
}

void TFrmMain::S_AttPicClick() {
    const int item = cxListView1->SelectedItem();
    SingleTerminalCommand(
        *this, item,
        [&](int, const QString& caption, int64_t deviceId) {
            if (!GetDeviceModelCached(*this, item, caption, deviceId)) return false;
            if (!ModelSupports(MachineInfo.Model, kFeaturePhotos)) {
                reportNoFeature(*this, caption);
                return true;
            }
            TFrmAttPic dialog(this);
            dialog.exec();
            return isOnline(*this, item);
        },
        true);
}

// While the photo window exists, FrmAttPic is set and answers for its own rows; otherwise the base
// class does. SetAttPicProgress makes the same choice, so code that knows only CoreHost works in
// both cases.
bool TFrmMain::AttPicSelectedRow(int n, AttPicRowTexts& row) const {
    return FrmAttPic ? FrmAttPic->SelectedRow(n, row) : CoreHost::AttPicSelectedRow(n, row);
}

void TFrmMain::SetAttPicProgress(int position, int maximum) {
    if (FrmAttPic)
        FrmAttPic->SetProgress(position, maximum);
    else
        CoreHost::SetAttPicProgress(position, maximum);
}

void TFrmMain::S_DownLoadLogClick() {
    const int item = cxListView1->SelectedItem();
    SingleTerminalCommand(
        *this, item,
        [&](int, const QString& caption, int64_t deviceId) {
            if (!GetDeviceModelCached(*this, item, caption, deviceId)) return false;
            if (!ModelSupports(MachineInfo.Model, kFeatureOpLog)) {
                reportNoFeature(*this, caption);
                return true;
            }
            return DownloadOperationLog(*this, caption, deviceId);
        },
        true);
}

// Opens the viewer without going through SingleTerminalCommand, so it has to reject an empty
// selection and select the terminal itself. SelectTerminal must come before the dialog is built.
void TFrmMain::S_ListLogClick() {
    const int item = cxListView1->SelectedItem();
    if (item < 0) return;
    SelectTerminal(*this, item);
    TFrmDownLoadLog dialog(this);
    dialog.exec();
}

} // namespace polldesk
