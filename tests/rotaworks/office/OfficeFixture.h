// A program folder of its own with the office globals reset and dialogs scripted, for office tests.
#pragma once

#include "QtPrinters.h"
#include "ScriptedMessages.h"
#include "TempAppFolder.h"
#include "database/DataModule.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A program folder of its own, the office globals at their start values, scripted message boxes
// and modal dialogs, and the per-user store of layouts in the folder.
class OfficeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a text file (UTF-8) into the program folder.
    // Write a file into the program folder. A language file (".sta") written so is the one the
    // program starts with: the language is set again, as reading the settings at start-up does, so
    // that the next lookup reads it.
    void writeFile(const QString& name, const QString& text);
    void writeBytes(const QString& name, const QByteArray& bytes);
    // Connects the data module to the folder's database and creates the schema.
    void connect();
    QSqlDatabase db() { return dm->db(); }
    bool exec(const QString& sql);
    QVariant scalar(const QString& sql);
    QStringList columns(const QString& table);

    TempAppFolder folder;
    QTemporaryDir store;
    ScriptedMessages messages;
    std::unique_ptr<rotaworks::TDM> dm;
};
