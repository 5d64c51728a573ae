// The compare-photo dialog: lists, downloads, shows and deletes a terminal's photos.
#include "records/UnitAttPic.h"

#include "DialogParts.h"
#include "app/CommandRun.h"
#include "app/MemTableModel.h"
#include "app/UnitDM.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "terminal/AttPhotos.h"
#include "terminal/MachineInfo.h"
#include "widgets/GridColumns.h"
#include "widgets/GridRows.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace polldesk {

// Set by the constructor and reset by the destructor, so it is null until a dialog exists and has
// to be checked before use.
TFrmAttPic* FrmAttPic = nullptr;

namespace {

constexpr int kFetchedColumn = 4;
// Zero-based position of USecond in the column list that the constructor builds. Reordering that
// list without changing this number would hide a different column.
constexpr int kSecondsColumn = 5;

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// provides it on every way out of the scope, and copying is deleted because a copy would restore a
// second time.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The rows live in DM->MemAttPic when DM exists, and in the dialog's own table otherwise. The
// shared table is only borrowed, so it has to outlive the dialog; the rest of the class reaches
// either one through table_.
TFrmAttPic::TFrmAttPic(TFrmMain* main)
    : QDialog(main, Qt::Dialog), main_(main), table_(DM ? &DM->MemAttPic : &own_) {
    setObjectName(QStringLiteral("FrmAttPic"));
    setWindowTitle(QStringLiteral("比对图像管理"));
    FrmAttPic = this;

    model_ = new MemTableModel<MemAttPicRow>(*table_, this);
    columns_ = new TGridColumns(QStringLiteral("cxGrid1DBTableView1"),
                                {{QStringLiteral("Lsh"), QStringLiteral("序号"), {}},
                                 {QStringLiteral("Ucode"), QStringLiteral("编号"), {}},
                                 {QStringLiteral("Uname"), QStringLiteral("姓名"), {}},
                                 {QStringLiteral("Utime"), QStringLiteral("时间"), {}},
                                 // Whether the photo has its file, looked up at every repaint.
                                 {QString(), QStringLiteral("已获取"),
                                  [this](int row, int role) -> QVariant {
                                      // This column has no field behind it and answers two roles
                                      // only: FetchedRole with a plain bool, the decoration role
                                      // with the icon for the same state. Nothing is cached, so a
                                      // repaint is enough to show a newly downloaded file.
                                      if (role != Qt::DecorationRole && role != FetchedRole) return {};
                                      const QString file = photoFile(row);
                                      const bool fetched = !file.isEmpty() && QFileInfo::exists(file);
                                      if (role == FetchedRole) return fetched;
                                      return PresenceIcon(fetched);
                                  }},
                                 {QStringLiteral("USecond"), QStringLiteral("秒数"), {}}},
                                model_, this);
    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(columns_);
    // Hidden from the user only: the download and delete handlers take USecond straight from the
    // table to build the photo's key.
    cxGrid1DBTableView1->setColumnHidden(kSecondsColumn, true);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->horizontalHeader()->setSectionsMovable(false);
    platform::FitColumnTo(cxGrid1DBTableView1, 3, platform::MomentSample);

    S_ReadInfo = button(this, "S_ReadInfo", QStringLiteral("获取比对图像信息"));
    S_ReadFile = button(this, "S_ReadFile", QStringLiteral("获取选择记录的图像文件"));
    S_Delall = button(this, "S_Delall", QStringLiteral("删除全部图像"));
    S_Delsel = button(this, "S_Delsel", QStringLiteral("删除选择的图像"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {S_ReadInfo, S_ReadFile, S_Delall, S_Delsel})
        buttons->addWidget(b);
    buttons->addStretch();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The click handler scales photos to Image1->size(), so the fixed size keeps that target at
    // 320 by 240 whatever the dialog's size.
    Image1->setFixedSize(320, 240);
    Image1->setAlignment(Qt::AlignCenter);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(Image1, 0, Qt::AlignCenter);

    PB_ = new QProgressBar(this);
    PB_->setObjectName(QStringLiteral("PB_"));
    PB_->setTextVisible(false);
    // A range of 0 to 0 would make Qt draw a moving busy indicator, so the idle bar uses a maximum
    // of 1. SetProgress keeps the same minimum.
    PB_->setRange(0, 1);
    PB_->setValue(0);

    auto* body = new QHBoxLayout;
    body->addWidget(cxGrid1DBTableView1, 1);
    body->addWidget(Panel1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    layout->addWidget(PB_);
    resize(900, 420);

    connect(S_ReadInfo, &QPushButton::clicked, this, &TFrmAttPic::S_ReadInfoClick);
    connect(S_ReadFile, &QPushButton::clicked, this, &TFrmAttPic::S_ReadFileClick);
    connect(S_Delall, &QPushButton::clicked, this, &TFrmAttPic::S_DelallClick);
    connect(S_Delsel, &QPushButton::clicked, this, &TFrmAttPic::S_DelselClick);
    connect(cxGrid1DBTableView1, &QAbstractItemView::clicked, this,
            &TFrmAttPic::cxGrid1DBTableView1CellClick);
}

TFrmAttPic::~TFrmAttPic() {
    // The comparison keeps an older dialog, destroyed late, from wiping the pointer to a newer
    // one.
    if (FrmAttPic == this) FrmAttPic = nullptr;
}

void TFrmAttPic::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    QDialog::showEvent(event);
}

// QDialog passes accept(), reject() and closing the window through done(), so clearing here
// empties the list however the dialog ends.
void TFrmAttPic::done(int result) {
    model_->clear();
    QDialog::done(result);
}

QString TFrmAttPic::caption() const {
    // Terminal number 3 named Gate becomes "3[Gate]".
    return QString::number(MachineInfo.ClientNumber) + QLatin1Char('[') + MachineInfo.Name + QLatin1Char(']');
}

QString TFrmAttPic::photoFile(int row) const {
    // A row outside the table gives an empty path, which callers test before looking for the file.
    if (row < 0 || row >= static_cast<int>(table_->rows.size())) return {};
    const MemAttPicRow& r = table_->rows[static_cast<size_t>(row)];
    // The local file is found by Ucode and the Utime text, whereas the terminal's key is made from
    // Ucode and USecond.
    return AttPicFilePath(r.Ucode, r.Utime);
}

std::vector<int> TFrmAttPic::selectedRows() const {
    return SelectedGridRows(cxGrid1DBTableView1);
}

// Goes through two indexes: n counts within batch_, whose entry is the row in the table. With
// batch_ holding 4 and 7, n = 1 reads table row 7. Both are checked because batch_ outlives the
// download that filled it, while the table can be cleared in between. On false, `row` is left
// untouched.
bool TFrmAttPic::SelectedRow(int n, CoreHost::AttPicRowTexts& row) const {
    if (n < 0 || n >= static_cast<int>(batch_.size())) return false;
    const int r = batch_[static_cast<size_t>(n)];
    if (r < 0 || r >= static_cast<int>(table_->rows.size())) return false;
    row.Ucode = table_->rows[static_cast<size_t>(r)].Ucode;
    row.Utime = table_->rows[static_cast<size_t>(r)].Utime;
    return true;
}

void TFrmAttPic::SetProgress(int position, int maximum) {
    PB_->setRange(0, std::max(maximum, 1));
    PB_->setValue(std::clamp(position, 0, std::max(maximum, 1)));
}

void TFrmAttPic::S_ReadInfoClick() {
    const platform::BusyButton busy(S_ReadInfo);
    const WaitCursor wait;
    // Emptied before the download, so that rows from an earlier read are not left standing if this
    // one fails.
    model_->clear();
    if (!DownloadAttPicInfo(*main_, caption(), MachineInfo.DeviceId))
        main_->InfoBox(MessageText("Msg178", "获取比对图像信息失败"));
    model_->refresh();
}

void TFrmAttPic::S_ReadFileClick() {
    // Kept in a member rather than a local because SelectedRow looks rows up in it by the position
    // that the loop below passes to DownloadAttPic. Changing the selection later does not alter
    // the batch.
    batch_ = selectedRows();
    if (batch_.empty()) return;
    if (!main_->ConfirmBox(MessageText("Msg185", " 确定要读取选中记录的图像吗？"))) return;
    SetProgress(0, static_cast<int>(batch_.size()));
    bool ok = true;
    {
        // The inner block ends the busy state and the wait cursor before the closing message box
        // opens.
        const platform::BusyButton busy(S_ReadFile);
        const WaitCursor wait;
        // The first failure ends the batch. Photos already fetched stay, and the bar stops at the
        // number that succeeded.
        for (size_t i = 0; i < batch_.size() && ok; ++i) {
            ProcessMessages();
            const MemAttPicRow& row = table_->rows[static_cast<size_t>(batch_[i])];
            ok = DownloadAttPic(*main_, caption(), MachineInfo.DeviceId, AttPicKey(row.Ucode, row.USecond),
                                static_cast<int>(i));
            if (ok) PB_->setValue(static_cast<int>(i) + 1);
        }
    }
    // Makes the fetched column look for the files again. It also runs after a failure, since
    // earlier photos of the batch may have arrived.
    columns_->refresh();
    main_->InfoBox(ok ? MessageText("Msg187", "读取图像完成！") : MessageText("Msg186", "读取图像失败！"));
}

void TFrmAttPic::S_DelselClick() {
    // A local list is enough here: DeleteAttPic receives the photo's key and no position in the
    // batch.
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) return;
    if (!main_->ConfirmBox(MessageText("Msg184", " 确定要删除选中的图像吗？"))) return;
    SetProgress(0, static_cast<int>(rows.size()));
    bool ok = true;
    {
        const platform::BusyButton busy(S_Delsel);
        const WaitCursor wait;
        for (size_t i = 0; i < rows.size() && ok; ++i) {
            ProcessMessages();
            const MemAttPicRow& row = table_->rows[static_cast<size_t>(rows[i])];
            ok = DeleteAttPic(*main_, caption(), MachineInfo.DeviceId, AttPicKey(row.Ucode, row.USecond));
            if (ok) PB_->setValue(static_cast<int>(i) + 1);
        }
        if (ok) {
            // Rows are erased together after the loop because erasing inside it would shift the
            // indexes still waiting: with rows 2 and 5, removing 2 first would move 5 to 4.
            EraseTableRows(*table_, rows);
            model_->refresh();
        }
    }
    main_->InfoBox(ok ? MessageText("Msg183", "删除图像完成！") : MessageText("Msg182", "删除图像失败！"));
}

void TFrmAttPic::S_DelallClick() {
    if (!main_->ConfirmBox(MessageText("Msg181", " 确定要删除所有的图像吗？"))) return;
    bool ok = false;
    {
        const platform::BusyButton busy(S_Delall);
        const WaitCursor wait;
        // One call with kAllAttPicsKey replaces the loop over rows, so the selection plays no part
        // and the progress bar is not moved.
        ok = DeleteAttPic(*main_, caption(), MachineInfo.DeviceId, kAllAttPicsKey);
        model_->clear();
    }
    main_->InfoBox(ok ? MessageText("Msg183", "删除图像完成！") : MessageText("Msg182", "删除图像失败！"));
}

void TFrmAttPic::cxGrid1DBTableView1CellClick() {
    const std::vector<int> rows = selectedRows();
    QPixmap photo;
    // A photo is shown only for a single selected row; with none or several the picture is
    // cleared.
    if (rows.size() == 1) {
        const QString file = photoFile(rows.front());
        if (!file.isEmpty() && QFileInfo::exists(file)) photo.load(file);
    }
    // A null pixmap covers every case without a picture: no single row, no file, or a file that
    // could not be loaded. Otherwise the photo is fitted without distortion, so 480 by 640 becomes
    // 180 by 240.
    if (photo.isNull())
        Image1->clear();
    else
        Image1->setPixmap(photo.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace polldesk
