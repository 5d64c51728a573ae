// The terminal dialog: adds a terminal or changes one, checking its number and device id.
#include "terminals/UnitNew.h"

#include "Database.h"
#include "MessageBox.h"
#include "TypingLimit.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/ModelCaps.h"
#include "terminals/TerminalList.h"
#include "widgets/OkCancelRow.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// Goes into MachineType of each row that save() writes, for added and changed terminals alike.
constexpr int kMachineType = 2011;
// Milliseconds S_OKClick waits after adding a terminal with link mode 4. The full time is spent,
// as nothing in the loop ends it early.
constexpr int kServerRegistrationWaitMs = 3000;
const QString kSection = QStringLiteral("FrmNew");

// A null `buddy` is allowed and leaves the label without a partner field, as for the note Label6.
QLabel* namedLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

QLineEdit* digitsEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Only the digits 0 to 9 (and backspace) get through; a stored id of up to ten digits shows whole.
    platform::LimitTyping(e, 8, QStringLiteral("[0-9]*"));
    return e;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// Fills a list from the language text of `key`, one item per line; `designed`, joined the same
// way, is the fallback. Lines may end in CR LF or LF alone. Clearing drops the old choice, and
// filling an empty combo box makes its first item current, so call this before choosing an item.
void setItems(QComboBox* combo, const char* key, const QStringList& designed) {
    const QString text =
        GetLangText(kSection, QString::fromLatin1(key), designed.join(QStringLiteral("\r\n")));
    QStringList items = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    combo->clear();
    combo->addItems(items);
}
} // namespace

