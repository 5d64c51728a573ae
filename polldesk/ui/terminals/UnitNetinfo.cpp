// The network dialog: reads a terminal's network block, edits it and writes it back.
#include "terminals/UnitNetinfo.h"

#include "DialogParts.h"
#include "MessageBox.h"
#include "app/CommandRun.h"
#include "app/LangText.h"
#include "link/Command.h"
#include "link/Link.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/MachineInfo.h"
#include "terminal/TerminalSelect.h"
#include "widgets/OkCancelRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace polldesk {

// The block last read from or written to a terminal, shared by the whole program. It has to be
// loaded before Fill shows it. S_OKClick edits a copy and stores that here only once the terminal
// has taken it, so a failed attempt leaves these bytes as they were.
NetParamBlock NetParamRecord;

namespace {

// Offsets into the block. An IP address takes four bytes (the gateway is 4 to 7) and the MAC
// address six (12 to 17), so the server address starts at 18. The port has its high byte first.
constexpr int kIp = 0;
constexpr int kGateway = 4;
constexpr int kMask = 8;
constexpr int kMac = 12;
constexpr int kServerIp = 18;
constexpr int kPortHigh = 23;
constexpr int kPortLow = 24;
constexpr int kWorkMode = 25;

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// These two also set the input limits, 15 and 17 characters, through the length of the text.
const QString kWidestAddress = QStringLiteral("255.255.255.255");
const QString kWidestMac = QStringLiteral("DD-DD-DD-DD-DD-DD");

// An address field as wide as its widest content (`widest`, which also gives the length).
QLineEdit* edit(QWidget* parent, const char* name, const QString& widest) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(static_cast<int>(widest.size()));
    platform::FitWidthTo(e, widest);
    // Matches the unchecked box beside it. The toggled signal fires only on a change, so the
    // starting state has to be set here.
    e->setEnabled(false);
    return e;
}

// Checked by character because toUInt is more lenient and would accept a sign or a space, such as
// "+5".
bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

bool NetAddressBytes(const QString& text, std::array<uint8_t, 4>& bytes) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return false;
    bool allOnes = true;
    for (int i = 0; i < 4; ++i) {
        const int v = m.captured(i + 1).toInt();
        if (v > 255) return false;
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
        allOnes = allOnes && v == 255;
    }
    return !allOnes;
}

bool MacAddressBytes(const QString& text, std::array<uint8_t, 6>& bytes) {
    for (int g = 0; g < 6; ++g) {
        // Group g starts at character 3 * g, that is 0, 3, 6 up to 15, which steps over the
        // separators. A text that is too short gives an empty group and is refused.
        const QString group = text.mid(3 * g, 2);
        if (group.isEmpty() || !std::all_of(group.begin(), group.end(), isHex)) return false;
        bytes[static_cast<size_t>(g)] = static_cast<uint8_t>(group.toUInt(nullptr, 16));
    }
    return true;
}

// The caller has to pass the offset of an address field, since the four bytes from there on are
// read without a check.
QString NetAddressText(const NetParamBlock& block, int offset) {
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(block.bytes[static_cast<size_t>(offset + i)]);
    return parts.join(QLatin1Char('.'));
}

// Each byte gets two digits, so 10 becomes "0A" and not "A". MacAddressBytes depends on this fixed
// width when it reads the text back.
QString MacAddressText(const NetParamBlock& block) {
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << QStringLiteral("%1")
                     .arg(block.bytes[static_cast<size_t>(kMac + i)], 2, 16, QLatin1Char('0'))
                     .toUpper();
    return parts.join(QLatin1Char('-'));
}

