// The bell dialog: up to thirty bells with their weekdays, sent and kept in MachineInfo.dat.
#include "terminals/UnitSetRing.h"

#include "app/CommandRun.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/MachineInfoFile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace polldesk {

namespace {

// Edits a list of bell times with their weekdays, then sends and stores it. Opening fills the list
// from the stored bells; adding, deleting and clicking rows work only on the widgets. The tree
// itself is the data: column 0 holds the time as five characters and column 1 the weekday mask as
// a decimal number, and `Values()` reads both back. Confirming runs the batch write first, then
// stores the list and closes; cancelling does neither.
constexpr int kMostBells = 30;

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in the time field from pressing one of the dialog's buttons, which QDialog would
    // otherwise allow.
    b->setAutoDefault(false);
    return b;
}

// The weekday bit of box CBn: CB1..CB6 are Monday..Saturday (bits 1-6), CB7 Sunday (bit 0).
int dayBit(int box) {
    // Only Sunday moves: box 7 becomes bit 0, while boxes 1 to 6 keep their own number as the bit.
    return box == 7 ? 0 : box;
}

} // namespace

TFrmSetRing::TFrmSetRing(TFrmMain* main)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName(QStringLiteral("FrmSetRing"));
    setWindowTitle(QStringLiteral("设置打铃时间(适用于KR700)"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("打铃时间"), QStringLiteral("星期")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows stay in the order they were loaded and added, and `Values()` passes them on in that
    // order.
    ListView1->setSortingEnabled(false);

    GroupBox1 = new QGroupBox(QStringLiteral("详细信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    T_Ringtime = new QLineEdit(GroupBox1);
    T_Ringtime->setObjectName(QStringLiteral("T_Ringtime"));
    // The first hour digit may stay blank; the colon is part of the text.
    T_Ringtime->setInputMask(QStringLiteral("09:99;_"));
    T_Ringtime->setText(QStringLiteral("00:00"));
    Label2 = new QLabel(QStringLiteral("打铃时间："), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(T_Ringtime);
    const QString dayNames[] = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                                QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                                QStringLiteral("星期日")};
    auto* group = new QGridLayout(GroupBox1);
    group->addWidget(Label2, 0, 0);
    group->addWidget(T_Ringtime, 0, 1);
    for (int i = 0; i < 7; ++i) {
        Days[static_cast<size_t>(i)] = new QCheckBox(dayNames[i], GroupBox1);
        Days[static_cast<size_t>(i)]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
        // Monday to Friday start checked, which gives mask 2 + 4 + 8 + 16 + 32 = 62.
        Days[static_cast<size_t>(i)]->setChecked(i < 5);
        group->addWidget(Days[static_cast<size_t>(i)], 1 + i, 0, 1, 2);
    }

    S_Add = button(this, "S_Add", QStringLiteral("增加(&A)"));
    S_Del = button(this, "S_Del", QStringLiteral("删除(&D)"));
    S_OK = button(this, "S_OK", QStringLiteral("确定(&O)"));
    S_Exit = button(this, "S_Exit", QStringLiteral("取消(&C)"));
    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox1);
    side->addWidget(S_Add);
    side->addWidget(S_Del);
    side->addStretch();
    side->addWidget(S_OK);
    side->addWidget(S_Exit);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(side);

    connect(S_Add, &QPushButton::clicked, this, &TFrmSetRing::S_AddClick);
    connect(S_Del, &QPushButton::clicked, this, &TFrmSetRing::S_DelClick);
    connect(S_OK, &QPushButton::clicked, this, &TFrmSetRing::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmSetRing::S_ExitClick);
    connect(ListView1, &QTreeWidget::itemClicked, this, &TFrmSetRing::ListView1Click);
}

void TFrmSetRing::FormShow() {
    ApplyFormLanguage(this);
    LoadBells();
}

// Clearing first lets a second opening start afresh instead of appending the stored bells again.
// Each new item belongs to the tree given as its parent, so the pointer need not be kept.
void TFrmSetRing::LoadBells() {
    const StoredBells stored = polldesk::LoadBells();
    ListView1->clear();
    for (const RingListItem& bell : stored.items)
        new QTreeWidgetItem(ListView1, {bell.caption, bell.mask});
    // Set here and left alone by adding and deleting, so it describes the bells as loaded, not the
    // rows now listed.
    LoadedBellEnd = stored.LoadedBellEnd;
}

void TFrmSetRing::SaveBells() {
    polldesk::SaveBells(Values().items);
}

TFrmSetRingValues TFrmSetRing::Values() const {
    TFrmSetRingValues values;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        values.items.append(RingListItem{item->text(0), item->text(1)});
    }
    values.FirstFreeSlot = LoadedBellEnd;
    return values;
}

// Seven boxes fill bits 0 to 6, so the mask runs from 0 to 127 and fits the byte. Saturday and
// Sunday alone give 64 + 1 = 65.
uint8_t TFrmSetRing::checkedMask() const {
    uint8_t mask = 0;
    for (int box = 1; box <= 7; ++box)
        if (Days[static_cast<size_t>(box - 1)]->isChecked()) mask |= static_cast<uint8_t>(1u << dayBit(box));
    return mask;
}

// Takes the time and the checked days as a new row, after checking form, range, the limit of
// thirty and duplicates. An incomplete or out-of-range time is dropped without a message, while
// the last two cases tell the user.
void TFrmSetRing::S_AddClick() {
    // A blank first hour digit stays a blank, so the text keeps its five characters.
    QString time = T_Ringtime->text();
    // The line edit leaves blanks out of its text: "8:30" comes back with four characters and
    // becomes " 8:30", so the fixed positions used below still hold.
    if (time.size() == 4) time.prepend(QLatin1Char(' '));
    // Position 1 must hold the second hour digit and positions 3 and 4 both minute digits; a
    // half-filled "12:3" with its blank ends here.
    if (time.size() != 5 || time.mid(1, 1).trimmed().isEmpty() || time.mid(3, 2).trimmed().size() != 2)
        return;
    // A time of day only: an hour above 23 or a minute above 59 is not taken.
    if (time.left(2).trimmed().toInt() > 23 || time.mid(3, 2).toInt() > 59) return;
    if (ListView1->topLevelItemCount() >= kMostBells) {
        main_->InfoBox(MessageText("Msg90", "最多只能设置30个打铃时间！"));
        return;
    }
    // Duplicates are judged by the time alone, so a time already listed is refused even with other
    // weekdays.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        if (ListView1->topLevelItem(i)->text(0) == time) {
            main_->InfoBox(MessageText("Msg91", "该打铃时间设置重复！"));
            return;
        }
    }
    new QTreeWidgetItem(ListView1, {time, QString::number(checkedMask())});
}

