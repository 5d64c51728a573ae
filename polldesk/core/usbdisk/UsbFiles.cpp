// The layouts of the files a terminal reads from and writes to a USB disk, and their entries.
#include "usbdisk/UsbFiles.h"

#include "terminal/TextEncoding.h"
#include "users/PasswordField.h"
#include "users/UserRecords.h"

namespace polldesk {

namespace {

// Turns the fixed-size entries of USB disk files into structs and back. Reading starts with
// ReadUsbFileHead, which checks the size and leaves the device at the first entry; ReadUsbEntry
// then continues on the same open file, and a Decode function picks the fields out of the bytes.
// Writing goes the other way: a Build function yields one entry, which belongs after the file's
// count. User entries take their offsets from one layout table in both directions, so a change
// there moves reading and writing together.
uint64_t bigEndian(const uint8_t* p, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Fills from the last byte backwards and drops whatever does not fit `width`, so callers check the
// range first: 0x1000000 in 3 bytes would be written as 0.
void putBigEndian(uint8_t* p, int width, uint64_t v) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v);
        v >>= 8;
    }
}

// The field offsets of the two user entries: they differ only in the name's width.
struct UserEntryLayout {
    int nameBytes;
    int tailOffset; // department, group, attendance mode, finger mask (2), authority
};
// The name starts at byte 12 in both entries and six tail bytes follow it: 12 + 10 + 6 = 28 and 12
// + 64 + 6 = 82. Any kind other than Users82 gets the 28-byte layout.
UserEntryLayout userLayout(UsbFileKind kind) {
    return kind == UsbFileKind::Users82 ? UserEntryLayout{64, 76} : UserEntryLayout{10, 22};
}

// The longest start of `text` whose encoding fits `width` bytes, never ending inside a character.
QByteArray encodeCut(const QString& text, int width, bool utf8) {
    QByteArray out;
    // Going by code point keeps a surrogate pair together. The cut comes at the first character
    // that does not fit or has no encoding, and later ones are not tried: ten UTF-8 bytes hold
    // three 3-byte characters, not a third of a fourth.
    const QList<uint> points = text.toUcs4();
    for (const uint cp : points) {
        const char32_t c = cp;
        const QByteArray utf = QString::fromUcs4(&c, 1).toUtf8();
        const QByteArray piece = utf8 ? utf : Utf8ToCodePage(0, utf);
        if (piece.isEmpty() || out.size() + piece.size() > width) break;
        out += piece;
    }
    return out;
}

// Digits only, so a sign or a space is refused before toULongLong could accept it. 20 digits can
// still exceed 64 bits, which `ok` catches. `value` is written only on success.
bool parseDecimal(const QString& text, uint64_t max, uint64_t* value) {
    if (text.isEmpty() || text.size() > 20) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v > max) return false;
    *value = v;
    return true;
}

} // namespace

const UsbFileLayout& UsbLayoutOf(UsbFileKind kind) {
    static const UsbFileLayout records{0, 14}, users28{0, 28}, users82{3, 82}, templates{0, 344};
    switch (kind) {
    case UsbFileKind::Records:
        return records;
    case UsbFileKind::Users28:
        return users28;
    case UsbFileKind::Users82:
        return users82;
    case UsbFileKind::Templates:
        break;
    }
    return templates;
}

UsbFileHead ReadUsbFileHead(QIODevice& file, UsbFileKind kind) {
    const UsbFileLayout& layout = UsbLayoutOf(kind);
    UsbFileHead head;
    const qint64 size = file.size();
    const qint64 headSize = layout.countOffset + 3;
    // A file with a broken last entry is refused whole. For punches, 3 + 2 * 14 = 31 bytes passes
    // and 32 does not.
    if (size < headSize || (size - headSize) % layout.entrySize != 0) return head;
    uint8_t bytes[6] = {};
    if (file.read(reinterpret_cast<char*>(bytes), headSize) != headSize) return head;
    head.valid = true;
    head.count = static_cast<uint32_t>(bigEndian(bytes + layout.countOffset, 3));
    head.held = (size - headSize) / layout.entrySize;
    // The smaller number wins: a count of 10 in a file holding 7 entries gives 7, and a count of 5
    // gives 5. `count` and `held` stay as found so that the caller can report the difference.
    head.entries = static_cast<uint32_t>(std::min<qint64>(head.count, head.held));
    return head;
}

bool ReadUsbEntry(QIODevice& file, UsbFileKind kind, UsbEntryBytes& entry) {
    const int size = UsbLayoutOf(kind).entrySize;
    return file.read(reinterpret_cast<char*>(entry.data()), size) == size;
}

UsbRecord DecodeUsbRecord(const uint8_t* entry) {
    return ReadAttRecord(entry);
}

QString UsbRecordTime(const UsbRecord& record) {
    return NewFormatTimeText(record.Time);
}

