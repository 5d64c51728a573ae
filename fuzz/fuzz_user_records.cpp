// Fuzz target: the user records of a download reply, as the backup parses them, and the records the
// restore builds. The first byte picks the record size, the terminal model (and so the text rule of
// the names) and the limit; the rest is the 600-byte reply buffer. Parsing may only read records that
// lie whole in the reply's data, and a record built from any texts must parse back to them.
#include "app/Globals.h"
#include "terminal/MachineInfo.h"
#include "users/UserRecords.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace polldesk;

namespace {

const char* const kModels[] = {"KR700", "R8", "UP9000", "K40+"};

QString fieldText(const uint8_t*& p, const uint8_t* end) {
    if (p == end) return {};
    const size_t wanted = *p++ % 24;
    const size_t n = std::min<size_t>(wanted, size_t(end - p));
    QString text = QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
    p += n;
    return text;
}

void checkBuilt(const uint8_t* data, size_t size, UserRecordKind kind) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    UserFields f;
    f.Userid = fieldText(p, end);
    f.Pwd = fieldText(p, end);
    f.Cardnum = fieldText(p, end);
    f.Name = fieldText(p, end);
    f.Groupid = p < end ? *p++ : 0;
    f.admin = p < end && (*p++ & 1);
    QByteArray record;
    if (!BuildUserRecord(f, kind, &record)) return;
    if (record.size() != LayoutOf(kind).size) std::abort();
    const MemUserRow row = ParseUserRecord(reinterpret_cast<const uint8_t*>(record.constData()), kind);
    uint64_t id = 0;
    if (!ParseTerminalUserId(f.Userid, &id) || row.Ucode != QString::number(id)) std::abort();
    if (row.Upwd != f.Pwd) std::abort();
    const QString card = f.Cardnum.trimmed();
    if (row.UCardNo != (card.isEmpty() ? QString() : QString::number(card.toULongLong()))) std::abort();
    if (row.UAuth != (f.admin ? 3 : 1)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t choice = data[0];
    const auto kind = static_cast<UserRecordKind>(choice % 3);
    MachineInfo.Model = QString::fromLatin1(kModels[(choice / 3) % 4]);
    Settings.SystemCodePage = (choice & 0x80) ? 950 : 936;
    const int limit = data[1];
    data += 2;
    size -= 2;

    // Exactly the reply buffer on the heap, so AddressSanitizer sees any read beyond it.
    auto reply = std::make_unique<Reply>();
    std::memcpy(reply->buf.data(), data, std::min<size_t>(size, kFrameBufferSize));
    MemTable<MemUserRow> mem;
    const int n = ParseUsers(*reply, kind, mem, limit);
    const int dataBytes = std::min(reply->dataLength(), kMaxReplyData);
    if (n < 0 || n > limit || n > reply->buf[9] || (n > 0 && 1 + n * LayoutOf(kind).size > dataBytes) ||
        static_cast<int>(mem.rows.size()) != n)
        std::abort();

    checkBuilt(data, size, kind);
    return 0;
}
