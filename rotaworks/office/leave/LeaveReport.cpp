// The printed leave report: title, column titles, one line per period and a footer.
#include "leave/LeaveReport.h"

#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "statistics/StatReports.h"

namespace rotaworks {

// Builds the printed leave report from captions in the current language and a source of rows.
// LeaveReportCell turns a cell name into its text, and LeaveReportDoc places those texts in the
// title, subtitle, header and footer. The periods are not read here: the document keeps a function
// that pulls them from the source whenever it is drawn.
QString LeaveReportCell(const QString& cell, const QDate& from, const QDate& to) {
    const QString name = cell.toLower();
    const QString section = QStringLiteral("Report_Leave");
    if (name == QLatin1String("cell1"))
        return GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Report_OP"),
                           QStringLiteral("制表：")) +
               CZY.Name;
    // Gives, for example, "2024-03-01 至 2024-03-31" when the fallback word is used.
    if (name == QLatin1String("cell2"))
        return from.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Report_Date"),
                           QStringLiteral("至")) +
               QLatin1Char(' ') + to.toString(QStringLiteral("yyyy-MM-dd"));
    if (name == QLatin1String("cell100"))
        return BasePar.Company + QLatin1Char(' ') +
               GetLangText(section, QStringLiteral("Cell100"), QStringLiteral("员工请假明细表"));
    static const std::pair<const char*, const char*> titles[] = {{"cell101", "姓名"},
                                                                 {"cell102", "编号"},
                                                                 {"cell103", "起止时间"},
                                                                 {"cell104", "类别"},
                                                                 {"cell105", "请假原因"}};
    for (const auto& t : titles)
        if (name == QLatin1String(t.first))
            return GetLangText(section, cell.left(1).toUpper() + cell.mid(1).toLower(),
                               QString::fromUtf8(t.second));
    return {};
}

ReportDoc LeaveReportDoc(const LeaveReportRows& rows, const QDate& from, const QDate& to) {
    const auto cell = [&](const char* name) { return LeaveReportCell(QString::fromLatin1(name), from, to); };
    ReportDoc doc;
    doc.title = cell("Cell100");
    doc.subtitle = cell("Cell2");
    doc.subtitleAlign = Qt::AlignRight;
    doc.footer = cell("Cell1");
    // Name, number, start, end, type, reason; the time caption stands over start and end.
    doc.columnWidths = {3, 3, 5, 5, 3, 6};
    // The empty fourth title keeps the header at six entries, matching the six widths and the six
    // values of each detail line.
    doc.headerRows = {
        {cell("Cell101"), cell("Cell102"), cell("Cell103"), QString(), cell("Cell104"), cell("Cell105")}};
    // The row source is captured by value because the document outlives this call. The sink is
    // captured by reference, which holds because it is used only while that drawing runs. Its
    // false is passed back to the source and stops the reading.
    doc.stream = [rows](const ReportLineSink& sink) {
        return rows([&sink](const LeaveReportRow& r) {
            return sink(
                {ReportLine::Detail, {r.Username, r.Userid, r.BeginTime, r.EndTime, r.LeaveType, r.Whys}});
        });
    };
    return doc;
}

} // namespace rotaworks