TFrmNetinfo::TFrmNetinfo(TFrmMain* main, int item)
    : QDialog(main, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), main_(main), item_(item) {
    setObjectName(QStringLiteral("FrmNetinfo"));
    setWindowTitle(QStringLiteral("设置终端网络参数"));
    GroupBox1 = new QGroupBox(QStringLiteral("终端网络参数"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CB1 = checkBox(GroupBox1, "CB1", QStringLiteral("IP地址："));
    CB2 = checkBox(GroupBox1, "CB2", QStringLiteral("默认网关："));
    CB3 = checkBox(GroupBox1, "CB3", QStringLiteral("子网掩码："));
    CB4 = checkBox(GroupBox1, "CB4", QStringLiteral("MAC 地址："));
    CB5 = checkBox(GroupBox1, "CB5", QStringLiteral("服务器IP："));
    CB6 = checkBox(GroupBox1, "CB6", QStringLiteral("工作方式："));
    Edit1 = edit(GroupBox1, "Edit1", kWidestAddress);
    Edit2 = edit(GroupBox1, "Edit2", kWidestAddress);
    Edit3 = edit(GroupBox1, "Edit3", kWidestAddress);
    Edit4 = edit(GroupBox1, "Edit4", kWidestMac);
    Edit5 = edit(GroupBox1, "Edit5", kWidestAddress);
    // The MAC address is typed in upper case.
    connect(Edit4, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = Edit4->cursorPosition();
        Edit4->setText(text.toUpper());
        Edit4->setCursorPosition(cursor);
    });
    CB6_Flag = new QComboBox(GroupBox1);
    CB6_Flag->setObjectName(QStringLiteral("CB6_Flag"));
    CB6_Flag->addItems({QStringLiteral("服务器"), QStringLiteral("客户端")});
    CB6_Flag->setEnabled(false);
    auto* grid = new QGridLayout(GroupBox1);
    // Pairs each box with its field, so the layout and the enabling below are written once for all
    // six rows.
    const std::pair<QCheckBox*, QWidget*> rows[] = {{CB1, Edit1}, {CB2, Edit2}, {CB3, Edit3},
                                                    {CB4, Edit4}, {CB5, Edit5}, {CB6, CB6_Flag}};
    int r = 0;
    for (const auto& [box, field] : rows) {
        grid->addWidget(box, r, 0);
        grid->addWidget(field, r++, 1);
        // Each field can be edited exactly while its box is checked.
        connect(box, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }

    // S_OK and S_Exit are made by this call, so their signals can be connected only after it.
    QHBoxLayout* buttons = OkCancelRow(this, S_OK, S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(S_OK, &QPushButton::clicked, this, &TFrmNetinfo::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the values of NetParamRecord in all the fields, including those whose box is unchecked, so
// each edit starts from what the block holds.
void TFrmNetinfo::Fill() {
    Edit1->setText(NetAddressText(NetParamRecord, kIp));
    Edit2->setText(NetAddressText(NetParamRecord, kGateway));
    Edit3->setText(NetAddressText(NetParamRecord, kMask));
    Edit4->setText(MacAddressText(NetParamRecord));
    Edit5->setText(NetAddressText(NetParamRecord, kServerIp));
    const QString items = GetLangText(QStringLiteral("FrmNetinfo"), QStringLiteral("CB6_Flag.Items.Text"),
                                      QStringLiteral("服务器\r\n客户端"));
    CB6_Flag->clear();
    CB6_Flag->addItems(items.split(QRegularExpression(QStringLiteral("\r?\n"))));
    const int mode = NetParamRecord.bytes[kWorkMode];
    // The entry's position is the mode byte itself: 0 selects the first, 1 the second. A byte
    // without an entry selects nothing, and compose then leaves it as it is.
    CB6_Flag->setCurrentIndex(mode < CB6_Flag->count() ? mode : -1);
}

void TFrmNetinfo::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

// Overwrites only the parts of the record whose box is checked; the rest keeps the bytes it came
// with. It expects an open link: on the first invalid field it closes the link, reports the field
// and returns false.
bool TFrmNetinfo::compose(NetParamBlock& record) {
    struct Field {
        QCheckBox* box;
        QLineEdit* edit;
        int offset;
        const char* key;
        const char* text;
    };
    const Field addresses[] = {{CB1, Edit1, kIp, "Msg124", "输入的IP不合法！"},
                               {CB2, Edit2, kGateway, "Msg127", "输入的默认网关不合法！"},
                               {CB3, Edit3, kMask, "Msg130", "输入的子网掩码不合法！"},
                               {CB4, Edit4, kMac, "Msg133", "输入的MAC地址不合法！"},
                               {CB5, Edit5, kServerIp, "Msg136", "输入的服务器IP不合法！"}};
    for (const Field& f : addresses) {
        if (!f.box->isChecked()) continue;
        bool valid = false;
        if (f.offset == kMac) {
            std::array<uint8_t, 6> mac{};
            valid = MacAddressBytes(f.edit->text(), mac);
            // The bytes are copied before the result is tested. This does no damage because the
            // caller passes a copy and drops it on false.
            std::copy(mac.begin(), mac.end(), record.bytes.begin() + kMac);
        } else {
            std::array<uint8_t, 4> address{};
            valid = NetAddressBytes(f.edit->text(), address);
            std::copy(address.begin(), address.end(), record.bytes.begin() + f.offset);
        }
        if (!valid) {
            // Closed before the message box opens, so the link isn't held while the user reads.
            CloseDevice(*main_);
            main_->InfoBox(MessageText(f.key, f.text));
            f.edit->setFocus();
            return false;
        }
    }
    // With no entry selected the index is -1, which would be stored as 255.
    if (CB6->isChecked() && CB6_Flag->currentIndex() >= 0)
        record.bytes[kWorkMode] = static_cast<uint8_t>(CB6_Flag->currentIndex());
    return true;
}

void TFrmNetinfo::S_OKClick() {
    // With no box checked there is nothing to write, so the dialog closes without touching the
    // terminal.
    if (!(CB1->isChecked() || CB2->isChecked() || CB3->isChecked() || CB4->isChecked() || CB5->isChecked() ||
          CB6->isChecked())) {
        accept();
        return;
    }
    const QString caption = main_->TerminalCaption(item_);
    // A timer's pass may have served other terminals while the dialog was open.
    SelectTerminal(*main_, item_);
    // The link is open until the block is written; no timer pass may take it meanwhile.
    const BusyGuard busy;
    if (!OpenDevice(*main_)) {
        ReportCommand(*main_, caption, QStringLiteral("Msg42"), QStringLiteral("连接不到机器"));
        MarkTerminal(*main_, item_, false);
        LinkOpenFlag = 0;
        return;
    }
    S_OK->setEnabled(false);
    // Work on a copy, so that neither an invalid field nor a failed write changes the shared
    // block.
    NetParamBlock record = NetParamRecord;
    if (!compose(record)) {
        S_OK->setEnabled(true);
        return;
    }
    // Terminals listen for the PC's server on port 5010, whatever port the program uses.
    record.bytes[kPortHigh] = 0x13;
    // High byte first: 0x13 is 19 and 0x92 is 146, and 19 * 256 + 146 = 5010.
    record.bytes[kPortLow] = 0x92;
    if (!SetNetParams(*main_, caption, record, MachineInfo.DeviceId)) {
        CloseDevice(*main_);
        main_->InfoBox(MessageText("Msg57", "设置网络参数失败！"));
        MarkTerminal(*main_, item_, false);
        return;
    }
    // From here on the terminal has the new settings, so the shared block may follow.
    NetParamRecord = record;
    CloseDevice(*main_);
    S_OK->setEnabled(true);
    // A terminal on a serial port isn't reached by address, so its row is left alone. For the
    // others Edit1 holds the address even if its box is unchecked, because Fill put it there.
    if (MachineInfo.LinkMode != LinkSerialPort) {
        QSqlQuery q(main_->Database());
        // The commas bind both values and then give the result of exec, and the && skips all of
        // that if prepare failed, so stored is true only if each step worked.
        const bool stored =
            q.prepare(QStringLiteral(
                "UPDATE FingerClient SET IPAddress = :IPAddress WHERE Clientid = :Clientid")) &&
            (q.bindValue(QStringLiteral(":IPAddress"), Edit1->text()),
             q.bindValue(QStringLiteral(":Clientid"), static_cast<qlonglong>(MachineInfo.DeviceId)),
             q.exec());
        // A database error is only reported: the terminal has already taken the settings, so the
        // success message still follows.
        if (!stored) platform::ErrorBox(InfoCaption, q.lastError().text(), this);
    }
    main_->InfoBox(MessageText("Msg58", "设置网络参数成功，需要重新启动考勤机！"));
    accept();
}

} // namespace polldesk
