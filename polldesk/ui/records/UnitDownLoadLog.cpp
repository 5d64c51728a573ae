// Shows the stored operation-log entries of the current terminal between two moments.
#include "records/UnitDownLoadLog.h"

#include "Clock.h"
#include "DialogParts.h"
#include "MessageBox.h"
#include "app/LangText.h"
#include "app/MemTableModel.h"
#include "main/LangForm.h"
#include "main/UnitMain.h"
#include "records/OperationLog.h"
#include "terminal/MachineInfo.h"
#include "widgets/PagedGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace polldesk {

namespace {
// The language section for the two actor names in data(). It has the same text as the dialog's
// object name.
const QString kSection = QStringLiteral("FrmDownLoadLog");
// One caption for each column of the SELECT in cxButton1Click, in the same order. The column
// numbers in data() and in the constructor count along this list too, so a change of order has to
// be made in all these places.
const char* const kCaptions[] = {"序号", "编号", "姓名", "日期/时间", "机器号", "日志"};
} // namespace

// The log entries found, read a page at a time; the two actors that are no employee are named.
class DownLoadLogModel : public PagedGridModel {
public:
    // captions() can be called here only because it is static: its result is needed before the
    // base class, and so the object, is constructed.
    explicit DownLoadLogModel(QObject* parent)
        : PagedGridModel(captions(), QStringLiteral("cxGrid3DBTableView1Column"), parent) {}

    // Replaces only the displayed text; other roles and invalid indexes go to the base class. The
    // stored values stay untouched, so the names follow the language text and not the database.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return PagedGridModel::data(index, role);
        // The user number is taken from column 1 whichever column is asked for, because the name
        // in column 2 depends on it as well.
        const QString user = value(index.row(), 1).toString();
        // Entries made over the link carry a reserved user number; a word takes the place of that
        // number.
        if (index.column() == 1 && user == QString::number(kOpLogLinkUser))
            return GetLangText(kSection, QStringLiteral("Communication"), QStringLiteral("通讯"));
        // User 0 is named here whatever the join found, so the entry needs no row in Userinfo.
        if (index.column() == 2 && user == QLatin1String("0"))
            return GetLangText(kSection, QStringLiteral("Admin"), QStringLiteral("系统管理员"));
        // A null becomes an empty string, so an entry whose user has no row in Userinfo shows a
        // blank name.
        return value(index.row(), index.column()).toString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Centres the column captions only; the vertical header and the other roles keep the base
        // class's answer.
        if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return int(Qt::AlignCenter);
        return PagedGridModel::headerData(section, orientation, role);
    }

private:
    static QStringList captions() {
        QStringList c;
        // The captions are narrow strings holding Chinese text, so they have to be decoded as
        // UTF-8.
        for (const char* caption : kCaptions)
            c << QString::fromUtf8(caption);
        return c;
    }
};

