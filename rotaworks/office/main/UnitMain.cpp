// Builds the main window of Rotaworks and applies the operator's rights to its menu.
#include "main/UnitMain.h"

#include "Clock.h"
#include "DateText.h"
#include "MessageBox.h"
#include "TypedDates.h"
#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"
#include "employees/PictureEditDlgUnit.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureButton.h"
#include "widgets/Registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace rotaworks {

// The window's own surface: the three background pictures are drawn beneath its controls.
class TMainCanvas : public QWidget {
public:
    TMainCanvas(TFrmmain* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("MainCanvas"));
    }

protected:
    // The pictures belong to the main window, which draws them at the canvas's size; Image1 is a
    // child of the canvas and so appears on top of them.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        owner_->paintBackground(p, width(), height());
    }
    void resizeEvent(QResizeEvent*) override {
        // Image1 has no layout, so it is fitted to the canvas here. It is still null while the
        // canvas is being created, hence the test.
        if (owner_->Image1) owner_->Image1->setGeometry(rect());
    }

private:
    TFrmmain* owner_;
};

namespace {

const QString kFrmmain = QStringLiteral("Frmmain");
const QString kPanel2 = QStringLiteral("Tally 指纹考勤管理系统");
const QString kPanel3 = QStringLiteral("技术支持");
const QString kSysParam = QStringLiteral("SoftWare\\Quelt\\SysParam");
const QString kBackSelectBmp = QStringLiteral("BackSelectBmp");

} // namespace

TFrmmain::TFrmmain(TDM& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(QStringLiteral("指纹考勤管理系统"));
    platform::AcceptTypedDates();
    resize(1024, 738);
    auto* canvas = new TMainCanvas(this);
    setCentralWidget(canvas);
    // Created ahead of the picture buttons, so as their sibling it lies beneath them.
    Image1 = new QLabel(canvas);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    // Lets a right click on the picture reach the canvas, which offers the background menu.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    buildMenu();
    buildButtons();
    buildStatusBar();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmmain::Timer1Timer);
    Timer1->start();
    // Comes after the build steps because SetEntryHandler goes through the existing entries and
    // buttons to enable them; set before those exist, X1 would stay disabled until the next
    // update.
    SetEntryHandler(QStringLiteral("X1"), [this] { close(); });
}

TFrmmain::~TFrmmain() {
    if (settingsRead_) WriteOptions();
}

void TFrmmain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("SB_"));
    bar->setSizeGripEnabled(false);
    const int widths[] = {135, 150, 280, 50};
    // The index is the panel's meaning elsewhere: 0 shows the clock, 1 the operator's name, 2 and
    // 3 the fixed texts. The last panel has stretch 1 and takes the width left over.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("SB_Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel, i == 3 ? 1 : 0);
        panels_ << panel;
    }
    panels_[2]->setText(kPanel2);
    panels_[3]->setText(kPanel3);
}

QStyle::StandardPixmap PictureOf(const char* button) {
    // Each button a picture of its own function, looked up by name so no order can mismatch them.
    static const QHash<QByteArray, QStyle::StandardPixmap> pictures = {
        {"PNG_User", QStyle::SP_DirHomeIcon},
        {"PNG_Class", QStyle::SP_BrowserReload},
        {"PNG_UClass", QStyle::SP_FileDialogDetailedView},
        {"PNG_Record", QStyle::SP_FileDialogListView},
        {"PNG_Report", QStyle::SP_FileDialogContentsView},
        {"PNG_NoIn", QStyle::SP_DialogApplyButton},
        {"PNG_Free", QStyle::SP_FileIcon},
        {"PNG_ClearData", QStyle::SP_TrashIcon},
        {"PNG_ShrinkData", QStyle::SP_DriveHDIcon},
        {"PNG_Close", QStyle::SP_DialogCloseButton},
    };
    // A name that is not in the table gets the plain file icon, the same one PNG_Free has.
    return pictures.value(QByteArray(button), QStyle::SP_FileIcon);
}

