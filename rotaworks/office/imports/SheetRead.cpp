// Reads the cells of a worksheet from .xlsx directly and from .xls through the xlscells process.
#include "imports/SheetRead.h"

#include "LangRules.h"
#include "PlatformTexts.h"
#include "RegularFile.h"
#include "imports/XlsCellsProtocol.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <zlib.h>

namespace rotaworks {

QString SheetCells::cell(int row, int col) const {
    if (row < 0 || col < 0 || row >= int(rows.size())) return {};
    const auto& r = rows[size_t(row)];
    return col < int(r.size()) ? r[size_t(col)] : QString();
}

int CellRefColumn(const QString& ref) {
    qint64 col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') break;
        if (++letters > 3) return -1; // beyond XFD: no sheet has such a column
        col = col * 26 + (c - u'A' + 1);
    }
    return letters == 0 ? -1 : int(col - 1);
}

namespace {

// The compound-document signature that every legacy workbook starts with, and the size of the
// container's header sector, below which no workbook exists.
constexpr char kXlsSignature[] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
constexpr qint64 kXlsMinBytes = 512;
// The reader of legacy workbooks gets this long, wall clock, and its answer may be this large.
constexpr qint64 kXlsReadTimeLimitMs = 30000;
constexpr qint64 kMaxXlsAnswerBytes = 2 * kMaxSheetPartBytes;

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// A member that would unpack beyond the bound (a zip bomb among them) is refused as too large, not
// as damaged: the file may well be whole.
QString partTooLarge(const QString& name) {
    return platform::FillText(platform::PlatformText(platform::kPartTooLargeKey), {name});
}

QString xlsFailureText(int failure) {
    switch (failure) {
    case xlscells::kNotWorkbook:
        return QStringLiteral("not a workbook");
    case xlscells::kProtected:
        return QStringLiteral("protected workbook");
    case xlscells::kNoWorksheet:
        return QStringLiteral("no worksheet");
    default:
        return QStringLiteral("damaged workbook");
    }
}

// Reads the little-endian fields of the .xls reader's answer; past the end every read fails and
// gives 0, and ok() stays false from then on.
class XlsCellReader {
public:
    explicit XlsCellReader(const QByteArray& bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    qsizetype remaining() const { return bytes_.size() - at_; }
    quint64 take(int count) {
        if (!ok_ || remaining() < count) {
            ok_ = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < count; ++i)
            v |= quint64(uchar(bytes_[at_ + i])) << (8 * i);
        at_ += count;
        return v;
    }
    int u8() { return ok_ && remaining() >= 1 ? int(take(1)) : -1; }
    quint32 u16() { return quint32(take(2)); }
    quint32 u32() { return quint32(take(4)); }
    quint64 u64() { return take(8); }
    QByteArray bytes(quint32 count) {
        if (!ok_ || remaining() < qint64(count)) {
            ok_ = false;
            return {};
        }
        const QByteArray part = bytes_.mid(at_, qsizetype(count));
        at_ += qsizetype(count);
        return part;
    }

private:
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// A number as a spreadsheet shows it in its General format: rounded to 15 significant digits, the
// most a spreadsheet keeps of any number it is given (0.1 + 0.2, held as 0.30000000000000004, shows
// "0.3"), without trailing zeros. It is written out in full while its whole part fits in those 15
// digits, "1E+20" style beyond: the digits past the 15th are not known, and written as zeros they
// would read as a true number - an employee number or ID card that is somebody else's. Below
// 0.00001 it takes an exponent as well ("1E-06"), rather than a run of zeros longer than the digits.
QString sheetNumber(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0) return QStringLiteral("0"); // -0 included
    // "d.dddddddddddddde+XX": the 15 digits, rounded, and where the point belongs.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(at + 1).toInt();
    QString digits = e.left(1) + e.mid(2, at - 2);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= 15 || exponent < -5) {
        text += digits.left(1);
        if (digits.size() > 1) text += QLatin1Char('.') + digits.mid(1);
        return text + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
               QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    if (exponent < 0) return text + QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    if (digits.size() <= exponent + 1)
        return text + digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    return text + digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
}

// Whether a number cell's text is an integer as written ("-" and digits): such a text is the
// cell's exact value, whatever its length, and is taken as it stands.
bool isIntegerText(const QString& text) {
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start) return false;
    return std::all_of(text.cbegin() + start, text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Puts a cell into the kept part of the sheet.
void putCell(SheetCells* out, qint64 row, qint64 col, const QString& text, int maxRows, int maxCols) {
    if (row < 0 || col < 0 || row >= maxRows || col >= maxCols || text.isEmpty()) return;
    if (out->rows.size() <= size_t(row)) out->rows.resize(size_t(row) + 1);
    auto& r = out->rows[size_t(row)];
    if (r.size() <= size_t(col)) r.resize(size_t(col) + 1);
    r[size_t(col)] = text;
}

// One member of a zip archive, handed out a piece at a time as it is inflated: no part is ever held
// whole, however large it unpacks, and a stop is seen between two pieces. Its checksum is known
// once it has been read to its end (`finish`).
class PartReader : public QIODevice {
public:
    explicit PartReader(const std::atomic<bool>* stop) : stop_(stop) {}
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;
    ~PartReader() override {
        if (inflating_) inflateEnd(&z_);
    }
    // `method` 0 (stored) or 8 (deflated); false for another one.
    bool start(const char* src, quint32 size, quint16 method, quint32 crc) {
        src_ = src;
        size_ = size;
        method_ = method;
        crc_ = crc;
        if (method == 8) {
            if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return false;
            inflating_ = true;
            z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(src));
            z_.avail_in = size;
        } else if (method != 0) {
            return false;
        }
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // Reads what the XML reader left of the part and checks it whole: false when it is damaged or
    // larger than the bound, or the reading was stopped (`stopped` tells).
    bool finish() {
        char rest[kPieceBytes];
        while (state_ == State::Reading && !ended_)
            readData(rest, sizeof rest);
        if (state_ == State::Reading && quint32(sum_) != crc_) state_ = State::Damaged;
        return state_ == State::Reading;
    }
    bool stopped() const { return state_ == State::Stopped; }
    bool tooLarge() const { return state_ == State::TooLarge; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (state_ != State::Reading) return -1;
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            state_ = State::Stopped;
            return -1;
        }
        const qint64 room = qMin<qint64>(maxSize, kPieceBytes);
        qint64 produced = 0;
        if (method_ == 0) {
            produced = qMin<qint64>(room, qint64(size_) - at_);
            std::memcpy(data, src_ + at_, size_t(produced));
            at_ += produced;
            ended_ = at_ == qint64(size_);
        } else {
            z_.next_out = reinterpret_cast<Bytef*>(data);
            z_.avail_out = uInt(room);
            while (!ended_ && z_.avail_out == uInt(room)) {
                const int rc = inflate(&z_, Z_NO_FLUSH);
                if (rc == Z_STREAM_END) {
                    ended_ = true;
                } else if (rc != Z_OK) { // damaged, or cut off: no input left before the end
                    state_ = State::Damaged;
                    return -1;
                }
            }
            produced = room - qint64(z_.avail_out);
        }
        total_ += produced;
        // A part that unpacks beyond the bound is refused, whatever it would hold.
        if (total_ > kMaxSheetPartBytes) {
            state_ = State::TooLarge;
            return -1;
        }
        sum_ = crc32(sum_, reinterpret_cast<const Bytef*>(data), uInt(produced));
        return produced;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // The XML reader asks for a few kilobytes at a time; a piece is inflated in well under a
    // millisecond, so a stop is seen at once.
    static constexpr qint64 kPieceBytes = 64 * 1024;
    enum class State { Reading, Damaged, TooLarge, Stopped };
    const std::atomic<bool>* stop_;
    const char* src_ = nullptr;
    quint32 size_ = 0;
    quint16 method_ = 0;
    quint32 crc_ = 0;
    uLong sum_ = crc32(0, nullptr, 0);
    qint64 at_ = 0;
    qint64 total_ = 0;
    z_stream z_{};
    bool inflating_ = false;
    bool ended_ = false;
    State state_ = State::Reading;
};

// A zip archive read in memory: its central directory, and each member as a PartReader.
// (libxlsxwriter carries its own copy of minizip, whose symbols a second zip library would clash
// with in one program, so the reading is done here on zlib.)
class ZipArchive {
public:
    bool open(const QByteArray& bytes) {
        data_ = bytes;
        const qsizetype n = data_.size();
        if (n < 22) return false;
        // The end record is within the last 22 + 65535 bytes.
        for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at) {
            if (u32(at) != 0x06054b50) continue;
            const quint32 count = u16(at + 10);
            const quint32 size = u32(at + 12);
            const quint32 offset = u32(at + 16);
            if (qint64(offset) + size > at) return false;
            return readDirectory(offset, size, count);
        }
        return false;
    }
    bool contains(const QString& name) const { return members_.contains(name.toLower()); }
    // Starts `part` on the member `name`.
    bool read(const QString& name, PartReader* part, QString* error) const {
        const auto it = members_.constFind(name.toLower());
        if (it == members_.cend()) return fail(error, QStringLiteral("missing part %1").arg(name));
        const Member& m = *it;
        if (qint64(m.local) + 30 > data_.size() || u32(m.local) != 0x04034b50)
            return fail(error, QStringLiteral("damaged part %1").arg(name));
        const qint64 start = qint64(m.local) + 30 + u16(m.local + 26) + u16(m.local + 28);
        if (start + qint64(m.compressed) > data_.size())
            return fail(error, QStringLiteral("damaged part %1").arg(name));
        if (m.method == 0 && m.compressed > kMaxSheetPartBytes) return fail(error, partTooLarge(name));
        if (m.method != 0 && m.method != 8)
            return fail(error, QStringLiteral("unsupported part %1").arg(name));
        if (!part->start(data_.constData() + start, m.compressed, m.method, m.crc))
            return fail(error, QStringLiteral("damaged part %1").arg(name));
        return true;
    }

private:
    struct Member {
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressed = 0;
        quint32 local = 0;
    };
    quint32 u16(qint64 at) const {
        if (at < 0 || at + 2 > data_.size()) return 0;
        const auto* p = reinterpret_cast<const uchar*>(data_.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8;
    }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }
    bool readDirectory(quint32 offset, quint32 size, quint32 count) {
        qint64 at = offset;
        const qint64 end = qint64(offset) + size;
        for (quint32 i = 0; i < count; ++i) {
            if (at + 46 > end || u32(at) != 0x02014b50) return false;
            Member m;
            m.method = quint16(u16(at + 10));
            m.crc = u32(at + 16);
            m.compressed = u32(at + 20);
            const quint32 nameLength = u16(at + 28);
            const qint64 next = at + 46 + nameLength + u16(at + 30) + u16(at + 32);
            m.local = u32(at + 42);
            if (next > end) return false;
            members_.insert(QString::fromUtf8(data_.constData() + at + 46, qsizetype(nameLength)).toLower(),
                            m);
            at = next;
        }
        return true;
    }

    QByteArray data_;
    QHash<QString, Member> members_;
};

QString attr(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1String(name)).toString();
}

// No workbook nests its elements nearly this deep; a part that does is damaged (the XML reader's
// memory grows with the nesting).
constexpr int kMaxNesting = 64;

// Walks a part of a workbook a token at a time: elements nested deeper than kMaxNesting make it
// damaged, and a reading that is stopped ends at the next token.
class XmlWalk {
public:
    XmlWalk(QIODevice* part, const std::atomic<bool>* stop) : xml(part), stop_(stop) {}
    // Reads the next token; false at the end of the part or on an error.
    bool next() {
        if (xml.atEnd()) return false;
        xml.readNext();
        if (xml.isStartElement() && ++depth_ > kMaxNesting)
            xml.raiseError(QStringLiteral("damaged workbook: elements nested too deeply"));
        else if (xml.isEndElement())
            --depth_;
        if (stop_ && stop_->load(std::memory_order_relaxed)) xml.raiseError(QStringLiteral("stopped"));
        return !xml.hasError();
    }
    // From the start of an element, reads to its end.
    void skip() {
        for (const int depth = depth_; depth_ >= depth && next();) {
        }
    }
    // The text of the element the walk stands on, its descendants' texts included; the walk ends
    // on the element's end.
    QString text() {
        QString text;
        for (const int depth = depth_; depth_ >= depth && next();)
            if (xml.isCharacters() || xml.isEntityReference()) text += xml.text();
        return text;
    }
    bool failed(QString* error) const {
        if (!xml.hasError()) return false;
        if (error) *error = xml.errorString();
        return true;
    }

