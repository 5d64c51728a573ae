// Splits and stores the lines of the record import, listing the ones it cannot take.
#pragma once

#include "PunchImport.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rotaworks {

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

// The record import: every line of one file inside one transaction, stored a share of lines at a
// time (a statement per line would cost a server a round trip each). A share is as many lines as
// fit in a turn of the window: it ends once its lines and their storing would take longer.
class TRecordImport {
public:
    enum class Result {
        Imported,
        UnknownEmployee, // no such Userid in Userinfo
        // A known employee's punch that cannot be stored: the employee has a punch at that moment
        // already (stored or earlier in the file), the time is no moment, a text is wider than its
        // column, or the line holds a byte that is no character of the file's encoding.
        NotStored,
        Invalid, // the line holds a NUL character
    };
    // The most lines of one share.
    static constexpr qsizetype kShare = 1000;
    // How long a share may keep the window from its events, in milliseconds.
    static constexpr qint64 kTurnMs = 25;
    // Gives the next line of the file; false at the end of its contents, with the reason in `error`
    // when the file could not be read to its end. `undecodable`: the line holds bytes that are no
    // character of the file's encoding (ImportLineReader::Undecodable): it cannot be stored.
    using NextLine = std::function<bool(QString* line, bool* undecodable, QString* error)>;
    // Told after each share is stored: its lines and the result of each. Returning false stops the
    // import there: what is stored so far stays.
    using ShareDone = std::function<bool(const QStringList& lines, const std::vector<Result>& results)>;

    explicit TRecordImport(QSqlDatabase db);

    // Imports the lines `next` gives, a share at a time; false with the reason when the database
    // failed or the file could not be read, and then none of them is stored.
    bool Run(const NextLine& next, const ShareDone& done, QString* error);

private:
    // Looks at line `entry` of the share (`undecodable`: see NextLine): its result, and its punch added for
    // storing when it is one.
    bool takeLine(qsizetype entry, const QString& line, bool undecodable, Result* result, QString* error);
    // Stores the punches of the share and tells each line's result of it.
    bool storeShare(std::vector<Result>* results, QString* error);

    QSqlDatabase db_;
    tallydb::PunchImport punches_;
};

// The raw record text of one punch row, as the record browser writes and the import reads it: a
// punch at exactly midnight is written with its date alone.
QString RawRecordLine(const QString& userid, const QString& checkTime, const QString& sensorid,
                      const QString& checkType);

} // namespace rotaworks
