// The main menu of Rotaworks: its entries, shortcuts and the rights that govern them.
#include "MessageBox.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "app/Rights.h"
#include "database/DataModule.h"
#include "main/UnitMain.h"
#include "widgets/PictureButton.h"

#include <QEvent>
#include <QLabel>
#include <QMenuBar>

namespace rotaworks {

namespace {

// Builds the menu from static tables and decides which entries and picture buttons can be used.
// buildMenu makes one action for each row and files it by component name together with its right;
// SetEntryHandler later supplies what the action runs and has the enabled states worked out again.
// A menu action finds its handler by name when triggered, while picture buttons and their labels
// go through PictureClick, which tests connection, login and right itself. Exit needs none of
// these.
struct TopMenu {
    const char* name;
    const char* caption;
    bool hidden;
};

// The order here is the order on the menu bar. Hiding a menu here takes its entries off the bar
// with it, even those not marked hidden themselves.
const TopMenu topMenus[] = {
    {"mnuSystem", "系统(&S)", false},         {"mnuPersonnel", "人事管理(&R)", false},
    {"mnuAttendance", "考勤管理(&C)", false}, {"mnuException", "异常处理(&Y)", false},
    {"mnuDoor", "门禁管理(&D)", true},        {"mnuData", "数据维护(&W)", false},
    {"mnuDevice", "设备管理(&O)", false},     {"mnuHelp", "帮助(&H)", false},
};

} // namespace

// The second field must be the name of a row in topMenus, since buildMenu uses the menu it finds
// without a test. Within a menu, entries appear in table order.
const std::vector<MainEntry>& MainEntries() {
    static const std::vector<MainEntry> entries = {
        {"C1", "mnuSystem", "参数设定(&C)", "", 2, false, false},
        {"G1", "mnuSystem", "管理员设置(&O)", "", 1, false, false},
        {"B1", "mnuSystem", "管理员设置密码(&P)", "", 0, false, false},
        {"L2", "mnuSystem", "记录修改日志(&M)", "", 7, false, true},
        {"N11", "mnuSystem", "管理员操作日志(&Z)", "", 1, false, false},
        {"L1", "mnuSystem", "设置数据库连接(&L)", "", 0, false, true},
        {"X1", "mnuSystem", "退出系统", "Ctrl+X", 0, false, true},
        {"M1", "mnuPersonnel", "部门管理", "Ctrl+D", 3, false, false},
        {"G2", "mnuPersonnel", "员工维护", "Ctrl+G", 4, false, false},
        {"R1", "mnuAttendance", "节假日设定(&H)", "", 9, false, false},
        {"B2", "mnuAttendance", "班次设定", "Ctrl+B", 5, false, false},
        {"P1", "mnuAttendance", "员工排班", "Ctrl+P", 6, false, false},
        {"R2", "mnuAttendance", "出勤记录(&R)", "", 7, false, true},
        {"K1", "mnuAttendance", "考勤统计报表", "Ctrl+R", 8, false, false},
        {"Q1", "mnuException", "员工公出/请假", "Ctrl+L", 10, false, false},
        {"W1", "mnuException", "忘记签到/签退处理", "Ctrl+W", 11, false, true},
        {"T1", "mnuException", "集体签到/签退处理(&T)", "", 11, false, false},
        {"J1", "mnuException", "集体迟到/早退处理(&J)", "", 12, false, false},
        {"C4", "mnuDoor", "门禁控制设定(&C)", "", 0, false, false},
        {"L3", "mnuDoor", "查看出门记录(&L)", "", 0, false, false},
        {"M2", "mnuData", "导入人员名单", "Ctrl+Y", 13, false, false},
        {"I1", "mnuData", "导入考勤记录", "Ctrl+I", 14, false, false},
        {"O2", "mnuData", "导出考勤记录(&O)", "", 0, true, false},
        {"C2", "mnuData", "清除过期数据(&C)", "", 15, false, true},
        {"Y1", "mnuData", "压缩和修复数据库(&Y)", "", 0, false, true},
        {"B3", "mnuData", "备份数据库(&B)", "", 0, false, false},
        {"X2", "mnuData", "初始化系统(&X)", "", 16, false, true},
        {"S2", "mnuDevice", "外接程序管理(&S)", "", 0, true, false},
        {"L4", "mnuDevice", "连接考勤机(&L)", "", 0, false, false},
        {"H2", "mnuHelp", "帮助文档", "F1", 0, true, false},
        {"A1", "mnuHelp", "关于(&A)...", "", 0, false, false},
    };
    return entries;
}

// The fourth field names the MainEntries row whose handler the button shares. The right is written
// out a second time here, so a change to an entry's right has to be made in both tables. PNG_User
// must stay first: ArrangeButtons measures from the first button, and buildButtons hangs
// PopupMenu1 on it.
const std::vector<PictureEntry>& PictureEntries() {
    static const std::vector<PictureEntry> entries = {
        {"PNG_User", "S_User", "员工维护", "G2", 4},
        {"PNG_Class", "S_Class", "班次设定", "B2", 5},
        {"PNG_UClass", "S_UClass", "员工排班", "P1", 6},
        {"PNG_Record", "S_Record", "出勤记录", "R2", 7},
        {"PNG_Report", "S_Report", "统计报表", "K1", 8},
        {"PNG_NoIn", "S_NoIn", "忘记考勤", "W1", 11},
        {"PNG_Free", "S_Free", "员工请假", "Q1", 10},
        {"PNG_ClearData", "S_ClearData", "清除数据", "C2", 15},
        {"PNG_ShrinkData", "S_ShrinkData", "压缩数据库", "Y1", 0},
        {"PNG_Close", "S_Close", "退出系统", "X1", 0},
    };
    return entries;
}

void TFrmmain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    for (const TopMenu& t : topMenus) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(t.caption));
        menu->setObjectName(QString::fromLatin1(t.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(t.name));
        menu->menuAction()->setVisible(!t.hidden);
        menus.insert(menu->objectName(), menu);
    }
    for (const MainEntry& e : MainEntries()) {
        QMenu* menu = menus.value(QString::fromLatin1(e.menu));
        if (e.separatorBefore) menu->addSeparator();
        QAction* a = menu->addAction(QString::fromUtf8(e.caption));
        const QString name = QString::fromLatin1(e.name);
        a->setObjectName(name);
        if (*e.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        a->setVisible(!e.hidden);
        // Entries start disabled and wait for UpdateEntryStates to find a handler for them.
        a->setEnabled(false);
        // The lookup happens at each trigger, so a handler set or replaced after the menu was
        // built takes effect without a new connection.
        connect(a, &QAction::triggered, this, [this, name] {
            if (const auto h = handlers_.value(name)) h();
        });
        entries_.insert(name, a);
        rights_.insert(name, e.right);
    }
}