void TFrmmain::buildButtons() {
    QWidget* canvas = centralWidget();
    // Two rows of five, PNG_User at the block's top-left corner.
    int i = 0;
    // The position follows from the running index: entry 7 falls in column 2 of row 1, so x is 132
    // + 2 * 130 = 392 and y is 84 + 150 = 234.
    for (const PictureEntry& e : PictureEntries()) {
        const int x = 132 + (i % 5) * 130;
        const int y = 84 + (i / 5) * 150;
        auto* button = new TPictureButton(style()->standardIcon(PictureOf(e.button)), canvas);
        button->setObjectName(QString::fromLatin1(e.button));
        button->move(x, y);
        auto* label = new QLabel(QString::fromUtf8(e.caption), canvas);
        label->setObjectName(QString::fromLatin1(e.label));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Being 100 wide and starting 18 left of the button, the label has its centre at x + 32.
        label->setGeometry(x - 18, y + 70, 100, 20);
        label->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter passes its mouse releases on to
        // PictureClick.
        label->installEventFilter(this);
        // Capturing the entry by reference is sound because the table is a static vector that
        // outlives the window; buttons_ keeps pointers into it for the same reason.
        connect(button, &QAbstractButton::clicked, this, [this, &e] { PictureClick(e); });
        // Both lists grow together, so a button and its label share one index.
        // HideFileMaintenance, UpdateEntryStates and eventFilter rely on that.
        buttons_.emplace_back(button, &e);
        buttonLabels_.push_back(label);
        ++i;
    }
    // The design's pop-up menu of PNG_User offers two entries that do nothing.
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    popup->addAction(QStringLiteral("替换按钮图片"))->setObjectName(QStringLiteral("N_ReplacePicture"));
    popup->addAction(QStringLiteral("按钮按下图片"))->setObjectName(QStringLiteral("N_PressedPicture"));
    TPictureButton* user = buttons_.front().first;
    user->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(user, &QWidget::customContextMenuRequested, this,
            [popup, user](const QPoint& at) { popup->popup(user->mapToGlobal(at)); });

    auto* background = new QMenu(this);
    background->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* choose = background->addAction(QStringLiteral("选择背景"));
    choose->setObjectName(QStringLiteral("pmSelectBmp"));
    connect(choose, &QAction::triggered, this, &TFrmmain::pmSelectBmpClick);
    canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(canvas, &QWidget::customContextMenuRequested, this,
            [background, canvas](const QPoint& at) { background->popup(canvas->mapToGlobal(at)); });
}

void TFrmmain::pmSelectBmpClick() {
    TPicEditDlg dialog(this);
    if (RunModal(dialog) != QDialog::Accepted) return;
    // OK without a loaded file keeps the background as it is.
    const QPixmap picture(dialog.FileName);
    if (dialog.FileName.isEmpty() || picture.isNull()) return;
    Image1->setPixmap(picture);
    // What is remembered is the path, not the picture: if the file is later moved or deleted,
    // FormShow gets a null pixmap and keeps the default background.
    WriteRegString(kSysParam, kBackSelectBmp, dialog.FileName);
}

// Later pictures cover earlier ones: the first is stretched over the whole area, the second keeps
// its own size in the top left corner, the third sits towards the bottom right. A picture that was
// not loaded is skipped.
void TFrmmain::paintBackground(QPainter& p, int w, int h) {
    if (!back_.isNull()) p.drawPixmap(QRect(0, 0, w, h), back_);
    if (!backLeft_.isNull()) p.drawPixmap(QRect(0, 0, backLeft_.width(), backLeft_.height()), backLeft_);
    if (!backRight_.isNull())
        p.drawPixmap(QRect(QPoint(w - backRight_.width(), h - backRight_.height() - 49), QPoint(w, h)),
                     backRight_);
}