    QXmlStreamReader xml;

private:
    const std::atomic<bool>* stop_;
    int depth_ = 0;
};

// The shared strings of a workbook, kept as one text and where each ends: a part of millions of
// empty strings costs four bytes for each, in blocks that never move, not a string object.
class SharedStrings {
public:
    void add(const QString& text) {
        text_ += text;
        ends_.push_back(quint32(text_.size()));
    }
    qsizetype size() const { return qsizetype(ends_.size()); }
    // The string at `index`; one object for every cell that names it.
    QString at(qsizetype index) {
        const quint32 start = index == 0 ? 0 : ends_[size_t(index - 1)];
        const quint32 end = ends_[size_t(index)];
        if (end == start) return {};
        const auto it = made_.constFind(index);
        if (it != made_.cend()) return *it;
        return made_.insert(index, text_.mid(start, end - start)).value();
    }

private:
    QString text_;
    std::deque<quint32> ends_;
    QHash<qsizetype, QString> made_;
};

// The shared strings: each <si> is the concatenation of its <t> texts (runs included).
bool readSharedStrings(QIODevice* part, SharedStrings* strings, QString* error,
                       const std::atomic<bool>* stop) {
    XmlWalk walk(part, stop);
    QString current;
    bool inSi = false;
    while (walk.next()) {
        const QXmlStreamReader& xml = walk.xml;
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (inSi && xml.name() == QLatin1String("t")) {
                current += walk.text();
            } else if (inSi && xml.name() == QLatin1String("rPh")) {
                walk.skip(); // phonetic hints are no part of the text
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            inSi = false;
            strings->add(current);
        }
    }
    return !walk.failed(error);
}

// The number formats that show dates: the built-in ids 14 to 22 and 45 to 47, and custom codes
// with a day, month or year part outside quotes and brackets.
bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
    if (code.isEmpty()) return false;
    bool quoted = false;
    int bracket = 0;
    for (const QChar ch : code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            ++bracket;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = qMax(0, bracket - 1);
        else if (!quoted && bracket == 0 && QStringLiteral("dmyDMY").contains(ch))
            return true;
    }
    return false;
}

