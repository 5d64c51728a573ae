// The employee editor: adds or changes one employee with the fields the terminal family holds.
#include "staff/UnitEditUser.h"

#include "MessageBox.h"
#include "QltScanner.h"
#include "TypingLimit.h"
#include "app/CommandRun.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "staff/DeptTree.h"
#include "staff/UnitPhoto.h"
#include "staff/UnitPicture.h"
#include "users/PasswordField.h"
#include "users/StaffData.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace polldesk {

using namespace fingerprint;

namespace {
// Builds the employee dialog, fills it from a database row and writes it back. The first show runs
// FormShow, which adapts the fields to Settings.DeviceType and then loads the row, so EditMode (0
// adds, 1 edits) and the employee or default department must be set before that. Saving gathers
// the fields through rowFromFields, and a successful add turns the dialog into an editor of the
// new row. The verification mode lives in the L_bdfs list or, for the ten-finger types, as a
// number in L_bdfs2. accept() and reject() both pass through done(), which releases the scanner.
const QString kSection = QStringLiteral("FrmEditUser");
// 100 by 120 is the same 1.2 height-to-width ratio that the photo view's selection keeps, so a
// photo cropped to 100 pixels' width fills the frame.
constexpr int kPhotoWidth = 100;
constexpr int kPhotoHeight = 120;

QString formText(const QString& key, const QString& def) {
    return GetLangText(kSection, key, def);
}

// Used to hand a list's present entries to formText as the default text, joined one per line,
// which is the form setItems splits again.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The items of a list from a language text, one per line.
void setItems(QComboBox* box, const QString& text, bool emptyFirst) {
    // Line ends are unified first so that no entry keeps a trailing carriage return. Empty parts
    // are kept: a text ending in a line break gives a blank last entry.
    QStringList items =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    if (emptyFirst) items.prepend(QString());
    // Clearing also drops the current selection, so a field's value has to be set after its list
    // has been filled, as FormShow does.
    box->clear();
    box->addItems(items);
}

const QString kDigits = QStringLiteral("[0-9]*");

QLineEdit* digitsEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    platform::LimitTyping(e, maxLength, kDigits);
    return e;
}

// The types for which all ten enrol buttons are enabled and the verification mode is a mask edited
// with check boxes. For other types the mode comes from the position in L_bdfs, or is not handled
// at all (8 and 9).
bool tenFingerType(int type) {
    return type == 5 || type == 6 || type == 10 || type == 11;
}
} // namespace

