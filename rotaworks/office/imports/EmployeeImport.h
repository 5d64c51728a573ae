// Splits and stores the lines and rows of the employee import, placing each in its department.
#pragma once

#include "DbStatement.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace rotaworks {

// One employee of the employee text file: Userid TAB Name TAB department name.
struct EmployeeLine {
    QString Userid;
    QString Name;
    QString Deptname;
};
EmployeeLine SplitEmployeeLine(const QString& line);

// The spreadsheet's columns 1 to 14, in order, as the `Userinfo` columns they fill; column 3 holds
// a department name.
inline constexpr int kEmployeeSheetColumns = 14;
// Row 1 holds headings; rows 2 to 20001 are read (20,000 employees at most).
inline constexpr int kEmployeeSheetRows = 20001;

// A date cell's text as a database date ("yyyy-MM-dd"): year-month-day with "-", "/" or "." and
// an optional time of day, or a serial day number of the spreadsheet scale; empty when it is none.
QString EmployDateText(const QString& text);

// The employee import: every line or row of one file inside one transaction, each line in a part
// of its own, so a refused line is undone alone on either engine. An employee that exists is
// updated, another is added; neither may lie outside the operator's departments.
class TEmployeeImport {
public:
    enum class Result {
        Imported,
        Invalid,    // no employee number (text)
        NoDate,     // a date cell that is no date (spreadsheet): the run ends, what is stored stays
        Rejected,   // the database refused the row (a constraint), or the text line holds a byte
                    // that is no character of the file's encoding: listed, the import goes on
        TooLong,    // a text longer than its column: listed, the import goes on
        OutOfScope, // the employee or the department lies outside the operator's departments
        Failed,     // any other database error: the import cannot go on
    };

    // `deptIds`: the operator's departments, as a comma-separated list of ids.
    TEmployeeImport(QSqlDatabase db, const QString& deptIds);
    ~TEmployeeImport();

    bool Begin(QString* error);
    // A line of the text file: number, name (kept when empty) and department. `undecodable`: the
    // line holds bytes that are no character of the file's encoding, and cannot be stored.
    Result ImportLine(const QString& line, bool undecodable, QString* error);
    // A spreadsheet row: the cells of columns 1 to 14 (missing ones empty); every column is written.
    Result ImportRow(const QStringList& cells, QString* error);
    bool Commit(QString* error);

    // The Deptid of the department of that name, else of the department with the smallest Deptid;
    // null when there is no department at all.
    bool DeptidOf(const QString& name, QVariant* deptid, QString* error);

private:
    Result write(const QString& updateSql, const QString& insertSql, const QVariantMap& values,
                 QString* error);
    // `reached` tells whether the operator reaches the department: one of theirs, or none at all
    // (missing or deleted) for an operator who holds every department. False on a database error.
    bool inScope(const QVariant& deptid, bool* reached, QString* error);

    QSqlDatabase db_;
    QList<int> scope_;
    bool wholeCompany_ = false;
    std::unique_ptr<tallydb::TDbTransaction> transaction_;
};

} // namespace rotaworks
