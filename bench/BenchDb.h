// Opens the database a benchmark's --db names, file or server, and throw-away databases on a server.
#pragma once

#include <QString>

// The database a benchmark's --db names: a connection setting as the programs keep it
// ("Provider=SQLite;Data Source=…" or "Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…"), or
// else the path of an SQLite file.
QString BenchConnection(const QString& fileOrSetting);
// True when --db names a database server.
bool NamesServer(const QString& fileOrSetting);
// Opens it as connection `name`; false with the reason on stderr.
bool OpenBenchDatabase(const QString& name, const QString& fileOrSetting);

// A fresh database of its own for one run, on the server a setting names (the setting's user needs
// the right to create databases): created empty, dropped with all its connections at the end. The
// setting's own database is only used to create and drop it.
class ThrowAwayDatabase {
public:
    explicit ThrowAwayDatabase(const QString& serverSetting);
    ~ThrowAwayDatabase();
    ThrowAwayDatabase(const ThrowAwayDatabase&) = delete;
    ThrowAwayDatabase& operator=(const ThrowAwayDatabase&) = delete;

    bool ok() const { return !name_.isEmpty(); }
    // The setting of the new database.
    QString setting() const { return setting_; }

private:
    QString server_;
    QString name_;
    QString setting_;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long long ProcStatusKb(const char* field);
// The peak resident memory since the last ResetPeakMemory, in MB; -1 when it cannot be read.
double PeakMemoryMb();
// Starts the peak resident memory again from the present use.
void ResetPeakMemory();
