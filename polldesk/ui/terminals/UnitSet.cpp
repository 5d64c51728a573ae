// The terminal parameter dialog: reads the first checked terminal and sends to every checked one.
#include "terminals/UnitSet.h"

#include "TypingLimit.h"
#include "app/CommandRun.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "link/Command.h"
#include "link/Link.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/ExtParams.h"
#include "terminal/Identity.h"
#include "terminal/MachineInfo.h"
#include "terminal/MachineInfoFile.h"
#include "terminal/TerminalSelect.h"
#include "users/PasswordField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

namespace {

const QString kSection = QStringLiteral("FrmSet");

// Read-only boxes are built here too; `digits` limits what can be typed, not what setText() puts
// in.
QLineEdit* lineEdit(QWidget* parent, const char* name, int length, bool digits) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Only the digits 0-9 (and deleting) reach a number box.
    platform::LimitTyping(e, length, digits ? QStringLiteral("[0-9]*") : QString());
    return e;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int index) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// Buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the number
// boxes would then press one of them.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The items of a list from the language file; the default is the current items, one per line.
void translateItems(QComboBox* combo, const char* key) {
    // The current items serve as the fallback, so a missing language text leaves the list as it
    // was. It also means that a second call with another key falls back to the result of the
    // first, as for E_Ring with device type 6.
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    const QString text = GetLangText(kSection, QLatin1String(key), current.join(QLatin1Char('\n')));
    QStringList items = text.split(QLatin1Char('\n'));
    for (QString& item : items)
        item.remove(QLatin1Char('\r'));
    // A text ending in a line break would otherwise add blank entries at the end of the list.
    while (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    // The choice is kept by position, not by text. Index 1 of two items stays 1; if the new list
    // has only one item, nothing is selected.
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

QString number(int value) {
    return QString::number(value);
}

} // namespace

// Builds all the rows once, for any device type, and links each control with its caption. FormShow
// then adapts the form to the device type and fills it, so the constructor itself talks to no
// terminal.
TFrmSet::TFrmSet(TFrmMain* main) : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main) {
    setObjectName(QStringLiteral("FrmSet"));
    setWindowTitle(QStringLiteral("终端参数设置"));

    const QStringList disableEnable{QStringLiteral("禁用"), QStringLiteral("启用")};
    E_pass = lineEdit(this, "E_pass", 6, true);
    E_Sleep = lineEdit(this, "E_Sleep", 3, true);
    E_vol = lineEdit(this, "E_vol", 1, true);
    E_DTFormat =
        list(this, "E_DTFormat",
             {QStringLiteral("yy-mm-dd"), QStringLiteral("mm/dd/yy"), QStringLiteral("dd/mm/yy")}, 0);
    E_TTFormat = list(this, "E_TTFormat", {QStringLiteral("24 小时制"), QStringLiteral("12 小时制")}, 0);
    E_ver = list(this, "E_ver", {QStringLiteral("普通"), QStringLiteral("良好"), QStringLiteral("精确")}, 1);
    E_Record = lineEdit(this, "E_Record", 4, true);
    E_Space = lineEdit(this, "E_Space", 3, true);
    E_Workcode = list(this, "E_Workcode", disableEnable, 0);
    E_RealTime = list(this, "E_RealTime", disableEnable, 0);
    E_Ring = list(this, "E_Ring", disableEnable, 0);
    E_Update = list(this, "E_Update", disableEnable, 1);
    E_Wiegand = list(
        this, "E_Wiegand",
        {QStringLiteral("韦根26"), QStringLiteral("奎尔特 韦根"), QStringLiteral("固定韦根区号 韦根")}, 0);
    E_wghead = lineEdit(this, "E_wghead", 3, true);
    E_Locktime = lineEdit(this, "E_Locktime", 3, true);
    EdtMagnetic = lineEdit(this, "EdtMagnetic", 3, true);
    L_bdfs2 = lineEdit(this, "L_bdfs2", 3, false);
    // The box shows the mode as a number but is not typed into. The event filter turns a press on
    // it into opening or closing the mode editor.
    L_bdfs2->setReadOnly(true);
    L_bdfs2->installEventFilter(this);
    Edit1 = lineEdit(this, "Edit1", 10, false);
    Edit2 = lineEdit(this, "Edit2", 10, false);

    // The order here is the order on screen. A control needs an entry here for setOff and setShown
    // to reach its caption as well.
    const std::pair<QWidget*, QLabel*> rows[] = {
        {E_pass, label(this, "Label1", QStringLiteral("管理密码(0-999999)："), E_pass)},
        {E_Sleep, label(this, "Label2", QStringLiteral("休眠时间(0-250 分钟)："), E_Sleep)},
        {E_vol, label(this, "Label3", QStringLiteral("音量(0-5)："), E_vol)},
        {E_DTFormat, label(this, "Label5", QStringLiteral("日期显示格式："), E_DTFormat)},
        {E_TTFormat, label(this, "Label15", QStringLiteral("时间显示格式："), E_TTFormat)},
        {E_ver, label(this, "Label6", QStringLiteral("比对精度："), E_ver)},
        {E_Record, label(this, "Label7", QStringLiteral("记录报警阈值(0-5000)："), E_Record)},
        {E_Space, label(this, "Label8", QStringLiteral("重复考勤的时间间隔(0-250 分钟)："), E_Space)},
        {E_Workcode, label(this, "Label9", QStringLiteral("工种码提示(适用于KR700)："), E_Workcode)},
        {E_RealTime, label(this, "Label10", QStringLiteral("实时监控："), E_RealTime)},
        {E_Ring, label(this, "Label11", QStringLiteral("打铃功能(适用于KR700)："), E_Ring)},
        {E_Update, label(this, "Label16", QStringLiteral("智能更新指纹模板："), E_Update)},
        {E_Wiegand, label(this, "Label12", QStringLiteral("韦根模式："), E_Wiegand)},
        {E_wghead, label(this, "Label13", QStringLiteral("固定韦根区号(0-254)："), E_wghead)},
        {E_Locktime, label(this, "Label14", QStringLiteral("锁控延时(0-15 秒)："), E_Locktime)},
        {EdtMagnetic, label(this, "Label17", QStringLiteral("门磁报警时延(0-250)："), EdtMagnetic)},
        {L_bdfs2, label(this, "Label18", QStringLiteral("机器默认的比对方式："), L_bdfs2)},
        {Edit1, label(this, "Label19", QStringLiteral("添加卡号："), Edit1)},
        {Edit2, label(this, "Label20", QStringLiteral("删除卡号："), Edit2)},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& [control, caption] : rows) {
        labels_.append({control, caption});
        grid->addWidget(caption, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    // Kept under its own name because device type 6 gives this caption another text.
    Label11 = labelOf(E_Ring);
    // Hidden until ArrangeForDeviceType shows those the type uses. Hidden controls are still
    // filled and still read by Values(). This must come after `labels_` is filled, or the captions
    // would stay visible.
    for (QWidget* hidden : {static_cast<QWidget*>(E_pass), static_cast<QWidget*>(E_Workcode),
                            static_cast<QWidget*>(E_RealTime), static_cast<QWidget*>(L_bdfs2)})
        setShown(hidden, false);
    setOff(Edit1);
    setOff(Edit2);

    // The mode editor.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    auto* modeLayout = new QVBoxLayout(Panel3);
    const char* const boxNames[] = {"CB1", "CB2", "CB3", "CB4", "CB5", "CB6", "CB7", "CB8", "CB9", "CB10"};
    const QString boxTexts[] = {QStringLiteral("机器默认"),       QStringLiteral("指纹"),
                                QStringLiteral("指纹+密码"),      QStringLiteral("指纹+密码+卡"),
                                QStringLiteral("编号+密码"),      QStringLiteral("编号+指纹"),
                                QStringLiteral("编号+密码+指纹"), QStringLiteral("卡"),
                                QStringLiteral("卡+密码"),        QStringLiteral("卡+指纹")};
    // The position in ModeBoxes is the number in the box's name minus one: CB2 is ModeBoxes[1].
    // ShowModeMask, ReadModeMask and CBClick count boxes from 1 and rely on this order.
    for (int i = 0; i < 10; ++i) {
        auto* box = new QCheckBox(boxTexts[i], Panel3);
        box->setObjectName(QString::fromLatin1(boxNames[i]));
        modeLayout->addWidget(box);
        ModeBoxes.append(box);
        // `clicked` is sent for the operator's clicks and not for setChecked(), so ShowModeMask
        // can set boxes without starting the exclusion rules.
        if (i > 0) connect(box, &QCheckBox::clicked, this, [this, box] { CBClick(box); });
    }
    // CB1 stands for the terminal's own default. It cannot be clicked, yet it stays in the list so
    // that ShowModeMask can mark that state and ReadModeMask can return it unchanged.
    ModeBoxes[0]->setVisible(false);
    // Starting marks only; L_bdfs2Click sets all the boxes anew before it shows the panel.
    for (int i : {1, 5, 7})
        ModeBoxes[i]->setChecked(true);
    B_OK = button(Panel3, "B_OK", QStringLiteral("确定"));
    B_Cancel = button(Panel3, "B_Cancel", QStringLiteral("取消"));
    auto* modeButtons = new QHBoxLayout;
    modeButtons->addWidget(B_OK);
    modeButtons->addWidget(B_Cancel);
    modeLayout->addLayout(modeButtons);
    Panel3->setVisible(false);

    S_OK = button(this, "S_OK", QStringLiteral("确定(&O)"));
    S_Exit = button(this, "S_Exit", QStringLiteral("取消(&C)"));
    S_default = button(this, "S_default", QStringLiteral("显示默认设置"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(S_default);
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);

    auto* columns = new QHBoxLayout;
    columns->addLayout(grid);
    columns->addWidget(Panel3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(S_OK, &QPushButton::clicked, this, &TFrmSet::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmSet::S_ExitClick);
    connect(S_default, &QPushButton::clicked, this, &TFrmSet::S_defaultClick);
    connect(B_OK, &QPushButton::clicked, this, &TFrmSet::B_OKClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TFrmSet::B_CancelClick);
    // The operator's choice only, as a list set by the program leaves the area code as it is.
    connect(E_Wiegand, &QComboBox::activated, this, &TFrmSet::E_WiegandChange);
}

// Null for a control without a row. E_wghead, Edit1 and Edit2 are looked up elsewhere without a
// null check, so they must keep their rows.
QLabel* TFrmSet::labelOf(QWidget* control) const {
    for (const auto& [c, l] : labels_)
        if (c == control) return l;
    return nullptr;
}

// Greys out the control with its caption. There is no opposite helper: code that switches a row on
// again sets both widgets itself.
void TFrmSet::setOff(QWidget* control) {
    control->setEnabled(false);
    if (QLabel* l = labelOf(control)) l->setEnabled(false);
}

// Changes visibility only. A row switched off earlier is still off when it is shown.
void TFrmSet::setShown(QWidget* control, bool shown) {
    control->setVisible(shown);
    if (QLabel* l = labelOf(control)) l->setVisible(shown);
}

// The order matters. The lists are translated first, as type 6 replaces the E_Ring texts
// afterwards. The arrangement comes before the read, because types 8 and 9 enable E_wghead, and
// filling must be able to switch it off again when the Wiegand mode does not use it.
void TFrmSet::FormShow() {
    ApplyFormLanguage(this);
    translateItems(E_DTFormat, "E_DTFormat.Items.Text");
    translateItems(E_TTFormat, "E_TTFormat.Items.Text");
    translateItems(E_ver, "E_Ver.Items.Text");
    translateItems(E_Workcode, "E_Workcode.Items.Text");
    translateItems(E_RealTime, "E_RealTime.Items.Text");
    translateItems(E_Ring, "E_Ring.Items.Text");
    translateItems(E_Update, "E_Update.Items.Text");
    translateItems(E_Wiegand, "E_Wiegand.Items.Text");
    ArrangeForDeviceType();
    ReadFromTerminal();
}

// Adjusts the constructor's starting state to Settings.DeviceType. Most cases only take rows away
// and do not restore what another type removed, so it expects a newly built dialog. A type not
// listed keeps the starting state.
void TFrmSet::ArrangeForDeviceType() {
    const int type = Settings.DeviceType;
    switch (type) {
    case 0:
        for (QWidget* c :
             std::initializer_list<QWidget*>{E_Ring, E_Wiegand, E_wghead, E_Locktime, EdtMagnetic})
            setOff(c);
        break;
    case 1:
        for (QWidget* c : std::initializer_list<QWidget*>{E_Ring, E_Wiegand, E_wghead, E_Locktime})
            setOff(c);
        break;
    case 2:
        setOff(E_Wiegand);
        setOff(E_wghead);
        break;
    case 3:
        // The model of the terminal linked last: the dialog has not linked yet.
        if (MachineInfo.Model.contains(QLatin1String("WG"))) setOff(E_vol);
        break;
    case 4:
        setOff(E_Update);
        break;
    case 5:
        setShown(L_bdfs2, true);
        setShown(E_pass, true);
        setShown(EdtMagnetic, false);
        break;
    case 6: {
        Label11->setText(
            GetLangText(kSection, QStringLiteral("Label11.Caption2"), QStringLiteral("继电器设置")));
        // Runs after FormShow's general translation of E_Ring and replaces its result; without a
        // second text the first one stays.
        translateItems(E_Ring, "E_Ring.Items.Text2");
        setOff(E_Update);
        setShown(L_bdfs2, true);
        setShown(E_pass, true);
        setShown(EdtMagnetic, false);
        break;
    }
    case 7:
        setOff(E_Ring);
        setOff(E_Update);
        break;
    case 8:
    case 9:
        for (QWidget* c :
             std::initializer_list<QWidget*>{E_vol, E_TTFormat, E_ver, E_Record, E_Space, E_Update,
                                             E_RealTime, E_DTFormat, E_Workcode, E_Ring})
            setOff(c);
        // Switched on for the start; filling switches it off again unless Wiegand item 2 is set.
        E_wghead->setEnabled(true);
        labelOf(E_wghead)->setEnabled(true);
        for (QWidget* c :
             std::initializer_list<QWidget*>{E_pass, E_wghead, E_Wiegand, E_Locktime, EdtMagnetic})
            setShown(c, true);
        // Type 9 shares the layout above, then loses the sleep time and password and gains the two
        // card boxes, which the constructor had switched off.
        if (type == 9) {
            setOff(E_Sleep);
            setOff(E_pass);
            for (QWidget* c : std::initializer_list<QWidget*>{Edit1, Edit2}) {
                c->setEnabled(true);
                labelOf(c)->setEnabled(true);
            }
        }
        break;
    case 10:
        setShown(L_bdfs2, true);
        setShown(E_pass, true);
        setShown(EdtMagnetic, false);
        setShown(E_Wiegand, false);
        setShown(E_wghead, false);
        break;
    case 11:
        setShown(E_pass, true);
        setShown(EdtMagnetic, false);
        setShown(E_Update, false);
        setShown(E_ver, false);
        break;
    default:
        break;
    }
}

// Fills the boxes from the first checked terminal. With none checked, or when the link or one of
// the reads fails, they are filled from the stored parameters instead, so the dialog is never left
// without values.
void TFrmSet::ReadFromTerminal() {
    // The link is held like a command's: no timer pass may open another one meanwhile.
    const BusyGuard busy;
    int item = 0;
    // Handling messages can change the list, so the count is tested again before the item is
    // looked at, and it is read anew for each pass.
    for (; item < main_->TerminalCount(); ++item) {
        ProcessMessages();
        if (item < main_->TerminalCount() && main_->TerminalChecked(item)) break;
    }
    if (item >= main_->TerminalCount()) {
        fillFromFile();
        return;
    }
    const QString caption = main_->TerminalCaption(item);
    SelectTerminal(*main_, item);
    // Taken after SelectTerminal, so that they belong to the selected terminal; the later reads
    // are given this id.
    const int64_t deviceId = MachineInfo.DeviceId;
    const int type = Settings.DeviceType;
    bool read = false;
    if (OpenDevice(*main_)) {
        BasicParamBlock basic{};
        AdvancedParamBlock advanced{};
        QString password;
        QString card1;
        QString card2;
        // The reads stop at the first failure. The model comes first because the password and card
        // steps below decide by it.
        read = GetDeviceModelCached(*main_, item, caption, deviceId) &&
               GetDeviceParams(*main_, caption, basic, deviceId) &&
               GetAdvancedParams(*main_, caption, advanced, deviceId);
        // The usual source of the password is the field starting at byte 10 of the basic block.
        // For type 8 with a K70 model, the separate read below replaces it.
        password = DecodePasswordField(basic.data() + 10);
        if (read && type == 8 && MachineInfo.Model.contains(QLatin1String("K70")))
            read = polldesk::GetExtPassword(*main_, caption, password, deviceId);
        if (read && type == 9 && MachineInfo.Model.contains(QLatin1String("K7P")))
            read = polldesk::GetManagementCards(*main_, caption, card1, card2, deviceId);
        // Closed before the result is looked at, so that success and failure both release the
        // link.
        CloseDevice(*main_);
        if (read) {
            fillFromBlocks(basic, advanced);
            // fillFromBlocks leaves the password and cards alone, since they may come from
            // separate reads.
            E_pass->setText(password);
            if (type == 9 && MachineInfo.Model.contains(QLatin1String("K7P"))) {
                Edit1->setText(card1);
                Edit2->setText(card2);
            }
            return;
        }
    }
    // Reached both when the link did not open and when it opened but a read failed: the failure is
    // reported, the terminal marked, and the stored values shown.
    ReportCommand(*main_, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
    MarkTerminal(*main_, item, false);
    LinkOpenFlag = 0;
    fillFromFile();
}

// Spreads the two blocks over the boxes. The offsets are fixed by the block layout. List values
// are used directly as positions, and one past the end of its list leaves nothing selected.
void TFrmSet::fillFromBlocks(const BasicParamBlock& basic, const AdvancedParamBlock& advanced) {
    E_Sleep->setText(number(basic[13]));
    E_vol->setText(number(basic[14]));
    // One byte holds both formats: the date in the upper four bits, the time in the lower. 0x21
    // gives date item 2, dd/mm/yy, and time item 1, the 12-hour clock.
    E_DTFormat->setCurrentIndex(basic[16] >> 4);
    E_TTFormat->setCurrentIndex(basic[16] & 0x0F);
    E_ver->setCurrentIndex(advanced[0]);
    E_Wiegand->setCurrentIndex(advanced[2]);
    E_Workcode->setCurrentIndex(advanced[3]);
    E_RealTime->setCurrentIndex(advanced[4]);
    E_Update->setCurrentIndex(advanced[5]);
    E_Ring->setCurrentIndex(advanced[6]);
    E_Locktime->setText(number(advanced[7]));
    // Three bytes, highest first: 0x00, 0x03, 0xE8 give 3 * 256 + 232 = 1000.
    E_Record->setText(number((advanced[8] << 16) | (advanced[9] << 8) | advanced[10]));
    E_Space->setText(number(advanced[11]));
    E_wghead->setText(number(advanced[1]));
    // The area code belongs to the third Wiegand item only. Setting the list from code does not
    // run E_WiegandChange, so this has to be done here.
    if (E_Wiegand->currentIndex() != 2) setOff(E_wghead);
    if (UsesVerifyModeByte(Settings.DeviceType)) L_bdfs2->setText(number(advanced[12]));
    EdtMagnetic->setText(number(advanced[13]));
}

void TFrmSet::fillFromFile() {
    const TFrmSetValues stored = LoadKRParams();
    E_pass->setText(stored.E_pass);
    E_Sleep->setText(stored.E_Sleep);
    E_vol->setText(stored.E_vol);
    E_DTFormat->setCurrentIndex(stored.E_DTFormat);
    E_TTFormat->setCurrentIndex(stored.E_TTFormat);
    E_ver->setCurrentIndex(stored.E_ver);
    E_Record->setText(stored.E_Record);
    E_Space->setText(stored.E_Space);
    E_Workcode->setCurrentIndex(stored.E_Workcode);
    E_RealTime->setCurrentIndex(stored.E_RealTime);
    E_Ring->setCurrentIndex(stored.E_Ring);
    E_Update->setCurrentIndex(stored.E_Update);
    E_Wiegand->setCurrentIndex(stored.E_Wiegand);
    E_wghead->setText(stored.E_wghead);
    E_Locktime->setText(stored.E_Locktime);
    if (E_Wiegand->currentIndex() != 2) setOff(E_wghead);
    // The mode is not taken from the stored values. 249 is 0xF9 = 0xC0 + 0x38 + 0x01, which the
    // editor shows as CB2, CB8 and CB5.
    if (UsesVerifyModeByte(Settings.DeviceType)) L_bdfs2->setText(QStringLiteral("249"));
}

// A snapshot of the boxes as they stand, hidden and disabled ones included. Texts are not checked
// or converted, and a list with no selection gives -1. A new field must be added here and in
// SetValues.
TFrmSetValues TFrmSet::Values() const {
    TFrmSetValues v;
    v.E_pass = E_pass->text();
    v.E_Sleep = E_Sleep->text();
    v.E_vol = E_vol->text();
    v.E_Record = E_Record->text();
    v.E_Space = E_Space->text();
    v.E_wghead = E_wghead->text();
    v.E_Locktime = E_Locktime->text();
    v.EdtMagnetic = EdtMagnetic->text();
    v.L_bdfs2 = L_bdfs2->text();
    v.Edit1 = Edit1->text();
    v.Edit2 = Edit2->text();
    v.E_DTFormat = E_DTFormat->currentIndex();
    v.E_TTFormat = E_TTFormat->currentIndex();
    v.E_ver = E_ver->currentIndex();
    v.E_Wiegand = E_Wiegand->currentIndex();
    v.E_Workcode = E_Workcode->currentIndex();
    v.E_RealTime = E_RealTime->currentIndex();
    v.E_Update = E_Update->currentIndex();
    v.E_Ring = E_Ring->currentIndex();
    return v;
}

// The reverse of Values(). It changes contents only: E_wghead is not switched on or off to suit
// the Wiegand item.
void TFrmSet::SetValues(const TFrmSetValues& v) {
    E_pass->setText(v.E_pass);
    E_Sleep->setText(v.E_Sleep);
    E_vol->setText(v.E_vol);
    E_Record->setText(v.E_Record);
    E_Space->setText(v.E_Space);
    E_wghead->setText(v.E_wghead);
    E_Locktime->setText(v.E_Locktime);
    EdtMagnetic->setText(v.EdtMagnetic);
    L_bdfs2->setText(v.L_bdfs2);
    Edit1->setText(v.Edit1);
    Edit2->setText(v.Edit2);
    E_DTFormat->setCurrentIndex(v.E_DTFormat);
    E_TTFormat->setCurrentIndex(v.E_TTFormat);
    E_ver->setCurrentIndex(v.E_ver);
    E_Wiegand->setCurrentIndex(v.E_Wiegand);
    E_Workcode->setCurrentIndex(v.E_Workcode);
    E_RealTime->setCurrentIndex(v.E_RealTime);
    E_Update->setCurrentIndex(v.E_Update);
    E_Ring->setCurrentIndex(v.E_Ring);
}

void TFrmSet::SaveToIni() {
    SaveKRParams(Values());
}

// The main window's batch gets the dialog itself, so the boxes must hold their final values by
// now. OK is off while it runs, so it cannot be started twice. The dialog closes whatever the
// outcome for single terminals.
void TFrmSet::S_OKClick() {
    S_OK->setEnabled(false);
    main_->BatchSetParameters(*this);
    S_OK->setEnabled(true);
    accept();
}

void TFrmSet::S_ExitClick() {
    reject();
}

// Only fills the boxes; nothing reaches a terminal before OK. Cards are left as they are, and so
// is the mode for types without a mode byte.
void TFrmSet::S_defaultClick() {
    E_pass->clear();
    E_Sleep->setText(QStringLiteral("10"));
    E_vol->setText(QStringLiteral("3"));
    E_DTFormat->setCurrentIndex(0);
    E_TTFormat->setCurrentIndex(0);
    E_ver->setCurrentIndex(1);
    E_Record->setText(QStringLiteral("1000"));
    E_Space->setText(QStringLiteral("0"));
    E_Workcode->setCurrentIndex(0);
    E_RealTime->setCurrentIndex(0);
    E_Ring->setCurrentIndex(0);
    E_Update->setCurrentIndex(1);
    E_Wiegand->setCurrentIndex(1);
    E_wghead->clear();
    E_Locktime->setText(QStringLiteral("5"));
    EdtMagnetic->setText(QStringLiteral("0"));
    // 252 is 0xFC = 0xC0 + 0x38 + 0x04: CB2, CB8, and CB5 together with CB6.
    if (UsesVerifyModeByte(Settings.DeviceType)) L_bdfs2->setText(QStringLiteral("252"));
}

// Only the third item uses a fixed area code. The text is kept when the box is switched off, so it
// is still there on switching back.
void TFrmSet::E_WiegandChange() {
    const bool fixedArea = E_Wiegand->currentIndex() == 2;
    E_wghead->setEnabled(fixedArea);
    labelOf(E_wghead)->setEnabled(fixedArea);
}

// Opens the mode editor with the marks for the current number, or closes it without taking
// anything over. An empty box opens as 6, the terminal's default.
void TFrmSet::L_bdfs2Click() {
    if (!Panel3->isHidden()) {
        Panel3->setVisible(false);
        return;
    }
    ShowModeMask(L_bdfs2->text().isEmpty() ? 6 : L_bdfs2->text().toInt());
    Panel3->setVisible(true);
}

// Turns the mode byte into marks. It has three independent groups: bits 6 and 7 for CB2 to CB4,
// bits 0 to 2 for CB5 to CB7, bits 3 to 5 for CB8 to CB10. For example, 0x49 = 0x40 + 0x08 + 0x01
// marks CB3, CB9 and CB5.
void TFrmSet::ShowModeMask(int mask) {
    for (QCheckBox* box : ModeBoxes)
        box->setChecked(false);
    const auto check = [this](int box) { ModeBoxes[box - 1]->setChecked(true); };
    // 6 is a value of its own and must be caught before the groups, where its bit 2 would mark CB5
    // and CB6.
    if (mask == 6) {
        check(1);
        return;
    }
    if (mask >= 0xC0)
        check(2);
    else if (mask & 0x40)
        check(3);
    else if (mask & 0x80)
        check(4);
    // Bit 2 means both boxes as alternatives, while bits 0 and 1 together mean the single combined
    // box CB7. That is why the pair has a code of its own.
    if (mask & 0x04) {
        check(5);
        check(6);
    } else if ((mask & 0x03) == 0x03) {
        check(7);
    } else if (mask & 0x01) {
        check(5);
    } else if (mask & 0x02) {
        check(6);
    }
    // The full pattern must be tested first, since it contains bit 5, which alone marks CB9 and
    // CB10.
    if ((mask & 0x38) == 0x38) {
        check(8);
    } else if (mask & 0x20) {
        check(9);
        check(10);
    } else {
        if (mask & 0x08) check(9);
        if (mask & 0x10) check(10);
    }
}

// Builds the byte from the marks, group by group, the reverse of ShowModeMask. CB1 wins over the
// rest, and no marks at all give 0. The pair CB9 and CB10 is always written as 0x20, so a byte
// read with 0x18 comes back in that form.
int TFrmSet::ReadModeMask() const {
    const auto on = [this](int box) { return ModeBoxes[box - 1]->isChecked(); };
    if (on(1)) return 6;
    int mask = on(2) ? 0xC0 : on(3) ? 0x40 : on(4) ? 0x80 : 0;
    // The sums are only unambiguous because CBClick keeps certain boxes apart: CB5 with CB7 would
    // give 1 + 3 = 4, the code for CB5 with CB6. In the next group, CB8 with CB9 would give 0x38 +
    // 0x08 = 0x40 and spill into the bits of CB3.
    mask += on(5) && on(6) ? 4 : (on(5) ? 1 : 0) + (on(6) ? 2 : 0) + (on(7) ? 3 : 0);
    mask += on(9) && on(10) ? 0x20 : (on(8) ? 0x38 : 0) + (on(9) ? 0x08 : 0) + (on(10) ? 0x10 : 0);
    return mask & 0xFF;
}

// Clears the boxes that cannot stand beside the one just checked. Unchecking needs no rule and may
// leave a group empty.
void TFrmSet::CBClick(QCheckBox* box) {
    if (!box->isChecked()) return;
    const int n = static_cast<int>(ModeBoxes.indexOf(box)) + 1;
    // With device type 6, CB5 and CB6 also exclude each other, as do CB9 and CB10; other types may
    // combine them.
    const bool relay = Settings.DeviceType == 6;
    // Any choice by the operator ends the default state; if CB1 stayed checked, ReadModeMask would
    // return 6 and ignore the choice.
    QList<int> excluded{1};
    switch (n) {
    case 2:
        excluded << 3 << 4;
        break;
    case 3:
        excluded << 2 << 4;
        break;
    case 4:
        excluded << 2 << 3;
        break;
    case 5:
        excluded << 7 << (relay ? 6 : 0);
        break;
    case 6:
        excluded << 7 << (relay ? 5 : 0);
        break;
    case 7:
        excluded << 5 << 6;
        break;
    case 8:
        excluded << 9 << 10;
        break;
    case 9:
        excluded << 8 << (relay ? 10 : 0);
        break;
    case 10:
        excluded << 8 << (relay ? 9 : 0);
        break;
    default:
        break;
    }
    // A 0 in the list means no extra exclusion for this type and is skipped, as box numbers start
    // at 1.
    for (int other : excluded)
        if (other > 0) ModeBoxes[other - 1]->setChecked(false);
}

// Puts the mode into the box as a decimal number. It goes to the terminals only with the dialog's
// own OK.
void TFrmSet::B_OKClick() {
    L_bdfs2->setText(number(ReadModeMask()));
    Panel3->setVisible(false);
}

// The marks are not put back, as they are set anew from L_bdfs2 at the next opening.
void TFrmSet::B_CancelClick() {
    Panel3->setVisible(false);
}

bool TFrmSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == L_bdfs2 && event->type() == QEvent::MouseButtonPress) {
        L_bdfs2Click();
        // The press ends here. If it went on to the dialog, mousePressEvent would close the panel
        // that was just opened.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A press that no control takes closes the mode editor and drops its changes, as its cancel button
// does.
void TFrmSet::mousePressEvent(QMouseEvent* event) {
    if (!Panel3->isHidden()) Panel3->setVisible(false);
    QDialog::mousePressEvent(event);
}

} // namespace polldesk
