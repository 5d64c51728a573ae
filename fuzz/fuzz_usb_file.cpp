// Fuzz target: one USB-disk file parser (the kind is chosen at build time by USB_FILE_KIND). Any
// content may only be read within its bounds: the head never promises more entries than the file
// holds, every promised entry reads whole, and a decoded entry that can be written again decodes to
// the same fields.
#include "usbdisk/UsbFiles.h"

#include <QBuffer>
#include <cstdlib>

using namespace polldesk;

namespace {

constexpr UsbFileKind kKind = UsbFileKind::USB_FILE_KIND;

void checkEntry(const uint8_t* entry) {
    if constexpr (kKind == UsbFileKind::Records) {
        const UsbRecord r = DecodeUsbRecord(entry);
        if (UsbRecordTime(r).size() != 19) std::abort();
    } else if constexpr (kKind == UsbFileKind::Templates) {
        const UsbTemplate t = DecodeUsbTemplate(entry);
        const QByteArray again = BuildUsbTemplateEntry(t.UserId, t.Finger, t.Template);
        if (again.size() != 344 || memcmp(again.constData(), entry, 344) != 0) std::abort();
    } else {
        const UsbUser u = DecodeUsbUser(entry, kKind);
        if (u.Password.size() > 15 || u.Name.size() > 64 || (u.MgFlag != 1 && u.MgFlag != 3)) std::abort();
        UsbUserFields f;
        f.Userid = QString::number(u.UserId);
        f.Name = u.Name;
        f.Cardnum = u.Card ? QString::number(u.Card) : QString();
        f.MgFlag = u.MgFlag;
        f.Pwd = u.Password;
        f.UserFlag = u.AttMode;
        QByteArray rebuilt;
        if (!BuildUsbUserEntry(f, kKind, &rebuilt)) return;
        if (rebuilt.size() != UsbLayoutOf(kKind).entrySize) std::abort();
        const UsbUser v = DecodeUsbUser(reinterpret_cast<const uint8_t*>(rebuilt.constData()), kKind);
        if (v.UserId != u.UserId || v.Card != u.Card || v.MgFlag != u.MgFlag || v.Password != u.Password)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    const UsbFileHead head = ReadUsbFileHead(file, kKind);
    if (!head.valid) return 0;
    const UsbFileLayout& layout = UsbLayoutOf(kKind);
    if (head.entries > head.count ||
        layout.countOffset + 3 + qint64(head.entries) * layout.entrySize > static_cast<qint64>(size))
        std::abort();
    UsbEntryBytes entry{};
    for (uint32_t k = 0; k < head.entries; ++k) {
        if (!ReadUsbEntry(file, kKind, entry)) std::abort();
        checkEntry(entry.data());
    }
    return 0;
}
