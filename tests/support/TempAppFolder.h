// A fresh program folder per test, and whether the database tests run against a server.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// True when the database tests run against a PostgreSQL server: TALLY_TEST_PG holds the
// connection setting of a server where the tests may create and drop databases.
bool ServerTests();

// For a test of something only the SQLite file has (its maintenance, its journal): skipped when
// the tests run against a server.
#define SKIP_ON_SERVER(what)                                                                      \
    do {                                                                                          \
        if (ServerTests()) GTEST_SKIP() << "SQLite's own: " << (what);                              \
    } while (false)

// A fresh program folder for one test: AppPath points at it (with a Log folder) for the test's life.
class TempAppFolder {
public:
    TempAppFolder();
    ~TempAppFolder();
    QString path() const; // with trailing separator
    QString file(const QString& name) const { return path() + name; }
    // Reads a whole text file of the folder (empty when missing).
    QString readText(const QString& name) const;
    // The connection setting of the test's shared database: "Tallydb.db" in this folder, or, when
    // the tests run against a server, a fresh database of its own there (dropped with the folder).
    QString dbConnection();
    // Removes the shared database (no connection may be open to it): the next dbConnection() names
    // a fresh one.
    void removeDatabase();
    // When the tests run against a server and the test wrote no settings file of its own: writes
    // RotaCheck.dat naming the test's database, so that a program started in the folder opens it.
    void pointProgramsAtServer();

private:
    QTemporaryDir dir_;
    QString serverDatabase_;
};