TFrmEditUser::TFrmEditUser(CoreHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("增加/修改人员信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget(PageControl1);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet1, QStringLiteral("基本资料"));
    PageControl1->addTab(TabSheet3, QStringLiteral("指纹登记"));
    buildBasicPage(TabSheet1);
    buildEnrolPage(TabSheet3);
    // TabSheet2 is a child of the tab widget but is not added as a tab. Without the explicit hide
    // it would appear on top of the pages when its parent is shown.
    TabSheet2->hide();

    S_OK = new QPushButton(QStringLiteral("保存(&S)"), this);
    S_OK->setObjectName(QStringLiteral("S_OK"));
    S_Exit = new QPushButton(QStringLiteral("退出(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    S_New = new QPushButton(QStringLiteral("新增人员(&A)"), this);
    S_New->setObjectName(QStringLiteral("S_New"));
    S_New->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_New);
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    // A fixed border: the dialog takes the size its pages need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(S_OK, &QPushButton::clicked, this, &TFrmEditUser::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmEditUser::S_ExitClick);
    connect(S_New, &QPushButton::clicked, this, &TFrmEditUser::S_NewClick);

    // FormCreate.
    QString error;
    // Needs U_Dept, so it runs after buildBasicPage. The department itself is chosen later, in
    // FormShow or loadCurrent.
    FillDeptCombo(U_Dept, &error);
    Enrolling = false;
}

// Covers a dialog destroyed without passing through done(). After a normal close the second
// FormClose finds ScannerOpen false and leaves the device alone.
TFrmEditUser::~TFrmEditUser() {
    // The base destructor hides the window, which takes the focus from an editor; its check of the
    // number or card must not run on the dialog then half destroyed.
    disconnect(L_bh, &QLineEdit::editingFinished, nullptr, nullptr);
    disconnect(L_kh, &QLineEdit::editingFinished, nullptr, nullptr);
    FormClose();
}

void TFrmEditUser::buildBasicPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Each logical column takes two grid columns, label then field: column 1 uses grid columns 2
    // and 3. `row` is captured by reference, so the ++row between the calls below moves the
    // following fields down.
    const auto add = [&](const char* labelName, const QString& caption, QWidget* field, int column) {
        auto* label = new QLabel(caption, page);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(field);
        grid->addWidget(label, row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
        return label;
    };
    const auto combo = [page](const char* name, bool editable, const QStringList& items) {
        auto* c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        c->addItems(items);
        return c;
    };
    const auto edit = [page](const char* name, int maxLength) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0) platform::LimitTyping(e, maxLength);
        return e;
    };

    L_bh = digitsEdit(page, "L_bh", 12);
    L_kh = digitsEdit(page, "L_kh", 10);
    L_xm = edit("L_xm", 50);
    L_mm = digitsEdit(page, "L_mm", 6);
    L_mm->setEchoMode(QLineEdit::Password);
    L_xb = combo("L_xb", true, {QString(), QStringLiteral("男"), QStringLiteral("女")});
    U_Dept = combo("U_Dept", false, {});
    QStringList groups;
    // Entries run from 0 to 16 in order, so the index in L_zh is the group number itself.
    // rowFromFields stores currentIndex() as Groupid and relies on this.
    for (int g = 0; g <= 16; ++g)
        groups << QString::number(g);
    L_zh = combo("L_zh", false, groups);
    L_zh->setMaxVisibleItems(20);
    L_zh->setCurrentIndex(1);
    L_yhlx = combo("L_yhlx", false, {QStringLiteral("普通用户"), QStringLiteral("管理员")});
    L_bdfs = combo("L_bdfs", false,
                   {QStringLiteral("独立"), QStringLiteral("卡+指纹"), QStringLiteral("密码+指纹"),
                    QStringLiteral("卡+密码")});
    L_bdfs2 = edit("L_bdfs2", 0);
    L_bdfs2->setReadOnly(true);
    L_bdfs2->setVisible(false);
    // The field is read-only. The filter turns a mouse press on it into opening or closing the
    // check box panel.
    L_bdfs2->installEventFilter(this);
    L_sfzh = edit("L_sfzh", 0);
    L_csrq = new TCheckedDate(page);
    L_csrq->setObjectName(QStringLiteral("L_csrq"));
    L_csrq->setDate(QDate::currentDate());
    L_mz = combo("L_mz", true, {});
    L_pyrq = new TCheckedDate(page);
    L_pyrq->setObjectName(QStringLiteral("L_pyrq"));
    L_gzzw = combo("L_gzzw", true, {});
    L_zzmm = combo("L_zzmm", true, {QString(), QStringLiteral("团员"), QStringLiteral("党员")});
    L_xl = combo("L_xl", true, {});
    L_zy = combo("L_zy", true, {});
    L_lxdh = edit("L_lxdh", 0);
    L_sj = edit("L_sj", 0);
    L_jg = edit("L_jg", 0);
    L_lxdz = edit("L_lxdz", 0);

    add("Label1", QStringLiteral("编号:"), L_bh, 0);
    add("Label2", QStringLiteral("姓名:"), L_xm, 1);
    ++row;
    Label7 = add("Label7", QStringLiteral("卡号:"), L_kh, 0);
    Label21 = add("Label21", QStringLiteral("考勤密码:"), L_mm, 1);
    ++row;
    add("Label3", QStringLiteral("性别:"), L_xb, 0);
    add("Label4", QStringLiteral("部门:"), U_Dept, 1);
    ++row;
    Label20 = add("Label20", QStringLiteral("组号:"), L_zh, 0);
    Label16 = add("Label16", QStringLiteral("用户类型:"), L_yhlx, 1);
    ++row;
    // L_bdfs and L_bdfs2 share one grid cell through this container. ApplyDeviceClass decides
    // which of them is visible.
    auto* mode = new QWidget(page);
    auto* modeLayout = new QHBoxLayout(mode);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(L_bdfs);
    modeLayout->addWidget(L_bdfs2);
    Label18 = add("Label18", QStringLiteral("比对方式:"), mode, 0);
    add("Label5", QStringLiteral("身份证号:"), L_sfzh, 1);
    ++row;
    add("Label6", QStringLiteral("出生日期:"), L_csrq, 0);
    add("Label8", QStringLiteral("民族:"), L_mz, 1);
    ++row;
    add("Label9", QStringLiteral("聘用日期:"), L_pyrq, 0);
    add("Label10", QStringLiteral("工作职务:"), L_gzzw, 1);
    ++row;
    add("Label11", QStringLiteral("政治面貌:"), L_zzmm, 0);
    add("Label12", QStringLiteral("学历:"), L_xl, 1);
    ++row;
    add("Label13", QStringLiteral("专业:"), L_zy, 0);
    add("Label14", QStringLiteral("联系电话:"), L_lxdh, 1);
    ++row;
    add("Label15", QStringLiteral("手机:"), L_sj, 0);
    add("Label17", QStringLiteral("籍贯:"), L_jg, 1);
    ++row;
    add("Label19", QStringLiteral("联系地址:"), L_lxdz, 0);
    ++row;

    // The photo frame and its buttons.
    auto* Panel1 = new QWidget(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* photoLayout = new QVBoxLayout(Panel1);
    Img_P = new QLabel(Panel1);
    Img_P->setObjectName(QStringLiteral("Img_P"));
    Img_P->setFixedSize(kPhotoWidth, kPhotoHeight);
    Img_P->setAlignment(Qt::AlignCenter);
    Img_P->setStyleSheet(QStringLiteral("background: white"));
    photoLayout->addWidget(Img_P);
    auto* photoButtons = new QHBoxLayout;
    const auto tool = [Panel1, photoButtons](const char* name, const QString& glyph) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(glyph);
        photoButtons->addWidget(b);
        return b;
    };
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("✎"));
    SpeedButton2 = tool("SpeedButton2", QString());
    // The camera button carries an icon instead of text, so the icon is drawn at the font's height
    // and in the button text colour to match its neighbours.
    const int glyph = SpeedButton2->fontMetrics().height();
    SpeedButton2->setIconSize(QSize(glyph, glyph));
    SpeedButton2->setIcon(CameraGlyph(SpeedButton2->palette().color(QPalette::ButtonText), glyph));
    SpeedButton3 = tool("SpeedButton3", QStringLiteral("✖"));
    photoLayout->addLayout(photoButtons);
    grid->addWidget(Panel1, 0, 4, 5, 1, Qt::AlignTop);
    SpeedButton4 = new QToolButton(page);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setVisible(false);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmEditUser::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmEditUser::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmEditUser::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TFrmEditUser::SpeedButton4Click);
    // The number check hangs on a button that is never shown. click() still emits clicked() on a
    // hidden button as long as it is enabled. editingFinished comes with Enter and with the loss
    // of focus.
    connect(L_bh, &QLineEdit::editingFinished, SpeedButton4, &QToolButton::click);
    connect(L_kh, &QLineEdit::editingFinished, this, &TFrmEditUser::L_khExit);

    // The verification-mode editor, over the fields under `L_bdfs2`.
    Panel3 = new QWidget(page);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    auto* modeGrid = new QGridLayout(Panel3);
    const char* const names[] = {"CB1", "CB2", "CB3", "CB4", "CB5", "CB6", "CB7", "CB8", "CB9", "CB10"};
    const QString captions[] = {QStringLiteral("机器默认"),       QStringLiteral("指纹"),
                                QStringLiteral("指纹+密码"),      QStringLiteral("指纹+密码+卡"),
                                QStringLiteral("编号+密码"),      QStringLiteral("编号+指纹"),
                                QStringLiteral("编号+密码+指纹"), QStringLiteral("卡"),
                                QStringLiteral("卡+密码"),        QStringLiteral("卡+指纹")};
    for (int i = 0; i < 10; ++i) {
        auto* box = new QCheckBox(captions[i], Panel3);
        box->setObjectName(QString::fromLatin1(names[i]));
        modeGrid->addWidget(box, i / 2, i % 2);
        // clicked() is emitted for user clicks but not for setChecked(), so ModeBoxClick can write
        // the boxes back without calling itself again.
        connect(box, &QCheckBox::clicked, this, [this, i] { ModeBoxClick(i); });
    }
    findChild<QCheckBox*>(QStringLiteral("CB1"))->setChecked(true);
    B_OK = new QPushButton(QStringLiteral("确定"), Panel3);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancel = new QPushButton(QStringLiteral("取消"), Panel3);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    modeGrid->addWidget(B_OK, 5, 0);
    modeGrid->addWidget(B_Cancel, 5, 1);
    // The panel covers grid rows 5 to 10 in columns 0 to 3, directly below the mode field in row 4
    // and down to the address in row 10. If a row is added or moved above, these numbers have to
    // follow.
    grid->addWidget(Panel3, 5, 0, 6, 4);
    Panel3->setVisible(false);
    Panel3->raise();
    connect(B_OK, &QPushButton::clicked, this, &TFrmEditUser::B_OKClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TFrmEditUser::B_CancelClick);
    // Lets eventFilter see presses on the page itself, which close the mode panel.
    page->installEventFilter(this);
}