// For each cell style index, whether it shows a date.
std::vector<bool> readDateStyles(QIODevice* part, const std::atomic<bool>* stop) {
    // No workbook has nearly this many cell styles or number formats.
    constexpr size_t kMaxStyles = 65536;
    std::vector<bool> styles;
    QHash<int, QString> codes;
    XmlWalk walk(part, stop);
    const QXmlStreamReader& xml = walk.xml;
    bool inXfs = false;
    while (walk.next()) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("numFmt")) {
                if (size_t(codes.size()) < kMaxStyles)
                    codes.insert(attr(xml, "numFmtId").toInt(), attr(xml, "formatCode"));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inXfs = true;
            } else if (inXfs && xml.name() == QLatin1String("xf")) {
                if (styles.size() < kMaxStyles) {
                    const int id = attr(xml, "numFmtId").toInt();
                    styles.push_back(isDateFormat(id, codes.value(id)));
                }
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }
    return styles;
}

// A serial day of the spreadsheet's scale (day 0 is 1899-12-30) as date text; empty out of the
// years 1900 to 9999.
QString serialDateText(double serial) {
    if (!(serial >= 1 && serial < 2958466)) return {};
    const qint64 day = qint64(serial);
    const qint64 seconds = qint64((serial - double(day)) * 86400.0 + 0.5);
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (seconds <= 0 || seconds >= 86400) return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd ")) +
           QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

// Reads the part `name` of the archive with `parse`, a piece at a time. The part is read to its end
// and checked whole even when `parse` is done before: what a damaged part held is never taken.
template <typename Parse>
bool readPart(const ZipArchive& zip, const QString& name, QString* error, const std::atomic<bool>* stop,
              Parse parse) {
    PartReader part(stop);
    if (!zip.read(name, &part, error)) return false;
    QString parseError;
    const bool parsed = parse(&part, &parseError);
    if (!part.finish())
        return fail(error, part.stopped()    ? QStringLiteral("stopped")
                           : part.tooLarge() ? partTooLarge(name)
                                             : QStringLiteral("damaged part %1").arg(name));
    return parsed || fail(error, parseError);
}

// The path inside the archive of the sheet the workbook opens with.
QString activeSheetPath(const ZipArchive& zip, QString* error, const std::atomic<bool>* stop) {
    int activeTab = 0;
    QStringList sheetIds;
    const bool bookRead =
        readPart(zip, QStringLiteral("xl/workbook.xml"), error, stop, [&](QIODevice* part, QString*) {
            XmlWalk walk(part, stop);
            const QXmlStreamReader& xml = walk.xml;
            while (walk.next()) {
                if (!xml.isStartElement()) continue;
                if (xml.name() == QLatin1String("workbookView")) {
                    activeTab = qMax(0, attr(xml, "activeTab").toInt());
                } else if (xml.name() == QLatin1String("sheet")) {
                    for (const auto& a : xml.attributes())
                        if (a.name() == QLatin1String("id")) sheetIds << a.value().toString();
                }
            }
            return true;
        });
    if (!bookRead) return {};
    if (sheetIds.isEmpty()) {
        if (error) *error = QStringLiteral("no worksheet");
        return {};
    }
    const QString id = sheetIds.value(activeTab < sheetIds.size() ? activeTab : 0);
    QString target;
    const bool relsRead = readPart(
        zip, QStringLiteral("xl/_rels/workbook.xml.rels"), error, stop, [&](QIODevice* part, QString*) {
            XmlWalk walk(part, stop);
            const QXmlStreamReader& r = walk.xml;
            while (target.isEmpty() && walk.next())
                if (r.isStartElement() && r.name() == QLatin1String("Relationship") && attr(r, "Id") == id)
                    target = attr(r, "Target");
            return true;
        });
    if (!relsRead) return {};
    if (target.isEmpty()) {
        if (error) *error = QStringLiteral("no worksheet");
        return {};
    }
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    return QStringLiteral("xl/") + target;
}

bool readSheetXml(QIODevice* part, SharedStrings& shared, const std::vector<bool>& dateStyles, int maxRows,
                  int maxCols, SheetCells* out, QString* error, const std::atomic<bool>* stop) {
    XmlWalk walk(part, stop);
    QXmlStreamReader& xml = walk.xml;
    qint64 row = -1;
    qint64 col = -1;
    while (walk.next()) {
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const qint64 r = attr(xml, "r").toLongLong(&ok);
            row = ok ? r - 1 : row + 1;
            col = -1;
            if (row >= maxRows) break; // the rows are in order: nothing further is kept
        } else if (xml.name() == QLatin1String("c")) {
            const QString ref = attr(xml, "r");
            const int c = CellRefColumn(ref);
            col = c >= 0 ? c : col + 1;
            const QString type = attr(xml, "t");
            bool styleOk = false;
            const int style = attr(xml, "s").toInt(&styleOk);
            QString value;
            QString inlineText;
            while (walk.next()) {
                if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
                if (!xml.isStartElement()) continue;
                if (xml.name() == QLatin1String("v")) {
                    value = walk.text();
                } else if (xml.name() == QLatin1String("t")) {
                    inlineText += walk.text();
                } else if (xml.name() == QLatin1String("rPh") || xml.name() == QLatin1String("f")) {
                    walk.skip();
                }
            }
            if (row < 0 || col < 0 || row >= maxRows || col >= maxCols) continue; // not kept
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (ok && index >= 0 && index < shared.size()) text = shared.at(index);
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok && styleOk && style >= 0 && size_t(style) < dateStyles.size() &&
                    dateStyles[size_t(style)])
                    text = serialDateText(number);
                // An integer's digits are its value, however many there are.
                if (text.isEmpty()) text = !ok || isIntegerText(value) ? value : sheetNumber(number);
            }
            putCell(out, row, col, text, maxRows, maxCols);
        }
    }
    return !walk.failed(error);
}

} // namespace