void TFrmSetRing::S_DelClick() {
    QTreeWidgetItem* item = ListView1->currentItem();
    // A tree can have a current item that is not selected; without this test, a row not
    // highlighted could be deleted.
    if (!item || !item->isSelected()) return;
    if (!main_->ConfirmBox(MessageText("Msg98", " 确定要删除选择的打铃时间吗?"))) return;
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    delete item;
}

// Copies the clicked row into the editing controls, the reverse of adding. Later edits there do
// not change the row; adding makes a new one. A mask of 62 checks Monday to Friday and clears the
// weekend.
void TFrmSetRing::ListView1Click() {
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (!item) return;
    T_Ringtime->setText(item->text(0));
    const int mask = item->text(1).toInt();
    for (int box = 1; box <= 7; ++box)
        Days[static_cast<size_t>(box - 1)]->setChecked(mask & (1 << dayBit(box)));
}

// The button is off while the batch runs, so a second click cannot start another. The batch has to
// come before `accept()`, as it is given this dialog to work from.
void TFrmSetRing::S_OKClick() {
    S_OK->setEnabled(false);
    main_->BatchSetBellTimes(*this);
    S_OK->setEnabled(true);
    // The file holds what was last applied, whatever the terminals did.
    SaveBells();
    accept();
}

void TFrmSetRing::S_ExitClick() {
    reject();
}

} // namespace polldesk