void TFrmmain::showEvent(QShowEvent* event) {
    // Loading pictures and captions belongs to the first show; a later show, such as after a hide,
    // leaves them as they are.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TFrmmain::FormShow() {
    const QString folder = ExeDir() + QStringLiteral("pngbmp/");
    // A missing file leaves the pixmap null, which paintBackground takes as nothing to draw.
    auto load = [](QPixmap& target, const QString& file) {
        if (QFile::exists(file)) target.load(file);
    };
    load(back_, folder + QStringLiteral("back.png"));
    load(backLeft_, folder + QStringLiteral("backleft.png"));
    load(backRight_, folder + QStringLiteral("backright.png"));
    for (auto& [button, entry] : buttons_)
        button->LoadPictures(folder + QString::fromLatin1(entry->button));
    if (QFile::exists(ExeDir() + QStringLiteral("main.jpg")))
        Image1->setPixmap(QPixmap(ExeDir() + QStringLiteral("main.jpg")));
    // A background chosen before stands in for the default picture.
    const QPixmap chosen(ReadRegString(kSysParam, kBackSelectBmp));
    // Comes after main.jpg so that the operator's choice wins. With no stored path, or an
    // unreadable file, the pixmap is null and the default stays.
    if (!chosen.isNull()) Image1->setPixmap(chosen);
    panels_[1]->setText(QStringLiteral("  ") + CZY.Name);
    // The design texts are put back first because the lookups further down pass the panel's
    // current text as their default.
    panels_[2]->setText(kPanel2);
    panels_[3]->setText(kPanel3);
    ApplyFontSet(this);
    setWindowTitle(GetLangText(QStringLiteral("FrmMain"), QStringLiteral("Frmmain.Caption"),
                               QStringLiteral("指纹考勤管理系统")) +
                   QStringLiteral(" V4.6.0"));
    ApplyControlCaptions(centralWidget(), kFrmmain, true);
    for (QWidget* w : centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ApplyFontSet(w);
    // Collects the top-level menus and then the entries inside them, so one call captions both.
    // The loop runs over a fresh list from the menu bar, not over the list it is extending.
    QList<QAction*> menuEntries = menuBar()->actions();
    for (QAction* top : menuBar()->actions())
        if (top->menu()) menuEntries += top->menu()->actions();
    ApplyActionCaptions(menuEntries, kFrmmain);
    panels_[2]->setText(GetLangText(kFrmmain, QStringLiteral("SB_.Panels[2].Text"), panels_[2]->text()));
    panels_[3]->setText(GetLangText(kFrmmain, QStringLiteral("SB_.Panels[3].Text"), panels_[3]->text()));
    // Fills the clock at once; the timer's first tick may still be up to a second away.
    Timer1Timer();
}

void TFrmmain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ArrangeButtons();
}

// Shifts buttons and labels by one common offset, so the grid keeps its shape. The offset is
// measured from the first button's present position, which makes a repeated call at the same
// window size move nothing.
void TFrmmain::ArrangeButtons() {
    if (buttons_.empty()) return;
    const QWidget* anchor = buttons_.front().first;
    const int w = width();
    const int h = height();
    // At the starting size of 1024 by 738 the first button goes from x 132 to (1024 - 647) / 2 =
    // 188 and from y 84 to (738 - 455) / 2 = 141, an offset of 56 and 57. Below a width of 647 the
    // columns stay where they are.
    const int dx = w >= 647 ? (w - 647) / 2 - anchor->x() : 0;
    const int dy = h == 455 ? 0 : (h - 455) / 2 - anchor->y();
    if (dx == 0 && dy == 0) return;
    for (auto& [button, entry] : buttons_)
        button->move(button->pos() + QPoint(dx, dy));
    for (QLabel* label : buttonLabels_)
        label->move(label->pos() + QPoint(dx, dy));
}

void TFrmmain::Timer1Timer() {
    // Date and time come from a single reading, so they cannot fall on different sides of
    // midnight.
    const QDateTime t = platform::now();
    panels_[0]->setText(QStringLiteral("  ") + platform::DateText(t.date()) + QLatin1Char(' ') +
                        t.time().toString(QStringLiteral("HH:mm:ss")));
}

// The exit entry, the exit picture button and the window's own close box all end up here, so the
// question is asked in one place. Ignoring the event keeps the window open.
void TFrmmain::closeEvent(QCloseEvent* event) {
    const QString ask = GetLangText(QStringLiteral("Resource"), QStringLiteral("ExitSystem"),
                                    QStringLiteral("确定要退出考勤管理系统吗？   "));
    if (!platform::ConfirmBox(MainSettings.MsgCaption2, ask, this)) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace rotaworks