// Builds the form in its adding state, with E_ID enabled and whatever `item` is. To change a
// terminal, the opener must disable E_ID and fill the fields itself, because save() tells the two
// cases apart by E_ID and uses `item_` only to find the list entry to update.
TFrmNew::TFrmNew(TFrmMain* main, int item)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main), item_(item) {
    setObjectName(QStringLiteral("FrmNew"));
    setWindowTitle(QStringLiteral("终端管理"));

    GroupBox1 = new QGroupBox(QStringLiteral("终端信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    E_ID = digitsEdit(GroupBox1, "E_ID");
    E_SID = digitsEdit(GroupBox1, "E_SID");
    E_Name = new QLineEdit(GroupBox1);
    E_Name->setObjectName(QStringLiteral("E_Name"));
    platform::LimitTyping(E_Name, 50);
    E_Group = new QComboBox(GroupBox1);
    E_Group->setObjectName(QStringLiteral("E_Group"));
    E_ZT = new QComboBox(GroupBox1);
    E_ZT->setObjectName(QStringLiteral("E_ZT"));
    Label1 = namedLabel(GroupBox1, "Label1", QStringLiteral("编号"), E_ID);
    Label2 = namedLabel(GroupBox1, "Label2", QStringLiteral("机器号"), E_SID);
    Label3 = namedLabel(GroupBox1, "Label3", QStringLiteral("机器名称"), E_Name);
    Label4 = namedLabel(GroupBox1, "Label4", QStringLiteral("设备组"), E_Group);
    Label5 = namedLabel(GroupBox1, "Label5", QStringLiteral("考勤状态"), E_ZT);
    Label6 = namedLabel(GroupBox1, "Label6", QStringLiteral("(机器号必须和设备中的机器号相同)"), nullptr);
    QPalette red = Label6->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label6->setPalette(red);
    auto* info = new QGridLayout(GroupBox1);
    info->addWidget(Label1, 0, 0);
    info->addWidget(E_ID, 0, 1);
    info->addWidget(Label2, 1, 0);
    info->addWidget(E_SID, 1, 1);
    info->addWidget(Label6, 2, 1);
    info->addWidget(Label3, 3, 0);
    info->addWidget(E_Name, 3, 1);
    info->addWidget(Label4, 4, 0);
    info->addWidget(E_Group, 4, 1);
    info->addWidget(Label5, 5, 0);
    info->addWidget(E_ZT, 5, 1);

    GroupBox2 = new QGroupBox(QStringLiteral("通讯方式"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    RB4 = radio(GroupBox2, "RB4", QStringLiteral("USB(无驱)"));
    RB2 = radio(GroupBox2, "RB2", QStringLiteral("网络"));
    RB5 = radio(GroupBox2, "RB5", QStringLiteral("网络（客户端）"));
    RB1 = radio(GroupBox2, "RB1", QStringLiteral("USB(有驱)"));
    RB3 = radio(GroupBox2, "RB3", QStringLiteral("RS485"));
    // One button is checked from the start, so linkMode() has a definite answer even if the
    // operator never touches the group.
    RB4->setChecked(true);
    E_IP = new QLineEdit(GroupBox2);
    E_IP->setObjectName(QStringLiteral("E_IP"));
    E_Com2 = new QComboBox(GroupBox2);
    E_Com2->setObjectName(QStringLiteral("E_Com2"));
    // The entries must run from COM1 upwards without gaps: save() stores the list position plus
    // one as the port number.
    for (int com = 1; com <= 8; ++com)
        E_Com2->addItem(QStringLiteral("COM%1").arg(com));
    auto* link = new QGridLayout(GroupBox2);
    link->addWidget(RB4, 0, 0);
    link->addWidget(RB2, 1, 0);
    link->addWidget(E_IP, 1, 1);
    link->addWidget(RB5, 2, 0);
    link->addWidget(RB1, 3, 0);
    link->addWidget(RB3, 4, 0);
    link->addWidget(E_Com2, 4, 1);

    QHBoxLayout* buttons = OkCancelRow(this, S_OK, S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size, so it follows when translated texts need more or less
    // room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // `clicked` comes from the operator only. Checking RB2 from code does not run the lookup and
    // so leaves E_IP as it is.
    connect(RB2, &QRadioButton::clicked, this, &TFrmNew::RB2Click);
    connect(S_OK, &QPushButton::clicked, this, &TFrmNew::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
    FillLists();
}

// Both lists are stored by position, as Floorid and RecStatus, so a translation must keep the
// order and number of the items. Taking the second item of E_ZT stores 1 in any language.
void TFrmNew::FillLists() {
    setItems(E_Group, "E_Group.Items.Text",
             {QStringLiteral("第1组"), QStringLiteral("第2组"), QStringLiteral("第3组"),
              QStringLiteral("第4组"), QStringLiteral("第5组")});
    setItems(E_ZT, "E_ZT.Items.Text",
             {QStringLiteral("实际状态"), QStringLiteral("上班"), QStringLiteral("下班")});
}

// The language is applied at each show. The note's font is set after that, so that the form-wide
// pass cannot override it.
void TFrmNew::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QFont note = Label6->font();
    note.setFamily(LangFont.FontName);
    // Qt accepts only positive point sizes; without a size in the language settings the label
    // keeps its own.
    if (LangFont.FontSize > 0) note.setPointSize(LangFont.FontSize);
    Label6->setFont(note);
    QDialog::showEvent(event);
}

// Brings back the address stored for this terminal number when the network link is chosen. With no
// number, a failed query or no matching row, E_IP keeps its text.
void TFrmNew::RB2Click() {
    if (E_ID->text().isEmpty()) return;
    QSqlQuery q(main_->Database());
    if (!q.prepare(QStringLiteral("SELECT IPaddress FROM FingerClient WHERE ClientNumber = :ClientNumber")))
        return;
    q.bindValue(QStringLiteral(":ClientNumber"), E_ID->text());
    if (!q.exec() || !q.next()) return;
    const QString address = q.value(0).toString();
    // A second row makes the number ambiguous, so neither address is taken.
    if (q.next()) return;
    if (address.contains(QLatin1Char('.'))) E_IP->setText(address);
}

// The value stored in LinkMode. The numbers follow neither the button names nor their order on
// screen: RB4, the first one shown, gives 3, and RB5 is the remaining case, 4. Existing rows
// depend on them, and save() picks the link columns by them.
int TFrmNew::linkMode() const {
    if (RB1->isChecked()) return 0;
    if (RB2->isChecked()) return 1;
    if (RB3->isChecked()) return 2;
    if (RB4->isChecked()) return 3;
    return 4;
}

// Checks uniqueness, writes the row, reads it back and hands it to the main window's list. False
// keeps the dialog open, with nothing written; true lets S_OKClick go on and close it. S_OKClick
// has already made sure that number, id and name are not empty.
bool TFrmNew::save() {
    const QString number = E_ID->text();
    const QString deviceId = E_SID->text();
    // An enabled E_ID means a new terminal. The same test chooses the uniqueness query, the
    // statement and the list call, so its state must not change in between.
    const bool adding = E_ID->isEnabled();
    QSqlDatabase db = main_->Database();
    QSqlQuery q(db);
    // Adding: neither the number nor the id may be taken; changing: the id may not be another's.
    if (!q.prepare(adding ? QStringLiteral("SELECT count(*) FROM FingerClient WHERE Clientid = :Clientid "
                                           "OR ClientNumber = :ClientNumber")
                          : QStringLiteral("SELECT count(*) FROM FingerClient WHERE Clientid = :Clientid "
                                           "AND ClientNumber <> :ClientNumber"))) {
        platform::ErrorBox(InfoCaption, q.lastError().text(), this);
        return false;
    }
    // The id is compared and stored as a number, so "007" and "7" are the same device id.
    q.bindValue(QStringLiteral(":Clientid"), deviceId.toLongLong());
    q.bindValue(QStringLiteral(":ClientNumber"), number);
    if (!q.exec() || !q.next()) {
        platform::ErrorBox(InfoCaption, q.lastError().text(), this);
        return false;
    }
    if (q.value(0).toInt() > 0) {
        platform::InfoBox(InfoCaption, MessageText("Msg86", "机器编号或机器序号已经存在！"), this);
        (adding ? E_ID : E_SID)->setFocus();
        return false;
    }

    // Network mode writes the address and leaves Baudrate out; RS485 writes both; the other modes
    // write Baudrate only. A column left out keeps its value in an UPDATE, so a terminal moved
    // from network to USB still has its address for RB2Click to find later.
    const int mode = linkMode();
    // The link columns: the address for network and RS485 terminals, the fixed baud-rate text.
    QString address;
    QString baud;
    bool writeAddress = false;
    bool writeBaud = true;
    switch (mode) {
    case 1:
        address = E_IP->text();
        writeAddress = true;
        writeBaud = false;
        break;
    case 2:
        address = QString::number(E_Com2->currentIndex() + 1);
        writeAddress = true;
        baud = QStringLiteral("1");
        break;
    default:
        baud = QStringLiteral("5");
        break;
    }
    // Each entry must read "column = :placeholder" with single spaces. The UPDATE uses the entries
    // whole, and the INSERT cuts them apart at the spaces.
    QStringList sets = {
        QStringLiteral("Clientid = :Clientid"),       QStringLiteral("ClientName = :ClientName"),
        QStringLiteral("RecStatus = :RecStatus"),     QStringLiteral("Floorid = :Floorid"),
        QStringLiteral("MachineType = :MachineType"), QStringLiteral("LinkMode = :LinkMode")};
    if (writeAddress) sets << QStringLiteral("IPaddress = :IPaddress");
    if (writeBaud) sets << QStringLiteral("Baudrate = :Baudrate");
    QString write;
    if (adding) {
        QStringList columns{QStringLiteral("ClientNumber")};
        QStringList values{QStringLiteral(":ClientNumber")};
        // "LinkMode = :LinkMode" gives part 0, "LinkMode", for the columns and part 2,
        // ":LinkMode", for the values, so both statements always cover the same columns.
        for (const QString& set : sets) {
            columns << set.section(QLatin1Char(' '), 0, 0);
            values << set.section(QLatin1Char(' '), 2, 2);
        }
        write = QStringLiteral("INSERT INTO FingerClient (%1) VALUES (%2)")
                    .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    } else {
        write = QStringLiteral("UPDATE FingerClient SET %1 WHERE ClientNumber = :ClientNumber")
                    .arg(sets.join(QLatin1Char(',')));
    }
    QSqlQuery w(db);
    if (!w.prepare(write)) {
        platform::ErrorBox(InfoCaption, w.lastError().text(), this);
        return false;
    }
    w.bindValue(QStringLiteral(":ClientNumber"), number);
    w.bindValue(QStringLiteral(":Clientid"), deviceId.toLongLong());
    w.bindValue(QStringLiteral(":ClientName"), E_Name->text());
    // With nothing selected the index is -1, which is stored as 0, the first item.
    w.bindValue(QStringLiteral(":RecStatus"), E_ZT->currentIndex() < 0 ? 0 : E_ZT->currentIndex());
    w.bindValue(QStringLiteral(":Floorid"), E_Group->currentIndex() < 0 ? 0 : E_Group->currentIndex());
    w.bindValue(QStringLiteral(":MachineType"), kMachineType);
    w.bindValue(QStringLiteral(":LinkMode"), mode);
    // Bound under the same conditions that put the placeholders into the statement; a value
    // without its placeholder would not match the prepared text.
    if (writeAddress) w.bindValue(QStringLiteral(":IPaddress"), address);
    if (writeBaud) w.bindValue(QStringLiteral(":Baudrate"), baud);
    if (!w.exec()) {
        platform::ErrorBox(InfoCaption, w.lastError().text(), this);
        return false;
    }
    if (!adding && w.numRowsAffected() == 0) {
        // Another program deleted the terminal meanwhile; it is not made again.
        platform::InfoBox(InfoCaption, MessageText("TerminalGone", "该终端已不存在！"), this);
        // True although nothing was written: the dialog closes, and the list item is left
        // untouched.
        return true;
    }

    // The stored columns as the list shows them.
    QSqlQuery r(db);
    if (!r.prepare(QStringLiteral(
            "SELECT ClientNumber, ClientName, Clientid, LinkMode, IPaddress, Baudrate, RecStatus, "
            "Floorid FROM FingerClient WHERE ClientNumber = :ClientNumber"))) {
        platform::ErrorBox(InfoCaption, r.lastError().text(), this);
        // The row is already written, so a failed read-back is reported but still counts as saved.
        // Returning false would keep the dialog open, and a second OK on a new terminal would then
        // be refused as a duplicate of itself.
        return true;
    }
    r.bindValue(QStringLiteral(":ClientNumber"), number);
    if (!r.exec() || !r.next()) {
        platform::ErrorBox(InfoCaption, r.lastError().text(), this);
        return true;
    }
    // Starts with empty texts for all columns, so those not set below are blank rather than
    // missing.
    QStringList sub(SubItemCount, QString());
    sub[SubClientNumber] = r.value(0).toString();
    sub[SubName] = r.value(1).toString();
    sub[SubDeviceId] = QString::number(r.value(2).toLongLong());
    sub[SubLinkMode] = r.value(3).toString();
    sub[SubAddress] = r.value(4).toString();
    // A saved terminal is listed as 0 here even if it was something else before the change.
    sub[SubOnline] = QStringLiteral("0");
    sub[SubBaudRate] = tallydb::DbText(r.value(5));
    sub[SubRecStatus] = QString::number(r.value(6).toInt());
    sub[SubFloor] = QString::number(r.value(7).toInt());
    if (adding)
        main_->AddTerminalItem(sub);
    else
        main_->UpdateTerminalItem(item_, sub);
    return true;
}

// Saves, and for a new terminal also tries the link before closing. After a change the dialog
// closes straight away.
void TFrmNew::S_OKClick() {
    if (E_ID->text().isEmpty() || E_SID->text().isEmpty() || E_Name->text().isEmpty()) {
        platform::InfoBox(InfoCaption, MessageText("Msg85", "终端信息输入不完整！"), this);
        E_ID->setFocus();
        return;
    }
    const bool adding = E_ID->isEnabled();
    if (!save()) return;
    // The test below works on the list's selected item, so it is skipped when nothing is selected.
    if (adding && main_->TerminalList().SelectedItem() >= 0) {
        // The messages handled below could deliver another click on OK, which would save the same
        // terminal again.
        S_OK->setEnabled(false);
        if (linkMode() == 4) {
            // Time for the terminal to connect to the PC's server and register.
            QElapsedTimer waited;
            waited.start();
            // Messages are handled on each pass, so the window stays alive and events can still
            // arrive. The short sleep keeps the loop from using a whole processor core.
            while (waited.elapsed() < kServerRegistrationWaitMs) {
                ProcessMessages();
                QThread::msleep(10);
            }
        }
        ProcessMessages();
        // The device type is updated only after a successful test. A failed one does not undo the
        // save, and the dialog closes either way.
        if (main_->TestSelectedTerminal()) UpdateDeviceType(*main_);
    }
    accept();
}

} // namespace polldesk
