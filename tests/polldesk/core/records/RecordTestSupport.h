// A fresh database and a simulated terminal with punches, for the record tests.
#pragma once

#include "QtPrinters.h"
#include "SimRecords.h"
#include "SimTerminal.h"
#include "SimTransport.h"
#include "TempAppFolder.h"
#include "app/CoreHost.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// The main window as the record transfers see it, with a hook on the progress bar: tests act
// between two batches through it.
class TestHost : public polldesk::CoreHost {
public:
    void SetProgressPosition(int position) override {
        CoreHost::SetProgressPosition(position);
        if (onProgress) onProgress(position);
    }
    std::function<void(int)> onProgress;
};

// A fresh database and a simulated terminal with a record store, reached over loopback TCP with
// the link open; terminal 1, number 1, new time format, clock at 2014-01-02 03:04:05.
class RecordTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QSqlDatabase db();
    bool exec(const QString& sql);
    int count(const QString& sql);
    // Checkinout rows in order of arrival as "Userid|CheckTime|CheckType|Sensorid|WorkType|AttFlag".
    QStringList punches();
    // Checkinout rows as "Userid|CheckTime", ordered by user and time.
    QStringList punchKeys();
    // Data of every request of `code` the terminal received.
    std::vector<QByteArray> requests(uint8_t code);
    // `n` punches of users first.. at 08:00:00 + i minutes of 2014-01-02, new time format.
    static std::vector<termsim::SimRecord> makeRecords(int n, uint64_t firstUser = 1);

    static constexpr const char* kCaption = "1[Gate]";
    static constexpr const char* kConnection = "record-test";

    TempAppFolder folder;
    TestHost host;
    termsim::Terminal terminal{1};
    termsim::SimRecords sim{terminal};
    termsim::TcpServer server{terminal};
};

// The request data of one record batch: flag and count.
QByteArray batch(uint8_t flag, uint8_t count);
