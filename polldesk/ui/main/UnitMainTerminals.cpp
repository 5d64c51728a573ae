// The terminal list, the group tree and the list's context menu.
#include "main/UnitMain.h"

#include "Database.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "terminal/TerminalSelect.h"
#include "terminals/TerminalList.h"

#include <QAction>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

namespace polldesk {

namespace {
// Terminals are read from the FingerClient table into cxListView1, one row each with a fixed
// series of sub-item texts. The group tree chooses which query fills the list, and the tooltip,
// double click and context menu then work from the selected row and those texts alone, without
// going back to the database. The order in which loadRows writes the texts must therefore match
// the Sub constants used to read them.
QString resource(const char* key, const char* def) {
    return GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key), QString::fromUtf8(def));
}

// The context-menu entries that act on the selected terminal.
const char* const kSelectedItemCommands[] = {"S_Setlan",      "S_UnitInfo", "S_OpenDoor",
                                             "S_Message",     "S_ClearMG",  "S_AttPic",
                                             "S_DownLoadLog", "S_ListLog",  "S_MachineNumber"};
} // namespace

bool TFrmMain::LoadTerminalList(QString* error) {
    return loadRows(QStringLiteral("SELECT * FROM FingerClient ORDER BY Clientnumber"), error);
}

// Appends to the list without clearing it, so a caller that wants a fresh list clears it first. If
// the query fails, no row is added, the text goes to error when that is not null, and the result
// is false.
bool TFrmMain::loadRows(const QString& sql, QString* error) {
    QSqlQuery q(Database());
    if (!q.exec(sql)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString number = q.value(QStringLiteral("ClientNumber")).toString();
        const QString name = q.value(QStringLiteral("ClientName")).toString();
        const QString baud = tallydb::DbText(q.value(QStringLiteral("Baudrate")));
        QStringList sub;
        // The position of each text is its sub-item index, so a new column must not be inserted in
        // the middle without changing the Sub constants. An empty baud rate becomes "5", and a
        // null number becomes "0" through the conversion.
        sub << number << name << QString::number(q.value(QStringLiteral("Clientid")).toLongLong())
            << q.value(QStringLiteral("LinkMode")).toString()
            << q.value(QStringLiteral("IPaddress")).toString() << QStringLiteral("0")
            << (baud.isEmpty() ? QStringLiteral("5") : baud)
            << QString::number(q.value(QStringLiteral("RecStatus")).toInt())
            << QString::number(q.value(QStringLiteral("Floorid")).toInt()) << QString() << QString()
            << QString();
        // Number 3 with the name Gate gives the caption "3[Gate]".
        cxListView1->AddItem(number + QLatin1Char('[') + name + QLatin1Char(']'), sub);
    }
    return true;
}

int TFrmMain::CheckedTerminalCount() const {
    // The namespace prefix is needed: without it the name would resolve to this member, which
    // takes no argument, and the call would not compile.
    return polldesk::CheckedTerminalCount(*this);
}

void TFrmMain::S_AllClick() {
    for (int i = 0; i < cxListView1->ItemCount(); ++i)
        cxListView1->SetChecked(i, true);
}

void TFrmMain::S_OtherClick() {
    for (int i = 0; i < cxListView1->ItemCount(); ++i)
        cxListView1->SetChecked(i, !cxListView1->Checked(i));
}

void TFrmMain::cxTreeView2Click() {
    QTreeWidgetItem* node = cxTreeView2->currentItem();
    if (!node) return;
    // The absolute index: 0 the root, 1 to 5 its children.
    const QTreeWidgetItem* parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) + 1 : 0;
    // Cleared before the query runs, because loadRows only appends. After a failed query the list
    // is therefore empty and the error is reported.
    cxListView1->Clear();
    QString error;
    // The root shows every terminal. A child is matched by its position, not by its text: the
    // third child has index 3 and selects floorid=2. Reordering the children would change which
    // group each one shows.
    const bool loaded =
        index == 0
            ? LoadTerminalList(&error)
            : loadRows(QStringLiteral("SELECT * FROM FingerClient WHERE floorid=%1 ORDER BY Clientnumber")
                           .arg(index - 1),
                       &error);
    if (!loaded) ReportError(error);
}

QString TFrmMain::DetailText(int item) const {
    const auto sub = [&](int i) { return cxListView1->SubItemText(item, i); };
    const QString crlf = QStringLiteral("\n");
    QString text = resource("MachineID", "机器编号：") + sub(SubClientNumber) + crlf +
                   resource("MachineName", "机器名称：") + sub(SubName) + crlf +
                   resource("MachineSID", "机器序列号：") + sub(SubDeviceId);
    // The link mode decides both the wording and the meaning of the address column, which is shown
    // as an IP address for "1" and as a serial port for "2". An unknown mode adds no connection
    // line.
    const QString link = sub(SubLinkMode);
    if (link == QLatin1String("0")) {
        text += crlf + resource("MachineFlag10", "连接方式：串口");
    } else if (link == QLatin1String("1")) {
        text += crlf + resource("MachineFlag20", "连接方式：网络") + crlf +
                resource("MachineFlag21", "IP地址：") + sub(SubAddress);
    } else if (link == QLatin1String("2")) {
        text += crlf + resource("MachineFlag22", "连接方式：RS485") + crlf +
                resource("MachineFlag11", "串口号：") + sub(SubAddress);
    } else if (link == QLatin1String("3")) {
        text += crlf + resource("MachineFlag23", "连接方式：USB");
    } else if (link == QLatin1String("4")) {
        text += crlf + resource("MachineFlag24", "连接方式：网络（客户端）");
    }
    // Only "0" is shown as a faulty connection; any other text, an empty one included, is shown as
    // normal.
    text += crlf + (sub(SubOnline) == QLatin1String("0") ? resource("MachineLink1", "连接状态：异常")
                                                         : resource("MachineLink2", "连接状态：正常"));
    return text;
}

void TFrmMain::cxListView1Click() {
    const int item = cxListView1->SelectedItem();
    cxListView1->setToolTip(item < 0 ? QString() : DetailText(item));
}

void TFrmMain::cxListView1DblClick() {
    // Without a selection, or with device type 0 or 1, a double click does nothing.
    if (cxListView1->SelectedItem() < 0 || Settings.DeviceType == 0 || Settings.DeviceType == 1) return;
    // The handler itself: the pop-up menu may have left its action disabled, and a disabled action
    // does not trigger.
    S_OpenDoorClick();
}

// Has to run each time before the menu is shown, since the state depends on the selection at that
// moment. A name for which no action exists is skipped.
void TFrmMain::dxPopupMenu1Popup() {
    const bool selected = cxListView1->SelectedItem() >= 0;
    for (const char* name : kSelectedItemCommands)
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(selected);
}

} // namespace polldesk