void TFrmEditUser::buildEnrolPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("指纹登记情况"), page);
    group->setObjectName(QStringLiteral("GroupBox2"));
    // Disabling the group disables its buttons too, whatever their own state, so no finger can be
    // enrolled until the group is enabled.
    group->setEnabled(false);
    GroupBox2 = group;
    auto* grid = new QGridLayout(group);
    const QString ordinals = QStringLiteral("一二三四五六七八九十");
    for (int f = 1; f <= 10; ++f) {
        auto* box = new QCheckBox(QStringLiteral("第%1枚指纹").arg(ordinals[f - 1]), group);
        // FormShow finds the boxes and buttons again by these names, numbered from 1, so a name
        // changed here must change there as well.
        box->setObjectName(QStringLiteral("CB_Finger%1").arg(f));
        // The box shows whether a finger has a template and is not an input: it takes neither
        // mouse nor focus, yet is not greyed by a state of its own.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        auto* button = new QPushButton(QStringLiteral("登记"), group);
        button->setObjectName(QStringLiteral("S_Enroll%1").arg(f));
        // The first two fingers are available for every type that shows this page.
        // ApplyDeviceClass enables 3 to 10 for the ten-finger types.
        button->setEnabled(f <= 2);
        connect(button, &QPushButton::clicked, this, [this, f] { EnrollFinger(f - 1); });
        // Five fingers per column pair: finger 7 gives (6 % 5, 6 / 5 * 2), so its box goes to row
        // 1, column 2 and its button to column 3.
        grid->addWidget(box, (f - 1) % 5, ((f - 1) / 5) * 2);
        grid->addWidget(button, (f - 1) % 5, ((f - 1) / 5) * 2 + 1);
    }
    layout->addWidget(group);
    L_Info = new QLabel(QStringLiteral("指纹仪连接提示"), page);
    L_Info->setObjectName(QStringLiteral("L_Info"));
    layout->addWidget(L_Info);
    auto* images = new QHBoxLayout;
    const auto panel = [page, images](const char* panelName, const char* imageName) {
        auto* p = new QWidget(page);
        p->setObjectName(QString::fromLatin1(panelName));
        p->setFixedSize(150, 180);
        p->setStyleSheet(QStringLiteral("background: white"));
        auto* image = new QLabel(p);
        image->setObjectName(QString::fromLatin1(imageName));
        image->setScaledContents(true);
        image->setGeometry(0, 0, 150, 180);
        images->addWidget(p);
        return image;
    };
    Image2 = panel("P_Finger", "Image2");
    Image3 = panel("Panel2", "Image3");
    images->addStretch();
    layout->addLayout(images);
    layout->addStretch();
}

