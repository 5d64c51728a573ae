// Splits and stores the lines of the record import, listing the ones it cannot take.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>

namespace rotaworks {

class TDbTransaction;

// One punch of the record text file: Userid TAB Checktime TAB Sensorid TAB Checktype.
struct RecordLine {
    QString Userid;
    QString Checktime;
    QString Sensorid;
    QString Checktype;
};
RecordLine SplitRecordLine(const QString& line);

// The moment of a punch time text in year-month-day order ("2024-3-5 8:01:00", "2024-03-05" as
// midnight) in the database's form; empty when it is no moment.
QString RecordTimeText(const QString& text);

// The record import: every line of one file inside one transaction.
class TRecordImport {
public:
    enum class Result {
        Imported,
        UnknownEmployee, // no such Userid in Userinfo
        Duplicate,       // the employee has a punch at that moment already
        Invalid,         // the time is no moment
        Failed,          // any other database error: the import cannot go on
    };

    explicit TRecordImport(QSqlDatabase db);
    ~TRecordImport();

    bool Begin(QString* error);
    Result ImportLine(const QString& line, QString* error);
    bool Commit(QString* error);

private:
    QSqlDatabase db_;
    std::unique_ptr<TDbTransaction> transaction_;
    QSqlQuery findUser_;
    QSqlQuery insert_;
};

// The raw record text of one punch row, as the record browser writes and the import reads it: a
// punch at exactly midnight is written with its date alone.
QString RawRecordLine(const QString& userid, const QString& checkTime, const QString& sensorid,
                      const QString& checkType);

} // namespace rotaworks