bool ReadXlsxBytes(const QByteArray& bytes, int maxRows, int maxCols, SheetCells* out, QString* error,
                   const std::atomic<bool>* stop) {
    out->rows.clear();
    ZipArchive zip;
    if (!zip.open(bytes)) {
        if (error) *error = QStringLiteral("not a workbook");
        return false;
    }
    const QString sheetPath = activeSheetPath(zip, error, stop);
    if (sheetPath.isEmpty()) return false;
    // Each part is read as it is inflated: none is ever held whole.
    SharedStrings shared;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml")) &&
        !readPart(zip, QStringLiteral("xl/sharedStrings.xml"), error, stop,
                  [&](QIODevice* part, QString* partError) {
                      return readSharedStrings(part, &shared, partError, stop);
                  }))
        return false;
    std::vector<bool> dateStyles;
    if (zip.contains(QStringLiteral("xl/styles.xml")) &&
        !readPart(zip, QStringLiteral("xl/styles.xml"), error, stop, [&](QIODevice* part, QString*) {
            dateStyles = readDateStyles(part, stop);
            return true;
        }))
        return false;
    if (readPart(zip, sheetPath, error, stop, [&](QIODevice* part, QString* partError) {
            return readSheetXml(part, shared, dateStyles, maxRows, maxCols, out, partError, stop);
        }))
        return true;
    out->rows.clear();
    return false;
}

