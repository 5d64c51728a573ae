#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test: AppPath points at it (with a Log folder) for the test's life.
class TempAppFolder {
public:
    TempAppFolder();
    ~TempAppFolder();
    QString path() const; // with trailing separator
    QString file(const QString& name) const { return path() + name; }
    // Reads a whole text file of the folder (empty when missing).
    QString readText(const QString& name) const;

private:
    QTemporaryDir dir_;
};
