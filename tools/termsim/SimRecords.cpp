// The simulated terminal's punches in both time formats and the record, clock and door commands.
#include "SimRecords.h"

#include "link/Frame.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <utility>

namespace termsim {

namespace {

// Turns wall-clock moments into raw record times and plays a terminal's record memory. The
// handlers installed by the constructor use the members directly and rely on the terminal's lock
// being held, while the public methods take it themselves. A download starts with flag 1 or 2,
// goes on with flag 0 and repeats with 0x10; readBatch remembers the batch between requests and
// applies its planned faults. Downloading does not move the read pointer, so a PC that never marks
// its records gets the same new ones again.
void parseMoment(const QString& moment, QDate* date, int* secondOfDay) {
    *date = QDate::fromString(moment.left(10), QStringLiteral("yyyy-MM-dd"));
    // A moment without a time part, or with one that does not parse, counts as midnight.
    const QTime time =
        moment.size() > 10 ? QTime::fromString(moment.mid(11), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
    *secondOfDay = time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
}

void put24(QByteArray& out, uint32_t v) {
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

// Fourteen bytes, high byte first: user id 5, time 4, verify mode 1, state 1, work code 3.
// recordFrom reads the same layout, so the two must change together.
QByteArray recordBytes(const SimRecord& r) {
    QByteArray b;
    for (int i = 4; i >= 0; --i)
        b.append(char((r.userId >> (8 * i)) & 0xFF));
    for (int i = 3; i >= 0; --i)
        b.append(char((r.time >> (8 * i)) & 0xFF));
    b.append(char(r.verifyMode));
    b.append(char(r.state));
    put24(b, r.workCode);
    return b;
}

SimRecord recordFrom(const QByteArray& data) {
    const auto* b = reinterpret_cast<const uint8_t*>(data.constData());
    SimRecord r;
    for (int i = 0; i < 5; ++i)
        r.userId = (r.userId << 8) | b[i];
    r.time = (uint32_t(b[5]) << 24) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 8) | b[8];
    r.verifyMode = b[9];
    r.state = b[10];
    r.workCode = (uint32_t(b[11]) << 16) | (uint32_t(b[12]) << 8) | b[13];
    return r;
}

} // namespace

uint32_t NewFormatTime(const QString& moment) {
    QDate date;
    int seconds = 0;
    parseMoment(moment, &date, &seconds);
    // Day 0 is 2 January 2000, so 2000-01-03 00:00:10 gives 1 * 86400 + 10 = 86410.
    return uint32_t((date.toJulianDay() - QDate(2000, 1, 2).toJulianDay()) * 86400 + seconds);
}

uint32_t OldFormatTime(const QString& moment) {
    QDate date;
    int seconds = 0;
    parseMoment(moment, &date, &seconds);
    const uint32_t y = uint32_t(date.year() - 2000);
    const uint32_t dayOfYear = uint32_t(date.dayOfYear());
    // Day offsets of the four years of a cycle in the terminal's arithmetic.
    static const uint32_t offsets[4] = {0, 365, 730, 1096};
    // For 2024-03-01, y is 24 and the day is 1461 * 6 + 0 + 61 - 1 = 8826. Both 2000-12-31 (0 +
    // 366 - 1) and 2001-01-01 (365 + 1 - 1) give 365.
    const uint32_t day = 1461 * (y / 4) + offsets[y % 4] + dayOfYear - 1;
    return day * 86400 + uint32_t(seconds);
}

SimRecords::SimRecords(Terminal& terminal) : terminal_(terminal) {
    terminal.setHandler(polldesk::Cmd::GetRecordCount, [this](Terminal&, const Request&) {
        QByteArray d;
        for (int v :
             {users, fingerprints, passwords, cards, int(records_.size()), int(records_.size()) - readCount_})
            put24(d, uint32_t(v));
        return Response::ok(d);
    });
    terminal.setHandler(polldesk::Cmd::ReadRecords,
                        [this](Terminal& t, const Request& r) { return readBatch(t, r); });
    terminal.setHandler(polldesk::Cmd::ClearRecordFlags, [this](Terminal&, const Request& r) {
        const Response response = mark(r);
        if (response.status == 0 && onMark) onMark(*this, r.data);
        return response;
    });
    terminal.setHandler(polldesk::Cmd::RestoreRecord, [this](Terminal&, const Request& r) {
        if (r.data.size() != 14) return Response::fail();
        const SimRecord rec = recordFrom(r.data);
        restored.push_back(rec);
        records_.push_back(rec);
        return Response::ok();
    });
    terminal.setHandler(polldesk::Cmd::SetDeviceTime, [this](Terminal&, const Request& r) {
        if (r.data.size() != 6) return Response::fail();
        clock = r.data;
        return Response::ok();
    });
    terminal.setHandler(polldesk::Cmd::GetDeviceState, [this](Terminal&, const Request&) {
        return Response::ok(statusWithoutData ? QByteArray() : QByteArray(1, char(statusByte)));
    });
    terminal.setHandler(polldesk::Cmd::InitDevice, [this](Terminal&, const Request&) {
        ++initCount;
        // The fault plan and the download position stay; while there are no records, a continued
        // download gets empty batches.
        records_.clear();
        readCount_ = 0;
        users = fingerprints = passwords = cards = 0;
        return Response::ok();
    });
    terminal.setHandler(polldesk::Cmd::OpenDoor, [this](Terminal&, const Request&) {
        ++doorOpenCount;
        return Response::ok();
    });
    terminal.setHandler(polldesk::Cmd::ClearAdmin, [this](Terminal&, const Request&) {
        ++adminClearCount;
        return Response::ok();
    });
    terminal.setHandler(polldesk::Cmd::StartRemoteEnroll, [this](Terminal&, const Request& r) {
        enrollRequests.push_back(r.data);
        return Response::ok(enrollReplyData);
    });
}

void SimRecords::add(const SimRecord& record) {
    std::lock_guard g(terminal_.mutex());
    records_.push_back(record);
}

void SimRecords::add(const std::vector<SimRecord>& records) {
    std::lock_guard g(terminal_.mutex());
    records_.insert(records_.end(), records.begin(), records.end());
}

std::vector<SimRecord> SimRecords::records() const {
    std::lock_guard g(terminal_.mutex());
    return records_;
}

int SimRecords::readCount() const {
    std::lock_guard g(terminal_.mutex());
    return readCount_;
}

int SimRecords::newCount() const {
    std::lock_guard g(terminal_.mutex());
    return int(records_.size()) - readCount_;
}

void SimRecords::setReadCount(int n) {
    std::lock_guard g(terminal_.mutex());
    readCount_ = std::clamp(n, 0, int(records_.size()));
}

void SimRecords::clear() {
    std::lock_guard g(terminal_.mutex());
    records_.clear();
    readCount_ = 0;
    faults_.clear();
    // With no current batch, flags 0 and 0x10 are refused until a download starts afresh.
    batch_ = -1;
}

void SimRecords::setBatchFault(int batch, const BatchFault& fault) {
    std::lock_guard g(terminal_.mutex());
    faults_[batch] = fault;
}

Response SimRecords::readBatch(Terminal& t, const Request& req) {
    if (req.data.size() != 2) return Response::fail();
    const uint8_t flag = uint8_t(req.data[0]);
    const int asked = uint8_t(req.data[1]);
    switch (flag) {
    case 2:
    case 1:
        batch_ = 0;
        batchStart_ = flag == 2 ? readCount_ : 0;
        batchCount_ = 0;
        // Runs before the batch size is worked out, so records added here can still go into this
        // batch.
        if (onBatch) onBatch(*this, batch_);
        break;
    case 0:
        if (batch_ < 0) return Response::fail();
        ++batch_;
        // Moves by what the last batch really held, so a batch shortened by a fault loses nothing:
        // after 9 records instead of 10, the next batch starts at the tenth.
        batchStart_ += batchCount_;
        if (onBatch) onBatch(*this, batch_);
        break;
    case 0x10:
        if (batch_ < 0) return Response::fail();
        break;
    default:
        return Response::fail();
    }
    // At most 42 records are due. The lower bound of 0 covers records erased during a download,
    // when batchStart_ lies past the end. A repeat is sized anew from its own asked count.
    int n = std::clamp(int(records_.size()) - batchStart_, 0, std::min(asked, 42));
    int countByte = n;
    bool cut = false;
    if (auto it = faults_.find(batch_); it != faults_.end()) {
        BatchFault& f = it->second;
        if (f.noReply) {
            f.noReply = false;
            // batchStart_ has already moved, so a repeat with 0x10 gets this same batch; the plan
            // entry stays for any faults still left in it.
            return Response::none();
        }
        if (flag == 0x10 && !f.lateAgainMs.empty()) {
            Fault late;
            if (f.withoutBusy) {
                late.delayMs = f.lateAgainMs.front();
            } else {
                late.busyFrames = 1;
                late.busyPauseMs = f.lateAgainMs.front();
            }
            late.registerAtMs = std::exchange(f.registerAtMs, -1);
            late.answerMeanwhile = f.answerMeanwhile;
            f.lateAgainMs.erase(f.lateAgainMs.begin());
            t.pushFault(late, req.code);
        }
        // At most one fault of this chain is used up per request, in this order. With damaged 1
        // and shortReplies 1, the first reply has a bad checksum, the first repeat lacks a record
        // and the second repeat is whole.
        if (f.damaged > 0) {
            --f.damaged;
            Fault damage;
            damage.badChecksum = true;
            t.pushFault(damage, req.code);
        } else if (f.shortReplies > 0 && n > 0) {
            --f.shortReplies;
            countByte = --n;
        } else if (f.overstatedCount && n > 0) {
            f.overstatedCount = false;
            // The count byte keeps the old n while one record is left out: a count of 10 over 9
            // records.
            countByte = n--;
        } else if (f.overfull && batchStart_ + n < int(records_.size())) {
            // The extra record must exist in the store; at the end of the records the fault stays
            // planned.
            f.overfull = false;
            countByte = ++n;
        } else if (f.cutAfter) {
            f.cutAfter = false;
            cut = true;
        }
        // An entry leaves the plan once all its faults are spent, so the same batch number in a
        // later download is served normally.
        if (!f.noReply && f.damaged == 0 && f.shortReplies == 0 && !f.overstatedCount && !f.overfull &&
            !f.cutAfter && f.lateAgainMs.empty())
            faults_.erase(it);
    }
    batchCount_ = n;
    QByteArray d(1, char(countByte));
    for (int i = 0; i < n; ++i)
        d.append(recordBytes(records_[size_t(batchStart_ + i)]));
    if (cut) {
        Fault drop;
        drop.disconnect = true;
        t.pushFault(drop, req.code);
    }
    return Response::ok(d);
}

Response SimRecords::mark(const Request& req) {
    if (req.data.size() != 4) return Response::fail();
    const auto* d = reinterpret_cast<const uint8_t*>(req.data.constData());
    switch (d[0]) {
    case 2: {
        const int n = (d[1] << 16) | (d[2] << 8) | d[3];
        // A mark past the end stops at the last record: with 5 records, 3 of them read, a mark of
        // 10 gives 5.
        readCount_ = std::min(int(records_.size()), readCount_ + n);
        return Response::ok();
    }
    case 1:
        readCount_ = int(records_.size());
        return Response::ok();
    case 0:
        records_.clear();
        readCount_ = 0;
        return Response::ok();
    default:
        return Response::fail();
    }
}

} // namespace termsim