bool ReadXlsxParts(const QByteArray& sheet, const QByteArray& sharedStrings, const QByteArray& styles,
                   int maxRows, int maxCols, SheetCells* out, QString* error, const std::atomic<bool>* stop) {
    out->rows.clear();
    const auto device = [](const QByteArray& bytes) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    };
    SharedStrings shared;
    if (!sharedStrings.isEmpty() && !readSharedStrings(device(sharedStrings).get(), &shared, error, stop))
        return false;
    const std::vector<bool> dateStyles =
        styles.isEmpty() ? std::vector<bool>() : readDateStyles(device(styles).get(), stop);
    if (readSheetXml(device(sheet).get(), shared, dateStyles, maxRows, maxCols, out, error, stop))
        return true;
    out->rows.clear();
    return false;
}

bool DecodeXlsCells(const QByteArray& bytes, int maxRows, int maxCols, SheetCells* out, QString* error) {
    out->rows.clear();
    XlsCellReader in(bytes);
    qint64 textBytes = 0;
    for (;;) {
        const int kind = in.u8();
        if (kind == xlscells::kEnd && in.atEnd()) return true;
        if (kind == xlscells::kFailed && in.remaining() == 1) {
            out->rows.clear(); // the cells before the failure are no sheet
            return fail(error, xlsFailureText(in.u8()));
        }
        if (kind != xlscells::kCellInt && kind != xlscells::kCellDouble && kind != xlscells::kCellText) break;
        const quint32 row = in.u32();
        const quint32 col = in.u16();
        if (!in.ok() || row >= quint32(qMax(0, maxRows)) || col >= quint32(qMax(0, maxCols))) break;
        QString text;
        if (kind == xlscells::kCellInt) {
            text = QString::number(qint64(in.u64()));
        } else if (kind == xlscells::kCellDouble) {
            const quint64 bits = in.u64();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            text = sheetNumber(value);
        } else {
            const quint32 length = in.u32();
            textBytes += length;
            if (length > xlscells::kMaxCellTextBytes || textBytes > kMaxSheetPartBytes) break;
            text = QString::fromUtf8(in.bytes(length));
        }
        if (!in.ok()) break;
        putCell(out, row, col, text, maxRows, maxCols);
    }
    out->rows.clear();
    return fail(error, QStringLiteral("the .xls reader gave no complete answer: the file is damaged"));
}

