// Terminal maintenance: adding, changing and deleting terminals.
#include "main/UnitMain.h"

#include "Database.h"
#include "MessageBox.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "app/SettingsFile.h"
#include "terminal/ModelCaps.h"
#include "terminal/TerminalSelect.h"
#include "terminals/TerminalList.h"
#include "terminals/UnitNew.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

namespace polldesk {

// Keeps the terminal list and the FingerClient table in step as terminals come and go. Adding and
// changing prepare a TFrmNew dialog, built with -1 for a new terminal or with the list item to
// change; AddTerminalItem and UpdateTerminalItem bring values into the list. Deleting works
// directly on the database and removes a list item after its commit. Values are addressed by the
// Sub constants, and the client number identifies a terminal throughout.
void TFrmMain::S_AddCClick() {
    TFrmNew dialog(this, -1);
    // The proposal: one more than the highest number in use (numbers that are not whole numbers
    // do not count), in the group of that terminal.
    QSqlQuery q(Database());
    qlonglong highest = 0;
    int group = 0;
    if (q.exec(QStringLiteral("SELECT ClientNumber, Floorid FROM FingerClient"))) {
        while (q.next()) {
            bool ok = false;
            const qlonglong n = q.value(0).toString().trimmed().toLongLong(&ok);
            // Numbers 3, 7 and "A12" give the proposal 8 and the group of terminal 7; of equal
            // numbers the later row gives the group. With an empty table or a failed query the
            // proposal is 1 in group 0.
            if (ok && n >= highest) {
                highest = n;
                group = q.value(1).toInt();
            }
        }
    }
    const QString proposal = QString::number(highest + 1);
    dialog.E_ID->setText(proposal);
    dialog.E_Name->setText(proposal);
    dialog.E_SID->setText(proposal);
    // The stored floor serves directly as the index in the group list, so a value outside the list
    // falls back to the first entry.
    dialog.E_Group->setCurrentIndex(group >= 0 && group < dialog.E_Group->count() ? group : 0);
    dialog.E_ZT->setCurrentIndex(0);
    dialog.exec();
}

void TFrmMain::S_ModifyCClick() {
    if (CheckedTerminalCount() != 1) {
        InfoBox(MessageText("Msg52", "请只选择一个考勤机！"));
        return;
    }
    int item = 0;
    // This loop has no bound of its own; it ends because exactly one terminal was found checked
    // above.
    while (!TerminalChecked(item))
        ++item;
    TFrmNew dialog(this, item);
    dialog.E_ID->setText(TerminalSubItem(item, SubClientNumber));
    // The number is the key under which the terminal's rows are found, so it is shown but cannot
    // be edited.
    dialog.E_ID->setEnabled(false);
    dialog.E_Name->setText(TerminalSubItem(item, SubName));
    dialog.E_SID->setText(TerminalSubItem(item, SubDeviceId));
    dialog.E_Group->setCurrentIndex(TerminalSubItem(item, SubFloor).toInt());
    dialog.E_ZT->setCurrentIndex(TerminalSubItem(item, SubRecStatus).toInt());
    // The link mode also decides what SubAddress means: an IP address for "1", a port number for
    // "2". Any other text leaves the radio buttons as the dialog set them.
    const QString link = TerminalSubItem(item, SubLinkMode);
    if (link == QLatin1String("0")) {
        dialog.RB1->setChecked(true);
    } else if (link == QLatin1String("1")) {
        dialog.RB2->setChecked(true);
        dialog.E_IP->setText(TerminalSubItem(item, SubAddress));
    } else if (link == QLatin1String("2")) {
        dialog.RB3->setChecked(true);
        // Ports count from 1 and the list from 0, so address "3" selects index 2.
        dialog.E_Com2->setCurrentIndex(TerminalSubItem(item, SubAddress).toInt() - 1);
    } else if (link == QLatin1String("3")) {
        dialog.RB4->setChecked(true);
    } else if (link == QLatin1String("4")) {
        dialog.RB5->setChecked(true);
    }
    dialog.exec();
}

void TFrmMain::AddTerminalItem(const QStringList& subItems) {
    // Number 5 with the name Gate is shown as "5[Gate]". UpdateTerminalItem builds its caption in
    // the same form.
    const int item = cxListView1->AddItem(subItems.value(SubClientNumber) + QLatin1Char('[') +
                                              subItems.value(SubName) + QLatin1Char(']'),
                                          subItems);
    cxListView1->SelectItem(item);
}

void TFrmMain::UpdateTerminalItem(int item, const QStringList& subItems) {
    if (item < 0 || item >= TerminalCount()) return;
    // The number comes from the list, not from subItems, and is not among the values copied below,
    // so an update cannot change it.
    cxListView1->SetCaption(item, TerminalSubItem(item, SubClientNumber) + QLatin1Char('[') +
                                      subItems.value(SubName) + QLatin1Char(']'));
    for (int sub : {SubName, SubDeviceId, SubLinkMode, SubAddress, SubBaudRate, SubRecStatus, SubFloor})
        SetTerminalSubItem(item, sub, subItems.value(sub));
}

void TFrmMain::S_DelCClick() {
    if (CheckedTerminalCount() == 0) {
        InfoBox(MessageText("Msg40", "尚未选择考勤机！"));
        return;
    }
    // The leading line break puts the first terminal on a line of its own below the question's
    // opening words.
    QString captions = QStringLiteral("\n");
    for (int i = 0; i < TerminalCount(); ++i)
        if (TerminalChecked(i)) captions += TerminalCaption(i) + QLatin1Char('\n');
    if (!ConfirmBox(
            FillText(MessageText("Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？"), {captions})))
        return;
    QSqlDatabase db = Database();
    // Counting down keeps the remaining indexes valid: removing item 3 moves the items after it,
    // which have been visited already.
    for (int i = TerminalCount() - 1; i >= 0; --i) {
        ProcessMessages();
        if (!TerminalChecked(i)) continue;
        // The terminal and its user assignments go together; its punches stay.
        const QString number = TerminalSubItem(i, SubClientNumber);
        // Each terminal has its own transaction. If one fails, its two deletions are undone and
        // the loop ends, while terminals deleted before it stay deleted.
        db.transaction();
        QSqlQuery q(db);
        bool ok = true;
        for (const char* sql : {"DELETE FROM FingerClient WHERE ClientNumber = :ClientNumber",
                                "DELETE FROM UserPower WHERE ClientNumber = :ClientNumber"}) {
            if (!(ok = q.prepare(QString::fromLatin1(sql)))) break;
            q.bindValue(QStringLiteral(":ClientNumber"), number);
            if (!(ok = q.exec())) break;
        }
        if (!ok || !db.commit()) {
            // The error is read before the rollback, which could replace it. A failed commit
            // leaves no error on the query, so the database is asked instead.
            const QString error = q.lastError().isValid() ? q.lastError().text() : tallydb::DbErrorText(db);
            db.rollback();
            ReportError(error);
            return;
        }
        // The item goes after the commit, so the list never drops a terminal whose deletion was
        // rolled back.
        cxListView1->RemoveItem(i);
    }
}

void TFrmMain::C_DeviceTypeChange() {
    ApplyDeviceType(*this);
    WriteSettingsKey(QStringLiteral("SYSTEM"), QStringLiteral("DeviceTypeName"), C_DeviceType->currentText());
}

} // namespace polldesk
