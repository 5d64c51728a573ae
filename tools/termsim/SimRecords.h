// The simulated terminal's punches in both time formats and the record, clock and door commands.
#pragma once

#include "SimTerminal.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace termsim {

// A punch as the simulated terminal keeps it.
struct SimRecord {
    uint64_t userId = 0;
    uint32_t time = 0; // in the terminal's time encoding
    uint8_t verifyMode = 1;
    uint8_t state = 0;
    uint32_t workCode = 0;
    bool operator==(const SimRecord&) const = default;
};

// Raw times of a wall-clock moment "yyyy-MM-dd HH:mm:ss" in the two encodings. The old format has
// no value for 31 December of a leap year; that day gives the value of the day after.
uint32_t NewFormatTime(const QString& moment);
uint32_t OldFormatTime(const QString& moment);

// Misbehaviour of one batch of a record download (batch 0 is the one asked with flag 1 or 2).
struct BatchFault {
    int damaged = 0;              // replies with a broken checksum before an intact one
    int shortReplies = 0;         // replies holding one record fewer than asked before a whole one
    bool overstatedCount = false; // the first reply's count byte names one record more than it holds
    bool overfull = false;        // the first reply holds one record more than asked (count byte too)
    bool noReply = false;         // the first request gets no answer
    bool cutAfter = false;        // the link is closed right after the batch's intact reply
    // The batch's repeats (flag 0x10) in turn, each answered with a busy frame at once and the reply
    // only this many ms later, as a terminal still at work does.
    std::vector<int> lateAgainMs = {};
    // The first of those late repeats also sends a registration frame unasked this many ms after
    // the request (-1: none).
    int registerAtMs = -1;
    // Those late repeats' replies go out on their own clock: a registration query that comes
    // meanwhile is answered first.
    bool answerMeanwhile = false;
    // Those late repeats send no busy frame first: nothing comes until the reply.
    bool withoutBusy = false;
};

// The terminal's punches and the commands around them: counters (0x3C), record batches (0x40),
// marking and erasing (0x4E), restore (0x41), clock (0x39), status (0x2F), initialise (0x4F),
// door (0x5E), administrators (0x3D) and remote enrolment (0x5C). Records before the read pointer
// are read, the others new. State is guarded by the terminal's lock.
class SimRecords {
public:
    // Installs the handlers on `terminal`; this object must outlive its use there.
    explicit SimRecords(Terminal& terminal);

    // Adding is allowed from `onBatch` too (the lock is recursive).
    void add(const SimRecord& record);
    void add(const std::vector<SimRecord>& records);
    std::vector<SimRecord> records() const;
    int readCount() const; // records marked read (the first ones)
    int newCount() const;
    void setReadCount(int n);
    // Forgets every record and the fault plan.
    void clear();

    // Counters reported besides the records.
    int users = 0;
    int fingerprints = 0;
    int passwords = 0;
    int cards = 0;

    // Fault plan of the download's batches, by batch number; consumed as the batches are served.
    void setBatchFault(int batch, const BatchFault& fault);
    // Called (under the lock) when a batch is served for the first time, with its number: records
    // added here arrive during the download.
    std::function<void(SimRecords&, int batch)> onBatch;
    // Called (under the lock) once a mark or erase request (0x4E) took effect, before the reply.
    std::function<void(SimRecords&, const QByteArray& data)> onMark;

    // What the other commands left.
    QByteArray clock;               // the 6 bytes of the last 0x39
    uint8_t statusByte = 0;         // first data byte of the 0x2F reply
    bool statusWithoutData = false; // 0x2F answered without data
    int initCount = 0;
    int doorOpenCount = 0;
    int adminClearCount = 0;
    std::vector<QByteArray> enrollRequests; // data of each 0x5C
    QByteArray enrollReplyData;             // data of the 0x5C replies (normally none)
    std::vector<SimRecord> restored;        // records written back with 0x41

private:
    Response readBatch(Terminal& t, const Request& req);
    Response mark(const Request& req);

    Terminal& terminal_;
    std::vector<SimRecord> records_;
    int readCount_ = 0;
    std::map<int, BatchFault> faults_;
    int batch_ = -1;     // number of the batch last served
    int batchStart_ = 0; // its first record
    int batchCount_ = 0; // records it held
    bool batchNew_ = false;
};

} // namespace termsim
