// Puts the time table chosen in its list on the checked day rows of a slot grid.
#include "shifts/SlotTimeDialog.h"

#include "app/LangCaptions.h"
#include "database/DataModule.h"
#include "shifts/SlotGrid.h"
#include "widgets/FieldGrid.h"
#include "widgets/FormParts.h"
#include "widgets/OfficeBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace rotaworks {

// Lets the user choose one time table and tick days, then writes its name into the slot grid. The
// constructor opens the time tables and lists the grid's days once, so list item i stands for grid
// row i + 1 as long as the grid keeps its rows. S_OKClick collects the ticked rows, passes them to
// AddNameToRows and has ReportNotAdded name the days that held the table already. Only the grid
// changes; this code saves nothing to the database. The grid and data module are borrowed and must
// outlive the dialog.
TSlotTimeDialog::TSlotTimeDialog(TDM& dm, TSlotGrid* grid, const QString& section, const QString& title,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), grid_(grid), section_(section) {
    setObjectName(section);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Label1 = NamedLabel("Label1", QStringLiteral("选择要增加的时间段:"), this);
    DB_Time = new TFieldGrid(this);
    DB_Time->setObjectName(QStringLiteral("DB_Time"));
    DB_Time->setSortingEnabled(false);
    DB_Time->setSelectionMode(QAbstractItemView::SingleSelection);
    DB_Time->setDataSet(
        &dm_.TabTime,
        {{QStringLiteral("DB_TimeColumn1"), QStringLiteral("时段名称"), QStringLiteral("Timename")},
         {QStringLiteral("DB_TimeColumn2"), QStringLiteral("上班时间"), QStringLiteral("Intime")},
         {QStringLiteral("DB_TimeColumn3"), QStringLiteral("下班时间"), QStringLiteral("Outtime")}});
    DB_Time->showEveryColumn();
    Label2 = NamedLabel("Label2", QStringLiteral("选择要增加该时间段的日期:"), this);
    CB_List = new QListWidget(this);
    CB_List->setObjectName(QStringLiteral("CB_List"));
    C_selall = new QCheckBox(QStringLiteral("全选"), this);
    C_selall->setObjectName(QStringLiteral("C_selall"));
    S_OK = SpeedButton("S_OK", QStringLiteral("确定(&O)"), this);
    S_Exit = SpeedButton("S_Exit", QStringLiteral("取消(&C)"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(DB_Time, 1, 0);
    layout->addWidget(Label2, 0, 1);
    layout->addWidget(CB_List, 1, 1);
    layout->addWidget(C_selall, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(S_OK);
    buttons->addWidget(S_Exit);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(C_selall, &QCheckBox::toggled, this, &TSlotTimeDialog::C_selallClick);
    connect(S_OK, &QPushButton::clicked, this, &TSlotTimeDialog::S_OKClick);
    connect(S_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the time tables from the first, one unchecked item per day row of the grid.
    QString error;
    // A failed open is reported, but the dialog is still built and its list of days still filled.
    if (!dm_.TabTime.open(&error)) DatabaseErrorBox(error, this);
    if (dm_.TabTime.rowCount() > 0) DB_Time->selectSourceRow(0);
    for (int r = 1; r <= grid_->DayCount(); ++r) {
        // Naming the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(grid_->Cell(r, 0), CB_List);
        // The items are not selectable, so a day is chosen by its check box alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Captions are looked up at each show under `section_`, so derived dialogs share this code and
// differ by the section they pass.
void TSlotTimeDialog::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    ApplyWindowCaption(this, section_);
    ApplyControlCaptions(this, section_);
    // The key is spelled C_Selall while the object is named C_selall, so this caption is fetched
    // explicitly; the present text is the fallback.
    C_selall->setText(GetLangText(section_, QStringLiteral("C_Selall.Caption"), C_selall->text()));
    DB_Time->applyCaptions(section_);
    QDialog::showEvent(event);
}

// Sets every day to the box's state and overrides single ticks. Unticking one day afterwards does
// not change the box.
void TSlotTimeDialog::C_selallClick() {
    const Qt::CheckState state = C_selall->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < CB_List->count(); ++i)
        CB_List->item(i)->setCheckState(state);
}

void TSlotTimeDialog::S_OKClick() {
    const int row = DB_Time->currentSourceRow();
    // Without a chosen time table nothing is added, and the dialog still closes as accepted.
    if (row >= 0) {
        auto field = [&](const char* name) {
            return dm_.TabTime.fieldValue(row, QString::fromLatin1(name)).toString();
        };
        const QString name = field("Timename");
        std::vector<int> rows;
        // Item 0 is the first day, which is grid row 1.
        for (int i = 0; i < CB_List->count(); ++i)
            if (CB_List->item(i)->checkState() == Qt::Checked) rows.push_back(i + 1);
        const QStringList reported = AddNameToRows(grid_, rows, name);
        ReportNotAdded(reported,
                       name + QStringLiteral("(") + field("Intime") + QStringLiteral("-") + field("Outtime") +
                           QStringLiteral(")"),
                       this);
    }
    // Accepted also when no day was ticked or some were refused, so the result does not prove that
    // the grid changed.
    accept();
}

} // namespace rotaworks
