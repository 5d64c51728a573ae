// Users and templates of the simulated terminal.
#include "SimUsers.h"

#include "link/Frame.h"

#include <algorithm>

namespace termsim {

namespace {

// Answers the user commands of a terminal from a list held in memory, translating between SimUser
// and three fixed record layouts. The constructor binds each command code to a private handler,
// which checks the payload length, unpacks the fields, works on users_ and returns a Response.
// Encoding and decoding share the layout from infoOf, so both directions stay in step. Downloads
// remember their place between requests in batch_, batchStart_ and batchCount_. The public
// accessors take the terminal's lock, while the handlers take none themselves.
constexpr int kTemplateSize = 338;

// Offsets count from the start of a record. The id (5 bytes), password (3) and card (from byte 8)
// start at the same place in every kind. Group and attMode follow dept directly, then the two
// bytes of the finger mask.
struct KindInfo {
    int size;
    int cardBytes;
    int nameOffset;
    int nameBytes;
    int deptOffset;
    int authOffset;
};

KindInfo infoOf(SimRecordKind kind) {
    switch (kind) {
    case SimRecordKind::Rec27:
        // The 3-byte card moves what follows one byte forward: name 11..20, dept 21, group 22,
        // attMode 23, mask 24..25, auth 26.
        return {27, 3, 11, 10, 21, 26};
    case SimRecordKind::Rec84:
        // The name fills 12..75 and the mask ends at 80, so bytes 81 and 82 stay zero before auth.
        return {84, 4, 12, 64, 76, 83};
    case SimRecordKind::Rec30:
        break;
    }
    return {30, 4, 12, 10, 22, 29};
}

// Checks no bounds, so callers must verify the payload size first. The bytes 00 00 00 01 02 with n
// = 5 give 258.
uint64_t bigEndian(const QByteArray& d, int at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | static_cast<uint8_t>(d[at + i]);
    return v;
}

void putBigEndian(QByteArray& d, int at, uint64_t v, int n) {
    // Working from the last byte back, each step stores the low 8 bits; higher bits that do not
    // fit in n bytes are dropped.
    for (int i = n - 1; i >= 0; --i) {
        d[at + i] = char(v & 0xFF);
        v >>= 8;
    }
}

// Reverses EncodeSimUser except for the finger mask, which is not read: templates come back empty
// and upload has to supply them.
SimUser decodeRecord(const QByteArray& d, int at, SimRecordKind kind) {
    const KindInfo k = infoOf(kind);
    SimUser u;
    u.id = bigEndian(d, at, 5);
    for (int i = 0; i < 3; ++i)
        u.password[i] = static_cast<uint8_t>(d[at + 5 + i]);
    const uint64_t card = bigEndian(d, at + 8, k.cardBytes);
    // In the 4-byte field only four 0xFF bytes mean no card; in the 3-byte field a leading 0xFF is
    // enough.
    u.hasCard = k.cardBytes == 3 ? static_cast<uint8_t>(d[at + 8]) != 0xFF : card != 0xFFFFFFFF;
    u.card = u.hasCard ? static_cast<uint32_t>(card) : 0;
    const QByteArray name = d.mid(at + k.nameOffset, k.nameBytes);
    // Short names are padded with zeros, but a name that fills its field has no terminator and is
    // taken whole.
    const auto zero = name.indexOf('\0');
    u.name = zero < 0 ? name : name.left(zero);
    u.dept = static_cast<uint8_t>(d[at + k.deptOffset]);
    u.group = static_cast<uint8_t>(d[at + k.deptOffset + 1]);
    u.attMode = static_cast<uint8_t>(d[at + k.deptOffset + 2]);
    u.auth = static_cast<uint8_t>(d[at + k.authOffset]);
    return u;
}

} // namespace

uint16_t SimUser::fingerMask() const {
    uint16_t mask = 0;
    // Finger 1 maps to bit 0, so fingers 1 and 2 give 0x0003. The range test keeps the shift
    // within the 16 bits.
    for (const auto& [finger, data] : templates)
        if (finger >= 1 && finger <= 16) mask = static_cast<uint16_t>(mask | (1u << (finger - 1)));
    return mask;
}

QByteArray EncodeSimUser(const SimUser& u, SimRecordKind kind) {
    const KindInfo k = infoOf(kind);
    QByteArray r(k.size, '\0');
    putBigEndian(r, 0, u.id, 5);
    for (int i = 0; i < 3; ++i)
        r[5 + i] = char(u.password[i]);
    if (u.hasCard)
        putBigEndian(r, 8, u.card, k.cardBytes);
    else
        r.replace(8, k.cardBytes, QByteArray(k.cardBytes, char(0xFF)));
    // The replaced length equals the inserted length, so the record keeps its size and later
    // offsets stay valid. Longer names are cut to the field.
    r.replace(k.nameOffset, std::min<int>(k.nameBytes, int(u.name.size())), u.name.left(k.nameBytes));
    r[k.deptOffset] = char(u.dept);
    r[k.deptOffset + 1] = char(u.group);
    r[k.deptOffset + 2] = char(u.attMode);
    const uint16_t mask = u.fingerMask();
    r[k.deptOffset + 3] = char(mask >> 8);
    r[k.deptOffset + 4] = char(mask & 0xFF);
    r[k.authOffset] = char(u.auth);
    return r;
}

SimUsers::SimUsers(Terminal& terminal) : terminal_(terminal) {
    using namespace polldesk;
    const std::pair<SimRecordKind, std::pair<uint8_t, uint8_t>> kinds[] = {
        {SimRecordKind::Rec27, {Cmd::ReadUsers27, Cmd::WriteUsers27}},
        {SimRecordKind::Rec30, {Cmd::ReadUsers30, Cmd::WriteUsers30}},
        {SimRecordKind::Rec84, {Cmd::ReadUsers84, Cmd::WriteUsers84}},
    };
    for (const auto& [kind, codes] : kinds) {
        // Captured by value, because the handlers run long after this loop has ended.
        const SimRecordKind k = kind;
        terminal.setHandler(codes.first,
                            [this, k](Terminal& t, const Request& r) { return download(t, k, r); });
        terminal.setHandler(codes.second, [this, k](Terminal&, const Request& r) { return upload(k, r); });
    }
    terminal.setHandler(Cmd::DownloadTemplate,
                        [this](Terminal&, const Request& r) { return downloadTemplate(r); });
    terminal.setHandler(Cmd::UploadTemplate,
                        [this](Terminal&, const Request& r) { return uploadTemplate(r); });
    terminal.setHandler(Cmd::DeleteUser, [this](Terminal&, const Request& r) { return remove(r); });
}

void SimUsers::add(const SimUser& user) {
    std::lock_guard g(terminal_.mutex());
    for (SimUser& u : users_) {
        if (u.id == user.id) {
            u = user;
            return;
        }
    }
    users_.push_back(user);
}

std::vector<SimUser> SimUsers::users() const {
    std::lock_guard g(terminal_.mutex());
    return users_;
}

SimUser SimUsers::user(uint64_t id, bool* found) const {
    std::lock_guard g(terminal_.mutex());
    for (const SimUser& u : users_) {
        if (u.id == id) {
            if (found) *found = true;
            return u;
        }
    }
    if (found) *found = false;
    return {};
}

void SimUsers::clear() {
    std::lock_guard g(terminal_.mutex());
    users_.clear();
    // A repeat request (0x10) is refused while batch_ is negative. The fault settings and the
    // upload log are left alone.
    batch_ = -1;
    batchStart_ = batchCount_ = 0;
}

void SimUsers::InstallCounters() {
    terminal_.setHandler(polldesk::Cmd::GetRecordCount, [this](Terminal&, const Request&) {
        int templates = 0, passwords = 0, cards = 0;
        for (const SimUser& u : users_) {
            templates += static_cast<int>(u.templates.size());
            passwords += u.password[0] != 0xFF;
            cards += u.hasCard;
        }
        // Six counters of 3 bytes each; the last two, from byte 12 on, stay zero.
        QByteArray d(18, '\0');
        putBigEndian(d, 0, users_.size(), 3);
        putBigEndian(d, 3, static_cast<uint64_t>(templates), 3);
        putBigEndian(d, 6, static_cast<uint64_t>(passwords), 3);
        putBigEndian(d, 9, static_cast<uint64_t>(cards), 3);
        return Response::ok(d);
    });
}

// The request holds a sequence byte and the number of records wanted. With 25 users and 10 asked
// each time, batches start at 0, 10 and 20 with 10, 10 and 5 records; the next one starts at 25
// and is empty.
Response SimUsers::download(Terminal& t, SimRecordKind kind, const Request& req) {
    if (req.data.size() != 2) return Response::fail();
    const uint8_t sequence = static_cast<uint8_t>(req.data[0]);
    const int asked = static_cast<uint8_t>(req.data[1]);
    if (sequence == 0x01) {
        batch_ = 0;
        batchStart_ = 0;
    } else if (sequence == 0x00) {
        ++batch_;
        // Advances by the count announced last time, not by the records actually sent, so a
        // shortened reply does not shift later batches.
        batchStart_ += batchCount_;
    } else if (sequence != 0x10 || batch_ < 0) {
        return Response::fail();
    }
    const int available = std::max(0, static_cast<int>(users_.size()) - batchStart_);
    batchCount_ = std::min(asked, available);
    int held = batchCount_;
    // Each listed batch is shortened once, so a repeat brings it in full. An empty batch has
    // nothing to withhold and leaves the fault pending.
    if (shortBatches.count(batch_) && !shortServed_.count(batch_) && held > 0) {
        shortServed_.insert(batch_);
        --held; // the count byte still names every record asked for
    }
    if (damagedBatches.count(batch_) && !damagedServed_.count(batch_)) {
        damagedServed_.insert(batch_);
        Fault damaged;
        damaged.badChecksum = true;
        t.pushFault(damaged, req.code);
    }
    QByteArray d(1, char(batchCount_));
    for (int i = 0; i < held; ++i)
        d += EncodeSimUser(users_[static_cast<size_t>(batchStart_ + i)], kind);
    return Response::ok(d);
}

Response SimUsers::upload(SimRecordKind kind, const Request& req) {
    // Logged before any check, so malformed and refused uploads are recorded too.
    uploadBatches.push_back(req.data);
    const int size = infoOf(kind).size;
    if (req.data.isEmpty()) return Response::fail();
    const int count = static_cast<uint8_t>(req.data[0]);
    if (count < 1 || req.data.size() != 1 + count * size) return Response::fail();
    if (failUploads) return Response::fail();
    uint16_t stored = 0;
    for (int i = 0; i < count; ++i) {
        SimUser incoming = decodeRecord(req.data, 1 + i * size, kind);
        if (refuseUpload.count(incoming.id)) continue;
        stored = static_cast<uint16_t>(stored | (1u << i));
        bool replaced = false;
        for (SimUser& u : users_) {
            if (u.id != incoming.id) continue;
            // The record carries no template data, so the stored templates must be carried over or
            // replacing the user would erase them.
            incoming.templates = u.templates;
            u = incoming;
            replaced = true;
        }
        if (!replaced) users_.push_back(incoming);
    }
    // Bit i stands for record i. For three records the full mask is 7; if the second is refused,
    // stored is 5 and the reply is status 2 with bytes 00 05.
    if (stored == (1u << count) - 1) return Response::ok();
    QByteArray mask(2, '\0');
    mask[0] = char(stored >> 8);
    mask[1] = char(stored & 0xFF);
    return Response{2, mask, false};
}

Response SimUsers::downloadTemplate(const Request& req) {
    if (req.data.size() != 6) return Response::fail();
    const uint64_t id = bigEndian(req.data, 0, 5);
    const int finger = static_cast<uint8_t>(req.data[5]);
    if (failTemplates.count({id, finger})) return Response::fail();
    for (const SimUser& u : users_) {
        if (u.id != id) continue;
        const auto it = u.templates.find(finger);
        // A known user without this template gets status 2 and no data, unlike an unknown user,
        // who gets a plain failure.
        if (it == u.templates.end()) return Response{2, {}, false};
        return Response::ok(it->second);
    }
    return Response::fail();
}

Response SimUsers::uploadTemplate(const Request& req) {
    if (req.data.size() != 6 + kTemplateSize) return Response::fail();
    const uint64_t id = bigEndian(req.data, 0, 5);
    const int finger = static_cast<uint8_t>(req.data[5]);
    if (finger < 1 || finger > 10 || failTemplates.count({id, finger})) return Response::fail();
    for (SimUser& u : users_) {
        if (u.id != id) continue;
        u.templates[finger] = req.data.mid(6);
        return Response::ok();
    }
    return Response::fail();
}

Response SimUsers::remove(const Request& req) {
    if (req.data.size() != 6) return Response::fail();
    // Counts every request of the right length, including those for unknown or refused users.
    ++deleteCount;
    const uint64_t id = bigEndian(req.data, 0, 5);
    const auto it = std::find_if(users_.begin(), users_.end(), [id](const SimUser& u) { return u.id == id; });
    if (it == users_.end() || refuseDelete.count(id)) return Response::fail();
    users_.erase(it);
    // The user is already erased here, so a failure status can accompany a deletion that took
    // effect.
    return deleteStatusOne ? Response::fail() : Response::ok();
}

} // namespace termsim
