// The three sizes of terminal user record, parsed from replies and built from database rows.
#include "users/UserRecords.h"

#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "terminal/TextEncoding.h"
#include "users/PasswordField.h"

#include <algorithm>

namespace polldesk {

namespace {

// Converts user records between the terminals' bytes and the program's fields, in both directions.
// The constant layouts hold the offsets and widths, so one parser and one builder serve the three
// sizes, and a changed offset affects both. A download reply is first measured for whole records,
// then parsed into `MemUser`; an upload record is built only after its id, password and card have
// passed their checks.
constexpr UserRecordLayout kLayout27{27, 3, 11, 10, 21, 26, Cmd::ReadUsers27, Cmd::WriteUsers27, 12};
constexpr UserRecordLayout kLayout30{30, 4, 12, 10, 22, 29, Cmd::ReadUsers30, Cmd::WriteUsers30, 12};
constexpr UserRecordLayout kLayout84{84, 4, 12, 64, 76, 83, Cmd::ReadUsers84, Cmd::WriteUsers84, 6};

// 0xFF0000 would already begin with FF, which ParseUserRecord takes for "no card" in a 3-byte
// field, so the limit lies just below it.
constexpr uint64_t kMaxCard3 = 0xFEFFFF;
constexpr uint64_t kMaxCard4 = 0xFFFFFFFE;

uint64_t bigEndian(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

void putBigEndian(uint8_t* p, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// The decimal value of a text of digits, false beyond `max`.
bool decimalValue(const QString& text, uint64_t max, uint64_t* value) {
    if (!IsDecimalText(text)) return false;
    uint64_t v = 0;
    for (const QChar c : text) {
        v = v * 10 + static_cast<uint64_t>(c.unicode() - '0');
        // Testing after each digit keeps `v` at or below `max` before the next multiplication, so
        // with the limits used here a text of any length cannot overflow 64 bits.
        if (v > max) return false;
    }
    *value = v;
    return true;
}

} // namespace

const UserRecordLayout& LayoutOf(UserRecordKind kind) {
    switch (kind) {
    case UserRecordKind::Rec27:
        return kLayout27;
    case UserRecordKind::Rec84:
        return kLayout84;
    case UserRecordKind::Rec30:
        break;
    }
    return kLayout30;
}

UserRecordKind ChooseUserRecordKind(const QString& model, const QByteArray& versionBytes) {
    // Text order decides: "1.48" sorts before "1.53" and gives Rec27. An empty block also sorts
    // first and gives the smaller record.
    if (ModelSupports(model, 2))
        return versionBytes.mid(1, 4) < QByteArrayLiteral("1.53") ? UserRecordKind::Rec27
                                                                  : UserRecordKind::Rec30;
    if (ModelSupports(model, 7))
        return versionBytes.mid(8, 2) < QByteArrayLiteral("01") ? UserRecordKind::Rec30
                                                                : UserRecordKind::Rec84;
    return UserRecordKind::Rec30;
}

bool IsDecimalText(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

bool ParseTerminalUserId(const QString& text, uint64_t* id) {
    return decimalValue(text, kMaxTerminalUserId, id);
}

MemUserRow ParseUserRecord(const uint8_t* r, UserRecordKind kind) {
    const UserRecordLayout& l = LayoutOf(kind);
    MemUserRow row;
    row.Ucode = QString::number(bigEndian(r, 5));
    row.Upwd = DecodePasswordField(r + 5);
    const uint8_t* card = r + 8;
    const bool noCard =
        l.cardBytes == 3 ? card[0] == 0xFF : std::all_of(card, card + 4, [](uint8_t b) { return b == 0xFF; });
    if (!noCard) row.UCardNo = QString::number(bigEndian(card, l.cardBytes));
    row.Uname = DecodeTerminalText(ReadTextField(r + l.nameOffset, l.nameBytes));
    row.Udept = r[l.deptOffset];
    row.Ugroup = r[l.deptOffset + 1];
    row.Uattmode = r[l.deptOffset + 2];
    row.UFP1 = r[l.deptOffset + 3];
    row.UFP2 = r[l.deptOffset + 4];
    const uint8_t auth = r[l.authOffset];
    // 27-byte records carry the privilege in the top two bits: 0xC0 gives 3, 0x40 gives 1, 0x80
    // gives 2. The other sizes know only 1 and 3, so 0x50 reads as 1 and 0xD0 as 3.
    row.UAuth = kind == UserRecordKind::Rec27 ? auth >> 6 : (auth < 0xC0 ? 1 : 3);
    return row;
}

int UserRecordsHeld(const Reply& reply, UserRecordKind kind, int limit) {
    const int size = LayoutOf(kind).size;
    // The data length of an accepted reply fits the buffer; the count byte is only a claim.
    const int dataBytes = std::min(reply.dataLength(), kMaxReplyData);
    if (dataBytes < 1) return 0;
    // One byte is taken off for the count. With 300 data bytes, a count of 12 and 27-byte records,
    // 299 / 27 leaves 11 whole records, so 11 is returned.
    return std::max(0, std::min({int(reply.data()[0]), (dataBytes - 1) / size, limit}));
}

int ParseUsers(const Reply& reply, UserRecordKind kind, MemTable<MemUserRow>& memUser, int limit) {
    const int size = LayoutOf(kind).size;
    const int n = UserRecordsHeld(reply, kind, limit);
    for (int i = 0; i < n; ++i)
        memUser.append(ParseUserRecord(reply.data() + 1 + i * size, kind));
    return n;
}

int ParseUsers27(const Reply& reply, MemTable<MemUserRow>& memUser) {
    return ParseUsers(reply, UserRecordKind::Rec27, memUser, kMaxReplyData);
}

int ParseUsers30(const Reply& reply, MemTable<MemUserRow>& memUser) {
    return ParseUsers(reply, UserRecordKind::Rec30, memUser, kMaxReplyData);
}

int ParseUsers84(const Reply& reply, MemTable<MemUserRow>& memUser) {
    return ParseUsers(reply, UserRecordKind::Rec84, memUser, kMaxReplyData);
}

bool BuildUserRecord(const UserFields& f, UserRecordKind kind, QByteArray* record) {
    const UserRecordLayout& l = LayoutOf(kind);
    uint64_t id = 0;
    if (!ParseTerminalUserId(f.Userid, &id)) return false;
    if (!PasswordFieldFits(f.Pwd)) return false;
    const QString cardText = f.Cardnum.trimmed();
    uint64_t card = 0;
    if (!cardText.isEmpty() && !decimalValue(cardText, l.cardBytes == 3 ? kMaxCard3 : kMaxCard4, &card))
        return false;

    // The zero fill is what goes out for the two finger mask bytes and for the two bytes before
    // the authority byte in the larger records, which nothing below writes.
    QByteArray out(l.size, '\0');
    auto* r = reinterpret_cast<uint8_t*>(out.data());
    putBigEndian(r, id, 5);
    const auto pwd = EncodePasswordField(f.Pwd);
    std::copy(pwd.begin(), pwd.end(), r + 5);
    if (cardText.isEmpty())
        std::fill(r + 8, r + 8 + l.cardBytes, uint8_t(0xFF));
    else
        putBigEndian(r + 8, card, l.cardBytes);
    const QByteArray name = EncodeTerminalField(f.Name, l.nameBytes);
    std::copy(name.begin(), name.end(), out.begin() + l.nameOffset);
    int mode = f.UserFlag;
    // A user without a mode of its own gets 6 on a model with feature 7; the model is that of the
    // global `MachineInfo`, not a parameter.
    if (kind != UserRecordKind::Rec27 && mode == 0 && ModelSupports(MachineInfo.Model, 7)) mode = 6;
    r[l.deptOffset] = 0;
    r[l.deptOffset + 1] = static_cast<uint8_t>(f.Groupid);
    r[l.deptOffset + 2] = static_cast<uint8_t>(mode);
    uint8_t auth = f.admin ? 0xC0 : 0x40;
    // Must follow the card: byte 8 is its highest byte, not 0 for a card from 16,777,216 up and
    // for the FF fill of "no card". An ordinary user without a card thus gets 0x50.
    if (kind != UserRecordKind::Rec27 && r[8] != 0) auth |= 0x10;
    r[l.authOffset] = auth;
    *record = out;
    return true;
}

QString IntToBin(uint32_t value, int digits) {
    QString text = value == 0 ? QString() : QString::number(value, 2);
    if (text.size() < digits) text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

} // namespace polldesk