// `entry` must hold the full entry size of `kind`, since the offsets are not checked here.
UsbUser DecodeUsbUser(const uint8_t* entry, UsbFileKind kind) {
    const UserEntryLayout layout = userLayout(kind);
    UsbUser user;
    user.UserId = bigEndian(entry, 5);
    user.Password = DecodePasswordField(entry + 5);
    const uint64_t card = bigEndian(entry + 8, 4);
    // All bits set is how an entry says "no card"; BuildUsbUserEntry writes the same mark.
    user.Card = card == 0xFFFFFFFFu ? 0 : card;
    const QByteArray name = ReadTextField(entry + 12, layout.nameBytes);
    user.Name =
        kind == UsbFileKind::Users82 ? QString::fromUtf8(name) : QString::fromUtf8(CodePageToUtf8(0, name));
    const uint8_t* tail = entry + layout.tailOffset;
    user.Dept = tail[0];
    user.Group = tail[1];
    user.AttMode = tail[2];
    user.FingerMask = static_cast<uint16_t>(bigEndian(tail + 3, 2));
    // Only the top of the authority byte decides: 0xC0 and 0xD0 both give 3, while 0x40 and 0x50
    // give 1.
    user.MgFlag = tail[5] >= 0xC0 ? 3 : 1;
    return user;
}

UsbTemplate DecodeUsbTemplate(const uint8_t* entry) {
    UsbTemplate t;
    t.UserId = bigEndian(entry, 5);
    t.Finger = entry[5];
    std::copy(entry + 6, entry + 6 + fingerprint::kTemplateSize, t.Template.begin());
    return t;
}

bool BuildUsbUserEntry(const UsbUserFields& fields, UsbFileKind kind, QByteArray* entry) {
    const UserEntryLayout layout = userLayout(kind);
    const int size = UsbLayoutOf(kind).entrySize;
    uint64_t id = 0;
    if (!ParseTerminalUserId(fields.Userid, &id)) return false;
    if (!PasswordFieldFits(fields.Pwd)) return false;
    uint64_t card = 0;
    if (!fields.Cardnum.isEmpty() && !parseDecimal(fields.Cardnum, 0xFFFFFFFEu, &card)) return false;

    // Built in a local array, so `entry` stays untouched when a check above fails. The zero fill
    // also pads a name shorter than its field.
    QByteArray out(size, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    putBigEndian(p, 5, id);
    const auto pwd = EncodePasswordField(fields.Pwd);
    std::copy(pwd.begin(), pwd.end(), p + 5);
    // The limit of 0xFFFFFFFE above keeps a real card number from being taken for the "no card"
    // mark.
    putBigEndian(p + 8, 4, card == 0 ? 0xFFFFFFFFu : card);
    const QByteArray name = encodeCut(fields.Name, layout.nameBytes, kind == UsbFileKind::Users82);
    std::copy(name.begin(), name.end(), out.begin() + 12);
    // The last tail byte joins authority and card mark. Card 16,777,216 is 01 00 00 00, so an
    // ordinary user gets 0x50; card 12345 starts with a zero byte and gives 0x40. The test for
    // card 0 is needed because its FF bytes would otherwise count as a card.
    uint8_t* tail = p + layout.tailOffset;
    tail[0] = 0; // department
    tail[1] = 1; // group
    if (kind == UsbFileKind::Users82)
        tail[2] = fields.UserFlag == 0 ? 6 : static_cast<uint8_t>(fields.UserFlag);
    else
        tail[2] = fields.UserFlag >= 0 && fields.UserFlag <= 4 ? static_cast<uint8_t>(fields.UserFlag) : 0;
    tail[3] = tail[4] = 0; // finger mask
    // The card mark follows the first card byte, as the terminals read it.
    tail[5] = static_cast<uint8_t>((fields.MgFlag == 3 ? 0xC0 : 0x40) + (p[8] != 0 && card != 0 ? 0x10 : 0));
    *entry = out;
    return true;
}

QByteArray BuildUsbTemplateEntry(uint64_t userId, int finger, const fingerprint::FingerTemplate& tmpl) {
    QByteArray out(kUsbMaxEntrySize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    putBigEndian(p, 5, userId);
    p[5] = static_cast<uint8_t>(finger);
    std::copy(tmpl.begin(), tmpl.end(), p + 6);
    return out;
}

QByteArray UsbCountBytes(uint32_t count) {
    QByteArray out(3, '\0');
    // Capped rather than cut, because 16,777,216 would lose its top byte and read as 0.
    putBigEndian(reinterpret_cast<uint8_t*>(out.data()), 3, std::min(count, kUsbMaxCount));
    return out;
}

QByteArray UsbUsers82Header() {
    return QByteArray("\xA5\x01\x25", 3);
}

} // namespace polldesk