// A dialog gets a show event again when it is hidden and shown, or restored after being minimised.
// The flag keeps FormShow to the first one, since a second run would overwrite typed fields with
// stored values.
void TFrmEditUser::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFrmEditUser::infoBox(const QString& text) {
    platform::InfoBox(InfoCaption, text, this);
}

void TFrmEditUser::FormShow() {
    ApplyFormLanguage(this);
    // Both vectors must be filled before ApplyDeviceClass and loadCurrent, which index them
    // without checking their size. Finger f is at position f - 1.
    EnrollButtons.clear();
    FingerBoxes.clear();
    for (int f = 1; f <= 10; ++f) {
        EnrollButtons.push_back(findChild<QPushButton*>(QStringLiteral("S_Enroll%1").arg(f)));
        FingerBoxes.push_back(findChild<QCheckBox*>(QStringLiteral("CB_Finger%1").arg(f)));
    }
    ApplyDeviceClass();
    // Types 4 and 7 have their enrolment page hidden by ApplyDeviceClass, so no scanner is opened
    // for them.
    if (Settings.DeviceType != 4 && Settings.DeviceType != 7) OpenScanner();
    PageControl1->setTabText(0, formText(QStringLiteral("TabSheet1.Caption"), PageControl1->tabText(0)));
    PageControl1->setTabText(1, formText(QStringLiteral("TabSheet3.Caption"), PageControl1->tabText(1)));
    // mid(1) drops the blank first entry because setItems puts one back: blank, 男, 女 is passed as
    // two lines and becomes three entries again. Without it the list would start with two blanks.
    setItems(L_xb, formText(QStringLiteral("L_xb.Items.Text"), itemsOf(L_xb).mid(1).join('\n')), true);
    setItems(L_zzmm, formText(QStringLiteral("L_zzmm.Items.Text"), itemsOf(L_zzmm).mid(1).join('\n')), true);
    setItems(L_yhlx, formText(QStringLiteral("L_yhlx.Items.Text"), itemsOf(L_yhlx).join('\n')), false);
    setItems(L_bdfs, formText(QStringLiteral("L_bdfs.Items.Text"), itemsOf(L_bdfs).join('\n')), false);
    const int type = Settings.DeviceType;
    // Types 8 and 9 keep just the first two modes. Removing position 2 repeatedly shortens the
    // list from there: five entries become two after three passes. This has to follow the setItems
    // call above, which refills the list.
    if ((type == 8 || type == 9) && L_bdfs->count() > 2)
        while (L_bdfs->count() > 2)
            L_bdfs->removeItem(2);

    if (EditMode == 0) {
        L_pyrq->setDate(QDate::currentDate());
        L_pyrq->setChecked(false);
        L_bh->setFocus();
        L_zh->setCurrentIndex(1);
        L_yhlx->setCurrentIndex(0);
        // A new employee starts with mode 6 in the mask field for ten-finger types, the same value
        // L_bdfs2Click falls back to, and with the first list entry otherwise.
        if (tenFingerType(type))
            L_bdfs2->setText(QStringLiteral("6"));
        else
            L_bdfs->setCurrentIndex(0);
        SelectDept(defaultDept_);
        return;
    }
    loadCurrent();
}