bool ReadXlsFile(const QString& path, int maxRows, int maxCols, SheetCells* out, QString* error,
                 const std::atomic<bool>* stop) {
    out->rows.clear();
    QFile file;
    if (!platform::OpenRegularFile(file, path, kMaxSheetPartBytes, error)) return false;
    // The reading library is handed only what has a workbook's container signature and its
    // smallest size; everything else it has been seen to crash on or leak from.
    if (file.size() < kXlsMinBytes ||
        !file.peek(sizeof kXlsSignature)
             .startsWith(QByteArray::fromRawData(kXlsSignature, sizeof kXlsSignature)))
        return fail(error, QStringLiteral("not a workbook"));
    file.close();

    QProcess reader;
    reader.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                      QLatin1String(xlscells::kProgram));
    reader.setArguments({path, QString::number(qMax(0, maxRows)), QString::number(qMax(0, maxCols))});
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted()) return fail(error, QStringLiteral("the .xls reader cannot be started"));
    // Its answer is read as it comes, so that a runaway reader is stopped at the size bound.
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    const auto end = [&](const QString& why) {
        reader.kill();
        reader.waitForFinished();
        return fail(error, why);
    };
    while (reader.state() != QProcess::NotRunning) {
        const qint64 left = kXlsReadTimeLimitMs - clock.elapsed();
        if (left <= 0) return end(QStringLiteral("the .xls reader took too long: the file is damaged"));
        if (stop && *stop) return end(QStringLiteral("stopped"));
        reader.waitForReadyRead(int(qMin<qint64>(left, 100)));
        answer += reader.readAllStandardOutput();
        if (answer.size() > kMaxXlsAnswerBytes)
            return end(platform::PlatformText(platform::kFileTooLargeKey));
    }
    answer += reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return fail(error, QStringLiteral("the .xls reader stopped abnormally: the file is damaged"));
    return DecodeXlsCells(answer, maxRows, maxCols, out, error);
}

bool ReadSheetFile(const QString& path, int maxRows, int maxCols, SheetCells* out, QString* error,
                   const std::atomic<bool>* stop) {
    out->rows.clear();
    QFile file;
    if (!platform::OpenRegularFile(file, path, kMaxSheetPartBytes, error)) return false;
    if (file.peek(2) == "PK") {
        // Read to the bound only: a file that grows meanwhile is still held to it.
        QByteArray bytes = platform::ReadToBound(file, kMaxSheetPartBytes);
        if (bytes.size() > kMaxSheetPartBytes)
            return fail(error, platform::PlatformText(platform::kFileTooLargeKey));
        file.close();
        return ReadXlsxBytes(bytes, maxRows, maxCols, out, error, stop);
    }
    file.close();
    return ReadXlsFile(path, maxRows, maxCols, out, error, stop);
}

} // namespace rotaworks
