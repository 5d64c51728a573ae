// Edits the attendance-state captions in Status and sends them to the checked terminals.
#include "terminals/UnitStatus.h"

#include "Schema.h"
#include "SqlDialect.h"
#include "TypingLimit.h"
#include "app/LangText.h"
#include "app/MemTableModel.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace polldesk {

namespace {

// Edits the Status table in a grid and sends the captions to the terminals. FormShow() loads the
// rows into QryStatus, and each changed field is written to the database as it is committed.
// S_SetClick() starts the batch and then closes the dialog. However the dialog closes, done() runs
// FormClose(), which stores what is pending, empties the model and calls
// tallydb::LoadStatusTable(). Since closed_ is not reset and the model loses its table there, one
// dialog object serves one showing.
enum StatusColumn { ColStatusid = 0, ColStatusChar = 1, ColStatusText = 2 };

// The three columns of `Status`, each under the name by which the language texts address it;
// the state number itself is not editable.
class StatusModel : public QSqlTableModel {
public:
    StatusModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db) {
        setTable(tallydb::QuotableTableName(db, QStringLiteral("Status")));
        // This takes effect at the next select(), so rows come in ascending Statusid order, the
        // order the dialog's hint asks the user to follow.
        setSort(ColStatusid, Qt::AscendingOrder);
        setEditStrategy(QSqlTableModel::OnFieldChange);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QSqlTableModel::flags(index);
        if (index.column() == ColStatusid) f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Sections count from 0 but the names from 1: section 2 answers with
        // cxGrid1DBTableView1Column3. Captions and the remaining roles come from the base class.
        if (orientation == Qt::Horizontal && role == ColumnNameRole && section >= 0 && section < 3)
            return QStringLiteral("cxGrid1DBTableView1Column%1").arg(section + 1);
        return QSqlTableModel::headerData(section, orientation, role);
    }
};

// The column widths of the table: a code of two characters, a caption of fifty.
class LengthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base delegate picks the editor by the type of the value. The limit applies only when
    // that is a line edit; another kind of editor, such as a spin box for a number, passes through
    // unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            platform::LimitTyping(line, index.column() == ColStatusChar ? 2 : 50);
        return editor;
    }
};

} // namespace

TFrmStatus::TFrmStatus(TFrmMain* main) : QDialog(main, Qt::Dialog), main_(main) {
    setObjectName(QStringLiteral("FrmStatus"));
    setWindowTitle(QStringLiteral("状态设置"));
    Label1 = new QLabel(QStringLiteral("必须由小到大按顺序进行设置！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    QryStatus = new StatusModel(this, main->Database());
    QryStatus->setObjectName(QStringLiteral("QryStatus"));
    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(QryStatus);
    cxGrid1DBTableView1->setItemDelegate(new LengthDelegate(cxGrid1DBTableView1));
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->horizontalHeader()->setSectionsMovable(false);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Header clicks must not reorder the rows, which stay sorted by state number.
    cxGrid1DBTableView1->setSortingEnabled(false);
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(cxGrid1DBTableView1);

    S_Set = new QPushButton(QStringLiteral("更新到选择的终端"), this);
    S_Set->setObjectName(QStringLiteral("S_Set"));
    S_Set->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(Label1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(S_Set);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(bottom);
    resize(420, 480);

    connect(S_Set, &QPushButton::clicked, this, &TFrmStatus::S_SetClick);
}

void TFrmStatus::FormShow() {
    QryStatus->select();
    const char* const captions[] = {"状态值", "表示字符", "状态描述说明"};
    // The built-in captions are set before ApplyFormLanguage(), so that language texts can still
    // replace them.
    for (int c = 0; c < 3; ++c)
        QryStatus->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]));
    ApplyFormLanguage(this);
    // The hint label takes the language's font on top of its own. A FontSize of 0 or less keeps
    // the label's size, since setPointSize() takes only positive values.
    QFont font = Label1->font();
    font.setFamily(LangFont.FontName);
    if (LangFont.FontSize > 0) font.setPointSize(LangFont.FontSize);
    Label1->setFont(font);
}

void TFrmStatus::S_SetClick() {
    S_Set->setEnabled(false);
    // The batch has to run before accept(), because accept() leads through done() to FormClose(),
    // which empties the model. The dialog closes whatever the batch achieved.
    main_->BatchSetStatusList();
    S_Set->setEnabled(true);
    accept();
}

void TFrmStatus::FormClose() {
    // A second call would submit and reload again on a model that has already been cleared, so
    // only the first one works.
    if (closed_) return;
    closed_ = true;
    // The order matters: submitAll() stores pending edits that clear() would drop, and clear()
    // ends the model's query on Status before LoadStatusTable() works on that table.
    QryStatus->submitAll();
    QryStatus->clear();
    QSqlDatabase db = main_->Database();
    QString error;
    // A failed reload does not keep the dialog open; its error text goes to the main window's log
    // with a time stamp.
    if (!tallydb::LoadStatusTable(db, &error)) main_->AppendInfo(MemoTimeStamp() + error);
}

// accept(), reject(), Escape and the close box all arrive here in a QDialog. FormClose() goes
// first, so the table is stored and reloaded before the dialog hides and its finished() signal is
// sent.
void TFrmStatus::done(int result) {
    FormClose();
    QDialog::done(result);
}

} // namespace polldesk
