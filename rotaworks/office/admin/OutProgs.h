// The external programs operators register, one menu entry each, and their launch.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace rotaworks {

// The external programs that the operators register (table `OutProg`), one menu entry each, and
// the launch of a program file.

struct TOutProg {
    int Progid = 0;
    QString ProgName;
    QString ProgPath;
};

// Every row in table order; false with the database's message when the table cannot be read.
bool ReadOutProgs(const QSqlDatabase& db, std::vector<TOutProg>& rows, QString* error = nullptr);
// Inserts a row (its new Progid set in `row`) or changes the row of `row.Progid`.
bool InsertOutProg(const QSqlDatabase& db, TOutProg& row, QString* error = nullptr);
bool UpdateOutProg(const QSqlDatabase& db, const TOutProg& row, QString* error = nullptr);
bool DeleteOutProg(const QSqlDatabase& db, int progid, QString* error = nullptr);

enum class LaunchResult { Started, NotFound, Failed };

// The program file a stored path names: a relative path is taken in the program folder, never
// looked up along the search path.
QString ProgramFile(const QString& path);
// Starts an existing executable file directly (no shell, no arguments) with the program folder as
// its working folder, and does not wait for it. NotFound when no such file exists, Failed when it
// is no executable or cannot be started.
LaunchResult LaunchProgram(const QString& path);

// The communication program's executable beside this program.
QString PolldeskFile();

} // namespace rotaworks