// Copies the row of currentUser_ into the fields. If there is no database, the load fails or the
// row is not found, it returns before touching any field.
void TFrmEditUser::loadCurrent() {
    EmployeeRow r;
    bool found = false;
    QString error;
    if (!DM || !LoadEmployee(DM->Database(), currentUser_, &r, &found, &error) || !found) return;
    const int type = Settings.DeviceType;
    // The number identifies the row being edited, so it cannot be changed here. rowFromFields
    // takes it from currentUser_ in this mode.
    L_bh->setEnabled(false);
    L_xm->setFocus();
    L_bh->setText(r.Userid);
    L_kh->setText(r.CardNum);
    L_sfzh->setText(r.IDCard);
    L_xm->setText(r.Name);
    L_xb->setCurrentText(r.Sex);
    L_mz->setCurrentText(r.Nation);
    L_zzmm->setCurrentText(r.Polity);
    L_mm->setText(r.Pwd);
    // Taken from the row and not from the field, whose length limit may have cut the text. A cut
    // password then differs from storedPwd_, and S_OKClick checks it.
    storedPwd_ = r.Pwd;
    // Keeps the index inside the list: with 17 entries a stored 20 selects 16 and a stored -1
    // selects 0.
    L_zh->setCurrentIndex(std::clamp(r.Groupid, 0, L_zh->count() - 1));
    // 3 selects the second entry and any other value the first. rowFromFields writes 3 or 1 back.
    L_yhlx->setCurrentIndex(r.MGFlag == 3 ? 1 : 0);
    const int flag = r.UserFlag.toInt();
    // Mirrors rowFromFields: ten-finger types hold the flag itself, types 8 and 9 neither read nor
    // write it, and the rest translate it to a list position. A position outside the list leaves
    // the selection as it is.
    if (tenFingerType(type)) {
        L_bdfs2->setText(QString::number(flag));
    } else if (type != 8 && type != 9) {
        const int index = IndexFromUserFlag(type, flag);
        if (index >= 0 && index < L_bdfs->count()) L_bdfs->setCurrentIndex(index);
    }
    SelectDept(r.Deptid);
    const QDate birth = QDate::fromString(r.Brithday, QStringLiteral("yyyy-MM-dd"));
    // Without a valid stored date the box is unchecked and the editor keeps the current date given
    // to it in buildBasicPage.
    L_csrq->setChecked(birth.isValid());
    if (birth.isValid()) L_csrq->setDate(birth);
    const QDate employ = QDate::fromString(r.EmployDate, QStringLiteral("yyyy-MM-dd"));
    L_pyrq->setDate(employ.isValid() ? employ : QDate::currentDate());
    L_pyrq->setChecked(employ.isValid());
    L_gzzw->setCurrentText(r.Duty);
    L_xl->setCurrentText(r.Educated);
    L_zy->setCurrentText(r.Specialty);
    L_lxdh->setText(r.Telephone);
    L_sj->setText(r.Mobile);
    L_jg->setText(r.NativePlace);
    L_lxdz->setText(r.Address);
    // A template file on disk is what ticks a box; the employee row is not consulted. File numbers
    // run from 0, like the vector.
    for (int n = 0; n < 10; ++n)
        FingerBoxes[static_cast<size_t>(n)]->setChecked(QFile::exists(UserTemplatePath(r.Userid, n)));
    QImage picture;
    if (!r.Picture.isEmpty() && picture.loadFromData(r.Picture)) SetPhoto(picture);
}

