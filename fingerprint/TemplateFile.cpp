// Reads and writes fingerprint template files, the form both programs keep templates in.
#include "TemplateFile.h"

#include "AppPath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fingerprint {

namespace {

// Converts between the two template halves in memory and the framed, escaped and summed bytes of a
// template file. The writers all build their content with TemplateFileBytes and store it through
// writeWhole; the readers fetch a bounded number of bytes and hand them to ParseTemplateFile.
// Writer and parser must agree on the frame layout and on summing the unescaped bytes, so a change
// to one needs the same change in the other.
constexpr uint8_t kDelimiter = 0xC0;
constexpr uint8_t kEscape = 0xDB;
constexpr uint8_t kEscapedDelimiter = 0xDC;
constexpr uint8_t kEscapedEscape = 0xDD;

void appendEscaped(QByteArray& out, uint8_t byte) {
    if (byte == kDelimiter) {
        out.append(char(kEscape)).append(char(kEscapedDelimiter));
    } else if (byte == kEscape) {
        out.append(char(kEscape)).append(char(kEscapedEscape));
    } else {
        out.append(char(byte));
    }
}

void appendFrame(QByteArray& out, uint8_t kind, const uint8_t* data) {
    // The sum covers kind, count and data before escaping; the five zeros add nothing. Its largest
    // value, 8 + 169 + 169 * 255 = 43,272, fits 16 bits.
    uint16_t sum = kind + kTemplateHalfSize;
    for (int i = 0; i < kTemplateHalfSize; ++i)
        sum = static_cast<uint16_t>(sum + data[i]);
    // The header goes out unescaped, which works because kinds 2 and 8, zero and A9 are neither C0
    // nor DB.
    out.append(char(kDelimiter)).append(char(kind));
    out.append(5, '\0');
    out.append(char(kTemplateHalfSize));
    for (int i = 0; i < kTemplateHalfSize; ++i)
        appendEscaped(out, data[i]);
    // A sum byte can itself be C0 or DB, so it is escaped like data.
    appendEscaped(out, static_cast<uint8_t>(sum >> 8));
    appendEscaped(out, static_cast<uint8_t>(sum));
    out.append(char(kDelimiter));
}

// Whether the 16-bit sum of bytes [from, to] equals the big-endian pair at `at`.
bool sumMatches(const uint8_t* b, int from, int to, int at) {
    uint16_t sum = 0;
    for (int i = from; i <= to; ++i)
        sum = static_cast<uint16_t>(sum + b[i]);
    return b[at] == (sum >> 8) && b[at + 1] == (sum & 0xFF);
}

bool writeWhole(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // before that keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QByteArray TemplateFileBytes(const uint8_t* firstHalf, const uint8_t* secondHalf) {
    QByteArray out;
    out.reserve(kMinTemplateFileSize + 16);
    appendFrame(out, 2, firstHalf);
    appendFrame(out, 8, secondHalf);
    return out;
}

bool ParseTemplateFile(const QByteArray& content, FingerTemplate& out) {
    if (content.size() < kMinTemplateFileSize || content.size() > kMaxTemplateFileSize) return false;
    // A DB marks the next DC or DD, however many bytes later it comes; DC and DD stand for
    // themselves otherwise.
    uint8_t plain[kMaxUnescapedTemplate];
    int n = 0;
    bool marked = false;
    for (const char c : content) {
        const auto byte = static_cast<uint8_t>(c);
        uint8_t produced = byte;
        if (byte == kEscape) {
            marked = true;
            continue;
        }
        if (marked && byte == kEscapedDelimiter) {
            produced = kDelimiter;
            marked = false;
        } else if (marked && byte == kEscapedEscape) {
            produced = kEscape;
            marked = false;
        }
        // Tested before the store, so the 513th unescaped byte refuses the file instead of
        // overrunning the array.
        if (n == kMaxUnescapedTemplate) return false;
        plain[n++] = produced;
    }
    // Checked again because unescaping shrinks the content: 360 stored bytes with one DB DC pair
    // give only 359.
    if (n < kMinTemplateFileSize) return false;
    // With 360 bytes h is 180: bytes 1 to 176 are summed against 177 and 178, and bytes 181 to 356
    // against 357 and 358.
    const int h = n / 2;
    if (!sumMatches(plain, 1, h - 4, h - 3) || !sumMatches(plain, h + 1, n - 4, n - 3)) return false;
    // Data starts 8 bytes into a frame, hence 8 and 180 + 8 = 188. Copying after both sum checks
    // leaves the template untouched on refusal.
    std::copy(plain + 8, plain + 8 + kTemplateHalfSize, out.begin());
    std::copy(plain + 188, plain + 188 + kTemplateHalfSize, out.begin() + kTemplateHalfSize);
    return true;
}

QString UserTemplatePath(const QString& userId, int n) {
    if (userId.contains(QLatin1Char('/')) || userId.contains(QLatin1Char('\\'))) return {};
    return platform::AppPath() + QStringLiteral("Template/") + userId + QLatin1Char('_') + QString::number(n) +
           QStringLiteral(".qft");
}

QString TemplateFilePath(uint64_t userId, int finger) {
    // Fingers count from 1 here but from 0 in file names: user 77, finger 1 gives
    // Template/77_0.qft.
    return UserTemplatePath(QString::number(userId), finger - 1);
}

bool WriteTemplateFile(const QString& path, const FingerTemplate& tmpl) {
    return writeWhole(path, TemplateFileBytes(tmpl.data(), tmpl.data() + kTemplateHalfSize));
}

bool WriteReplyTemplateFile(const QString& path, const uint8_t* data, int dataLength) {
    // At least 338 bytes are needed for both halves; further bytes are ignored.
    if (dataLength < kTemplateSize) return false;
    return writeWhole(path, TemplateFileBytes(data, data + kTemplateHalfSize));
}

bool SaveTemplateFile(const QString& path, const Feature& feature) {
    return writeWhole(path, TemplateFileBytes(feature.data(), feature.data()));
}

bool ReadTemplateFileRaw(const QString& path, QByteArray& raw, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // One byte more than the largest accepted file tells a larger one apart without reading it all.
    raw = file.read(kMaxTemplateFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    // A file that is too large gives false without setting the error text, unlike a failed open or
    // read.
    return raw.size() <= kMaxTemplateFileSize;
}

bool ReadTemplateFile(const QString& path, FingerTemplate& out, QString* error) {
    // A missing file returns before the open, so the error text stays unset and a caller can tell
    // it from an unreadable one.
    if (!QFileInfo::exists(path)) return false;
    QByteArray raw;
    if (!ReadTemplateFileRaw(path, raw, error)) return false;
    return ParseTemplateFile(raw, out);
}

} // namespace fingerprint