void TFrmmain::HideFileMaintenance() {
    const QStringList fileEntries = {QStringLiteral("Y1"), QStringLiteral("B3"), QStringLiteral("X2")};
    // Clearing visibility is enough to keep them away, because UpdateEntryStates changes the
    // enabled state and leaves visibility alone.
    for (const QString& name : fileEntries)
        if (QAction* a = Entry(name)) a->setVisible(false);
    // Buttons are matched through the entry they run, which in the present table finds
    // PNG_ShrinkData by way of Y1.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (fileEntries.contains(QString::fromLatin1(buttons_[i].second->entry))) {
            buttons_[i].first->hide();
            buttonLabels_[i]->hide();
        }
}

// Gives null for an unknown name, so callers have to test the result.
QAction* TFrmmain::Entry(const QString& name) const {
    return entries_.value(name);
}

// A second call for the same name replaces the earlier handler; an empty function leaves the entry
// disabled.
void TFrmmain::SetEntryHandler(const QString& entry, std::function<void()> handler) {
    handlers_.insert(entry, std::move(handler));
    UpdateEntryStates();
}

void TFrmmain::ApplyRights() {
    UpdateEntryStates();
}

void TFrmmain::UpdateEntryStates() {
    const bool loggedIn = dbLinked_ && CZY.LoggedIn;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const QString& name = it.key();
        const bool provided = static_cast<bool>(handlers_.value(name));
        bool enabled = provided;
        // X1 and L1 need just a handler, so the operator can set up a connection or leave the
        // program before any login.
        if (name != QLatin1String("X1") && name != QLatin1String("L1")) {
            const int right = rights_.value(name);
            enabled = enabled && loggedIn && (right == 0 || RightGranted(CZY.Authority, right));
        }
        it.value()->setEnabled(enabled);
    }
    // Rights are not looked at for buttons. Without right 5, for instance, the menu entry B2 is
    // grey while PNG_Class stays enabled, and a click on it brings the message in PictureClick.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const PictureEntry* e = buttons_[i].second;
        const QString entry = QString::fromLatin1(e->entry);
        const bool enabled =
            static_cast<bool>(handlers_.value(entry)) && (entry == QLatin1String("X1") || loggedIn);
        buttons_[i].first->setEnabled(enabled);
        buttonLabels_[i]->setEnabled(enabled);
    }
}

void TFrmmain::PictureClick(const PictureEntry& entry) {
    const QString name = QString::fromLatin1(entry.entry);
    // This is a copy, so the function stays alive while it runs even if SetEntryHandler replaces
    // the stored one meanwhile.
    const auto handler = handlers_.value(name);
    // No handler, or no login for anything but the exit, ends the click silently; the message
    // below is kept for a missing right.
    if (!handler || (name != QLatin1String("X1") && !(dbLinked_ && CZY.LoggedIn))) return;
    // The right is tested at every click, whatever the menu shows.
    if (entry.right != 0 && !RightGranted(CZY.Authority, entry.right)) {
        platform::InfoBox(MainSettings.MsgCaption1,
                          GetLangText(QStringLiteral("Resource"), QStringLiteral("NoRight"),
                                      QStringLiteral("您没有该功能的使用权限，请与管理员联系！")),
                          this);
        return;
    }
    handler();
}

bool TFrmmain::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the label does, even when the label is disabled, so the
    // enabled state has to be tested here. The label's index leads to the entry of its button.
    if (event->type() == QEvent::MouseButtonRelease)
        for (size_t i = 0; i < buttonLabels_.size(); ++i)
            if (buttonLabels_[i] == watched && buttonLabels_[i]->isEnabled()) {
                PictureClick(*buttons_[i].second);
                return true;
            }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace rotaworks