// Adapts limits, lists and enabled states to the device type. It changes widgets one way only,
// disabling or hiding without restoring all of them, so it expects the state the constructor left.
void TFrmEditUser::ApplyDeviceClass() {
    const int type = Settings.DeviceType;
    // Types up to 4 and type 7 accept numbers of 6 digits, the others 12.
    const bool shortNumber = type <= 4 || type == 7;
    platform::LimitTyping(L_bh, shortNumber ? 6 : 12, kDigits);
    // The group stays enabled for types 3, 4 and 6 to 9, for example. The card field below is
    // enabled for 2 to 7, 10 and 11.
    const bool groupOn = !(type <= 2 || type == 5 || type == 10 || type == 11);
    Label20->setEnabled(groupOn);
    L_zh->setEnabled(groupOn);
    const bool cardOn = !(type <= 1 || type == 8 || type == 9);
    Label7->setEnabled(cardOn);
    L_kh->setEnabled(cardOn);
    // The list's present entries are passed as the default for the lookup of the type's own text.
    const auto listItems = [this](const char* key) {
        setItems(L_bdfs, formText(QString::fromLatin1(key), itemsOf(L_bdfs).join('\n')), false);
    };
    // Left empty for types that are not ten-finger ones. L_bdfs2Click and ModeBoxClick take the
    // vector's size as the sign that there is no mask to edit.
    ModeBoxes.clear();
    if (tenFingerType(type)) {
        for (int i = 1; i <= 10; ++i)
            ModeBoxes.push_back(findChild<QCheckBox*>(QStringLiteral("CB%1").arg(i)));
        L_bdfs2->setVisible(true);
        // Type 11 shows both mode fields, but disabled, so its mode can be seen and not changed.
        L_bdfs->setVisible(type == 11);
        if (type == 11) {
            L_bdfs->setEnabled(false);
            L_bdfs2->setEnabled(false);
        }
        for (int f = 3; f <= 10; ++f)
            EnrollButtons[static_cast<size_t>(f - 1)]->setEnabled(true);
        return;
    }
    switch (type) {
    case 0:
    case 1:
        listItems("L_bdfs.Items.Text1");
        break;
    case 2:
    case 3:
        listItems("L_bdfs.Items.Text2");
        break;
    case 4:
    case 7:
        listItems("L_bdfs.Items.Text3");
        // The index is looked up because TabSheet2 is not a tab: TabSheet3 sits at position 1.
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), false);
        break;
    case 8:
        listItems("L_bdfs.Items.Text4");
        L_bdfs->setEnabled(false);
        Label18->setEnabled(false);
        L_yhlx->setEnabled(false);
        Label16->setEnabled(false);
        break;
    case 9:
        listItems("L_bdfs.Items.Text4");
        L_yhlx->setEnabled(false);
        Label16->setEnabled(false);
        L_mm->setEnabled(false);
        Label21->setEnabled(false);
        break;
    default:
        break;
    }
}

// An unknown department falls back to the first entry, and an empty list to no selection. With no
// selection, currentData() converts to 0 in rowFromFields.
void TFrmEditUser::SelectDept(int deptId) {
    const int index = U_Dept->findData(deptId);
    U_Dept->setCurrentIndex(index >= 0 ? index : (U_Dept->count() > 0 ? 0 : -1));
}

// Gathers the fields into a row for both insert and update. It does no checking; S_OKClick has
// done that before calling it.
EmployeeRow TFrmEditUser::rowFromFields() const {
    const int type = Settings.DeviceType;
    EmployeeRow r;
    // An edit changes the row it opened (or the one just added): the number is written on add only.
    r.Userid = EditMode == 0 ? L_bh->text() : currentUser_;
    r.Deptid = U_Dept->currentData().toInt();
    r.CardNum = L_kh->text();
    r.IDCard = L_sfzh->text();
    r.Name = L_xm->text();
    r.Sex = L_xb->currentText();
    r.Nation = L_mz->currentText();
    r.Polity = L_zzmm->currentText();
    r.Groupid = L_zh->currentIndex();
    r.Pwd = L_mm->text();
    r.MGFlag = L_yhlx->currentIndex() == 1 ? 3 : 1;
    // Type 11 cannot edit its mode, so an edit writes 6 whatever was stored. For types 8 and 9 no
    // branch applies and UserFlag stays as the row was created.
    if (type == 11 && EditMode == 1)
        r.UserFlag = 6;
    else if (tenFingerType(type))
        r.UserFlag = L_bdfs2->text().toInt();
    else if (type != 8 && type != 9)
        r.UserFlag = UserFlagFromIndex(type, std::max(L_bdfs->currentIndex(), 0));
    r.Brithday = L_csrq->text();
    r.EmployDate = L_pyrq->text();
    r.Duty = L_gzzw->currentText();
    r.Educated = L_xl->currentText();
    r.Specialty = L_zy->currentText();
    r.Telephone = L_lxdh->text();
    r.Mobile = L_sj->text();
    r.NativePlace = L_jg->text();
    r.Address = L_lxdz->text();
    // The buffer writes straight into r.Picture. Without a photo the field stays empty.
    if (!photo_.isNull()) {
        QBuffer buffer(&r.Picture);
        buffer.open(QIODevice::WriteOnly);
        photo_.save(&buffer, "BMP");
    }
    return r;
}

