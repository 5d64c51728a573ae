// Reads a member of a zip file, enough to look into the spreadsheets the exports write.
#include "ZipMember.h"

#include <QFile>
#include <zlib.h>

// Finds a member through the zip's directory, then copies or inflates its bytes; the row counter
// asks for a worksheet by path and counts in its text. The whole file is held in memory. An
// unopened file, a missing end record or an unknown name gives an empty array.
QByteArray ZipMember(const QString& path, const QByteArray& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray zip = f.readAll();
    auto u16 = [&](qsizetype at) { return quint16(quint8(zip[at]) | quint8(zip[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0) return {};
    qsizetype entry = u32(end + 16);
    for (int i = 0; i < u16(end + 10); ++i) {
        const quint16 method = u16(entry + 10);
        const quint32 packed = u32(entry + 20);
        const quint32 size = u32(entry + 24);
        const quint16 nameLen = u16(entry + 28);
        const qsizetype local = u32(entry + 42);
        if (zip.mid(entry + 46, nameLen) == name) {
            // The lengths come from the local header, whose extra field may differ from the
            // directory's: a 26-byte name and no extra put the data at local + 56.
            const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
            if (method == 0) return zip.mid(data, size);
            QByteArray out(static_cast<qsizetype>(size), '\0');
            z_stream s{};
            // Negative window bits select raw deflate, because zip members carry no zlib header.
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            s.avail_in = packed;
            s.next_out = reinterpret_cast<Bytef*>(out.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
            return out;
        }
        entry += 46 + nameLen + u16(entry + 30) + u16(entry + 32);
    }
    return {};
}

int XlsxRowCount(const QString& path, int sheet) {
    const QByteArray member = "xl/worksheets/sheet" + QByteArray::number(sheet) + ".xml";
    // The trailing space keeps longer tag names such as rowBreaks out of the count.
    return static_cast<int>(ZipMember(path, member).count("<row "));
}