// Builds the range row above the grid. The date and time fields get their values in showEvent, and
// the grid has no entries until the query button is pressed.
TFrmDownLoadLog::TFrmDownLoadLog(TFrmMain* main) : QDialog(main, Qt::Dialog), main_(main) {
    setObjectName(QStringLiteral("FrmDownLoadLog"));
    setWindowTitle(QStringLiteral("查看日志"));
    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit2 = new QDateEdit(this);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    for (QDateEdit* d : {cxDateEdit1, cxDateEdit2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    cxTimeEdit1 = new QTimeEdit(this);
    cxTimeEdit1->setObjectName(QStringLiteral("cxTimeEdit1"));
    cxTimeEdit2 = new QTimeEdit(this);
    cxTimeEdit2->setObjectName(QStringLiteral("cxTimeEdit2"));
    for (QTimeEdit* t : {cxTimeEdit1, cxTimeEdit2})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    Label1 = new QLabel(QStringLiteral("开始时间"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(cxDateEdit1);
    Label2 = new QLabel(QStringLiteral("结束时间"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(cxDateEdit2);
    cxButton1 = new QPushButton(QStringLiteral("查询"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));

    AQDownLoadLog = new DownLoadLogModel(this);
    cxGrid3DBTableView1 = new QTableView(this);
    cxGrid3DBTableView1->setObjectName(QStringLiteral("cxGrid3DBTableView1"));
    // The model comes before the column settings below, which need the columns to exist.
    cxGrid3DBTableView1->setModel(AQDownLoadLog);
    // Logid is hidden but stays in the model: the query sorts by it, and dropping it would shift
    // the column numbers used elsewhere.
    cxGrid3DBTableView1->setColumnHidden(0, true);
    cxGrid3DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid3DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid3DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid3DBTableView1->verticalHeader()->hide();
    cxGrid3DBTableView1->horizontalHeader()->setSectionsMovable(false);
    cxGrid3DBTableView1->horizontalHeader()->setStretchLastSection(true);
    // Column 3 holds the moment of the entry, so its width is taken from a sample moment and not
    // from the caption.
    platform::FitColumnTo(cxGrid3DBTableView1, 3, platform::MomentSample);

    auto* range = new QHBoxLayout;
    range->addWidget(Label1);
    range->addWidget(cxDateEdit1);
    range->addWidget(cxTimeEdit1);
    range->addSpacing(12);
    range->addWidget(Label2);
    range->addWidget(cxDateEdit2);
    range->addWidget(cxTimeEdit2);
    range->addWidget(cxButton1);
    range->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    // The stretch of 1 gives the grid the height gained when the dialog is enlarged, while the
    // range row keeps its own.
    layout->addWidget(cxGrid3DBTableView1, 1);
    resize(800, 480);
    connect(cxButton1, &QPushButton::clicked, this, &TFrmDownLoadLog::cxButton1Click);
}

// Each show starts afresh with the whole of today and no open query, so entries found earlier,
// perhaps for another terminal, do not linger. Since both bounds are left out, the default range
// finds an entry at 00:00:01 but not one at 00:00:00.
void TFrmDownLoadLog::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    const QDate today = platform::now().date();
    cxDateEdit1->setDate(today);
    cxDateEdit2->setDate(today);
    cxTimeEdit1->setTime(QTime(0, 0, 0));
    cxTimeEdit2->setTime(QTime(23, 59, 59));
    AQDownLoadLog->closeQuery();
    QDialog::showEvent(event);
}

// Runs the query for the terminal that is current at the moment of the click. A start equal to or
// later than the end is not rejected; no moment can lie between such bounds, so the result is
// empty.
void TFrmDownLoadLog::cxButton1Click() {
    // Joins a date and a time into 19 characters, largest unit first and padded with zeros, so
    // that the order of the texts is also the order of the moments.
    const auto moment = [](const QDateEdit* date, const QTimeEdit* time) {
        return date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               time->time().toString(QStringLiteral("HH:mm:ss"));
    };
    // The LEFT JOIN keeps entries whose user is not in Userinfo; an inner join would lose those of
    // the two actors that data() names. The values are bound to placeholders and not pasted into
    // the SQL.
    QString error;
    // Logid breaks ties of the moment, so that no entry is repeated or missed from page to page.
    if (!AQDownLoadLog->openQuery(
            main_->Database().connectionName(),
            QStringLiteral(
                "SELECT UserCtrlLog.Logid, UserCtrlLog.Userid, Userinfo.Name, UserCtrlLog.CheckTime, "
                "UserCtrlLog.Clientid, UserCtrlLog.ULog FROM UserCtrlLog LEFT JOIN Userinfo "
                "ON UserCtrlLog.Userid = Userinfo.Userid WHERE Clientid = :A1 "
                "AND (CheckTime > :A2 AND CheckTime < :A3) ORDER BY CheckTime DESC, Logid DESC"),
            {{QStringLiteral(":A1"), QString::number(MachineInfo.DeviceId)},
             {QStringLiteral(":A2"), moment(cxDateEdit1, cxTimeEdit1)},
             {QStringLiteral(":A3"), moment(cxDateEdit2, cxTimeEdit2)}},
            &error))
        platform::ErrorBox(InfoCaption, error, this);
}

} // namespace polldesk