// Checks the input, then inserts or updates depending on EditMode. Each refused check puts the
// focus on the field concerned and leaves the dialog open.
void TFrmEditUser::S_OKClick() {
    if (L_bh->text().isEmpty()) {
        infoBox(MessageText("Msg83", "人员编号不能为空，请输入！"));
        L_bh->setFocus();
        return;
    }
    if (L_bh->text().startsWith(QLatin1Char('0'))) {
        infoBox(MessageText("Msg159", "人员编号首位不能是0，请重新输入！"));
        L_bh->setFocus();
        return;
    }
    // A password typed here that the terminals cannot hold as written (a longer stored one cut
    // short) is refused where it can be mended: on its way to a terminal it would be refused or
    // changed. A stored password left as it is never keeps the other fields from being saved; its
    // upload reports it.
    if (L_mm->isEnabled() && L_mm->text() != storedPwd_ && !PasswordFieldFits(L_mm->text())) {
        infoBox(MessageText("PwdNotFit",
                            "密码不能写入考勤机，请输入数值不超过1048575的数字，数值前的0不超过5个！"));
        L_mm->setFocus();
        return;
    }
    if (!DM) return;
    const EmployeeRow row = rowFromFields();
    QString error;
    const bool adding = EditMode == 0;
    if (adding) {
        // The client numbers of the terminals ticked in the main list go along with an insert; an
        // update does not pass them.
        QStringList clients;
        for (int i = 0; i < host_.TerminalCount(); ++i)
            if (host_.TerminalChecked(i)) clients << host_.TerminalSubItem(i, SubClientNumber);
        bool duplicate = false;
        if (!InsertEmployee(DM->Database(), row, clients, &duplicate, &error)) {
            infoBox(MessageText("Msg84", "输入的人员编号已经存在，请重新输入！"));
            L_bh->setFocus();
            return;
        }
        // From here the dialog edits the row just added. EditMode and currentUser_ change together
        // because rowFromFields reads the number from currentUser_ once EditMode is not 0.
        EditMode = 1;
        currentUser_ = row.Userid;
        L_bh->setEnabled(false);
    } else if (bool missing = false; !UpdateEmployee(DM->Database(), row, &missing, &error)) {
        // `missing` separates a number that is no longer in the table from other failures, which
        // are reported with the database's own text.
        platform::ErrorBox(
            InfoCaption,
            missing ? MessageText("Msg203", "人员编号不存在") + QLatin1Char(' ') + row.Userid : error, this);
        return;
    }
    storedPwd_ = row.Pwd;
    PageControl1->setCurrentIndex(0);
    L_xm->setFocus();
    // The callback is optional. It runs before the question below, so the caller hears of each
    // saved employee even when the user goes on adding.
    if (Saved) Saved();
    // Asked after an add only. Yes empties the fields and keeps the dialog open for the next
    // employee; any other answer closes it, as saving an edit does.
    if (adding && platform::ShowMessage(platform::MsgKind::YesNo, ConfirmCaption,
                                        MessageText("Msg100", "保存人员成功，是否继续添加人员！"), this)) {
        S_NewClick();
        return;
    }
    accept();
}

void TFrmEditUser::S_NewClick() {
    EditMode = 0;
    PageControl1->setCurrentIndex(0);
    // Enabled before the focus is set, since a disabled widget cannot take it.
    L_bh->setEnabled(true);
    L_bh->setFocus();
    for (QLineEdit* e : {L_bh, L_kh, L_xm, L_mm, L_sfzh, L_lxdh, L_jg, L_lxdz, L_sj})
        e->clear();
    // If the last employee's password stayed here, the same digits typed for the next one would
    // skip the check in S_OKClick.
    storedPwd_.clear();
    L_xb->setCurrentIndex(0);
    L_zh->setCurrentIndex(1);
    L_yhlx->setCurrentIndex(0);
    L_bdfs->setCurrentIndex(0);
    for (QComboBox* c : {L_mz, L_gzzw, L_xl, L_zzmm, L_zy})
        c->setCurrentText(QString());
    L_csrq->setChecked(false);
    L_pyrq->setDate(QDate::currentDate());
    L_pyrq->setChecked(false);
    SetPhoto(QImage());
    // Unticks the display only; the previous employee's template files are not touched.
    for (QCheckBox* box : FingerBoxes)
        box->setChecked(false);
    S_New->setEnabled(false);
}

void TFrmEditUser::S_ExitClick() {
    Enrolling = false;
    const QString number = L_bh->text();
    // Templates enrolled for a number that was never saved go with the dialog; those of an
    // existing employee with that number stay.
    QString error;
    // UserExists also returns false when the query fails, so the empty error text is tested after
    // it: files are deleted only when the number is known to be absent.
    if (EditMode == 0 && !number.isEmpty() && DM && !UserExists(DM->Database(), number, &error) &&
        error.isEmpty())
        for (int n = 0; n < 10; ++n)
            QFile::remove(UserTemplatePath(number, n));
    reject();
}

// The dialog's accept() and reject() both end here, so the scanner is closed whichever way the
// user leaves.
void TFrmEditUser::done(int result) {
    FormClose();
    QDialog::done(result);
}

// May be called more than once: the flag is cleared after the device is closed, so a second call
// does not close it again.
void TFrmEditUser::FormClose() {
    Enrolling = false;
    if (ScannerOpen) QltCloseDevice(ScannerIndex);
    ScannerOpen = false;
}

// Early check of a typed number, so a bad one is reported on leaving the field and not after the
// whole form is filled. An empty number passes here and is refused in S_OKClick. The search for an
// existing number is limited to adding, as an edited employee's own number would be found.
void TFrmEditUser::SpeedButton4Click() {
    const QString number = L_bh->text();
    if (number.isEmpty() || !DM) return;
    if (number.startsWith(QLatin1Char('0'))) {
        infoBox(MessageText("Msg159", "人员编号首位不能是0，请重新输入！"));
        L_bh->setFocus();
        return;
    }
    QString error;
    if (EditMode == 0 && UserExists(DM->Database(), number, &error)) {
        infoBox(MessageText("Msg84", "输入的人员编号已经存在，请重新输入！"));
        L_bh->setFocus();
    }
}

void TFrmEditUser::L_khExit() {
    // A card number is optional, so an empty field is not looked up.
    if (L_kh->text().isEmpty() || !DM) return;
    QString error;
    if (CardNumberTaken(DM->Database(), L_bh->text(), L_kh->text(), &error)) {
        infoBox(MessageText("Msg160", "输入的卡号已经存在，请重新输入！"));
        L_kh->setFocus();
    }
}

void TFrmEditUser::ShowVerifyMode(uint8_t mask) {
    // The polldesk:: prefix is needed here and in VerifyModeMask: inside the class the plain names
    // mean the members, which hide the free functions and the ModeBoxes type.
    const polldesk::ModeBoxes boxes = polldesk::ShowVerifyMode(mask);
    for (size_t i = 0; i < ModeBoxes.size() && i < boxes.size(); ++i)
        ModeBoxes[i]->setChecked(boxes[i]);
}

uint8_t TFrmEditUser::VerifyModeMask() const {
    polldesk::ModeBoxes boxes{};
    for (size_t i = 0; i < ModeBoxes.size() && i < boxes.size(); ++i)
        boxes[i] = ModeBoxes[i]->isChecked();
    return polldesk::VerifyModeMask(boxes);
}

// Copies the ten boxes out, lets CheckModeBox adjust the set for the clicked one and the device
// type, and shows the result, so one click can change other boxes too.
void TFrmEditUser::ModeBoxClick(int index) {
    if (ModeBoxes.size() != 10) return;
    polldesk::ModeBoxes boxes{};
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = ModeBoxes[i]->isChecked();
    CheckModeBox(boxes, index, Settings.DeviceType);
    for (size_t i = 0; i < boxes.size(); ++i)
        ModeBoxes[i]->setChecked(boxes[i]);
}

// Works as a toggle: a press while the panel is open closes it and drops the unconfirmed ticks.
void TFrmEditUser::L_bdfs2Click() {
    if (Panel3->isVisible()) {
        Panel3->hide();
        return;
    }
    if (ModeBoxes.empty()) return;
    bool ok = false;
    const int value = L_bdfs2->text().toInt(&ok);
    // An empty or non-numeric text counts as 6. Other values are cut to their low eight bits to
    // fit the mask: 262 becomes 6.
    ShowVerifyMode(static_cast<uint8_t>((L_bdfs2->text().isEmpty() || !ok ? 6 : value) & 0xFF));
    Panel3->show();
}

void TFrmEditUser::B_OKClick() {
    // The text field is the only store of the mask: rowFromFields reads this number back when
    // saving, so ticks not confirmed here are never saved.
    L_bdfs2->setText(QString::number(VerifyModeMask()));
    Panel3->hide();
}

void TFrmEditUser::B_CancelClick() {
    Panel3->hide();
}

void TFrmEditUser::SpeedButton1Click() {
    TFrmPicture dialog(this, this);
    // The dialog starts from the photo held now. No result is read after exec(), so a changed
    // photo has to come back through the editor passed as the first argument.
    dialog.LoadPhoto(photo_);
    dialog.exec();
}

void TFrmEditUser::SpeedButton2Click() {
    TFrmPhoto dialog(this, this);
    dialog.exec();
}

void TFrmEditUser::SpeedButton3Click() {
    SetPhoto(QImage());
}

// Keeps photo_ and the preview in step, so other methods change the photo through here. A null
// image clears both, and the next save then writes no picture.
void TFrmEditUser::SetPhoto(const QImage& photo) {
    photo_ = photo;
    Img_P->setPixmap(photo.isNull() ? QPixmap() : QPixmap::fromImage(photo));
}

bool TFrmEditUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The enabled test matters for type 11, where L_bdfs2 is visible but disabled and the
        // panel must stay shut. The press is consumed, so the line edit does not handle it as
        // well.
        if (watched == L_bdfs2 && L_bdfs2->isEnabled()) {
            L_bdfs2Click();
            return true;
        }
        if (watched == TabSheet1) B_CancelClick();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace polldesk
