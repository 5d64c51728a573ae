// Reads import text files a line at a time up to a bound, decodes them and splits their lines into fields.
#include "imports/ImportText.h"

#include "PlatformTexts.h"
#include "RegularFile.h"
#include "TextCodec.h"
#include "app/OfficeSettings.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace rotaworks {

namespace {

constexpr qint64 kChunkBytes = 1024 * 1024;

// A line of a UTF-8 file: a byte-order mark at its start is a character of the line (only the
// file's own mark, at its very start, is dropped before).
QString utf8Line(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Whether bytes fed piece by piece are valid UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF, no sequence cut off at the end).
class Utf8Check {
public:
    void feed(QByteArrayView bytes) {
        const char* at = bytes.constData();
        const char* const end = at + bytes.size();
        while (at < end && !bad_) {
            // Runs of ASCII, the bulk of any import file, are passed eight bytes at a time.
            if (need_ == 0) {
                quint64 word = 0;
                while (end - at >= 8 && (std::memcpy(&word, at, 8), (word & 0x8080808080808080ULL) == 0))
                    at += 8;
                if (at == end) break;
            }
            step(uchar(*at++));
        }
    }
    bool valid() const { return !bad_ && need_ == 0; }
    static bool valid(QByteArrayView bytes) {
        Utf8Check check;
        check.feed(bytes);
        return check.valid();
    }

private:
    void step(uchar c) {
        if (need_ > 0) {
            bad_ = c < low_ || c > high_;
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            return;
        }
        if (c < 0x80) return;
        low_ = 0x80;
        high_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            if (c == 0xE0) low_ = 0xA0;
            if (c == 0xED) high_ = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            if (c == 0xF0) low_ = 0x90;
            if (c == 0xF4) high_ = 0x8F;
        } else {
            bad_ = true;
        }
    }

    int need_ = 0;
    uchar low_ = 0x80;
    uchar high_ = 0xBF;
    bool bad_ = false;
};

} // namespace

ImportLineReader::ImportLineReader() = default;
ImportLineReader::~ImportLineReader() = default;

bool ImportLineReader::Open(const QString& path, int codePage, QString* error) {
    auto file = std::make_unique<QFile>();
    if (!platform::OpenRegularFile(*file, path, kMaxImportFileBytes, error)) return false;
    device_ = std::move(file);
    return start(codePage, error);
}

void ImportLineReader::Open(const QByteArray& bytes, int codePage) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    device_ = std::move(buffer);
    start(codePage, nullptr);
}

// The encoding is the whole file's, told by a first pass over its lines: UTF-8 unless a line that is
// no UTF-8 is one of the code page. A line that is neither (a damaged byte) decides nothing: it is
// given marked as such, and the other lines are read as the file is.
bool ImportLineReader::start(int codePage, QString* error) {
    codePage_ = codePage;
    utf8_ = true;
    const QByteArray codePageName = platform::codePageName(codePage);
    const auto restart = [this] {
        ended_ = false;
        stopped_ = false;
        read_ = 0;
        buffer_.clear();
        at_ = 0;
        skipLf_ = false;
        head_.clear();
        error_.clear();
    };
    restart();
    for (QByteArrayView line; utf8_ && nextBytes(&line);) {
        // A cut line may end inside a character: it tells nothing.
        if (cut_ || isAscii(line) || Utf8Check::valid(line)) continue;
        QString text;
        utf8_ = !platform::decodeStrict(line.toByteArray(), codePageName.constData(), &text);
    }
    // The rest is read too, so that a file beyond the bound is refused before the run.
    while (!stopped_ && error_.isEmpty() && !piece().isEmpty()) {
    }
    if (stopped_ || !error_.isEmpty()) {
        if (error) *error = error_;
        return false;
    }
    restart();
    if (device_->seek(0)) {
        if (device_->peek(3) == "\xEF\xBB\xBF") device_->skip(3);
        return true;
    }
    error_ = device_->errorString();
    if (error) *error = error_;
    return false;
}

QByteArray ImportLineReader::piece() {
    if (keepGoing_ && !keepGoing_()) {
        stopped_ = true;
        return {};
    }
    // No larger than what is there: a read sets aside all it may take, and a short file in memory
    // would pay for a whole piece each time.
    QByteArray chunk = device_->read(qBound<qint64>(1, device_->bytesAvailable(), kChunkBytes));
    if (chunk.isEmpty()) {
        if (device_->bytesAvailable() > 0 || !device_->atEnd()) error_ = device_->errorString();
        return {};
    }
    // A file that grows while it is read is still held to the bound.
    read_ += chunk.size();
    if (read_ > kMaxImportFileBytes) {
        error_ = platform::PlatformText(platform::kFileTooLargeKey);
        return {};
    }
    return chunk;
}

// Reads the next piece of the file behind what is left of the buffer; false at its end.
bool ImportLineReader::fill() {
    buffer_.remove(0, at_);
    at_ = 0;
    const QByteArray chunk = piece();
    if (chunk.isEmpty()) return false;
    buffer_ += chunk;
    return true;
}

bool ImportLineReader::nextBytes(QByteArrayView* line) {
    if (ended_ || !device_) return false;
    if (skipLf_) { // the LF of the last line's CR LF
        skipLf_ = false;
        if (at_ == buffer_.size()) fill();
        if (at_ < buffer_.size() && buffer_[at_] == '\n') ++at_;
    }
    head_.clear(); // the kept start of a line longer than the bound
    qsizetype end = at_;
    for (;;) {
        while (end < buffer_.size() && buffer_[end] != '\n' && buffer_[end] != '\r')
            ++end;
        if (end < buffer_.size()) break;
        if (head_.isEmpty() && end - at_ > kMaxImportLineBytes) head_ = buffer_.mid(at_, kMaxImportLineBytes);
        if (!head_.isEmpty()) at_ = end; // the rest of a cut line is only looked through
        // The buffer moves when it is filled: the scanned part is counted from the line's start.
        const qsizetype scanned = end - at_;
        const bool more = fill();
        end = at_ + scanned;
        if (!more) break;
    }
    if (stopped_ || !error_.isEmpty()) { // a line cut off by a stop or a failure is no line
        ended_ = true;
        return false;
    }
    if (head_.isEmpty() && end == at_) { // the first empty line, or the end of the file, ends the contents
        ended_ = true;
        return false;
    }
    cut_ = !head_.isEmpty() || end - at_ > kMaxImportLineBytes;
    *line = head_.isEmpty() ? QByteArrayView(buffer_.constData() + at_, qMin(end - at_, kMaxImportLineBytes))
                            : QByteArrayView(head_);
    at_ = end;
    if (at_ < buffer_.size()) {
        skipLf_ = buffer_[at_] == '\r';
        ++at_;
    }
    return true;
}

bool ImportLineReader::Next(QString* line) {
    QByteArrayView bytes;
    if (!nextBytes(&bytes)) return false;
    undecodable_ = false;
    if (isAscii(bytes)) {
        *line = QString::fromLatin1(bytes);
    } else if (utf8_) {
        undecodable_ = !Utf8Check::valid(bytes);
        *line = utf8Line(bytes); // a damaged byte shows as U+FFFD
    } else {
        const QByteArray raw = bytes.toByteArray();
        undecodable_ = !platform::decodeStrict(raw, platform::codePageName(codePage_).constData(), line);
        if (undecodable_) *line = platform::decodeCodePage(raw, codePage_); // a damaged byte shows as '?'
    }
    return true;
}

QStringList ImportLines(const QByteArray& bytes, int codePage) {
    ImportLineReader reader;
    reader.Open(bytes, codePage);
    QStringList lines;
    for (QString line; reader.Next(&line);)
        lines << line;
    return lines;
}

bool HasNulCharacter(const QString& line) {
    return line.contains(QChar(0));
}

int AnsiCodePage() {
    return MainSettings.SystemCodePage > 0 ? MainSettings.SystemCodePage : 936;
}

QStringList SplitTabFields(const QString& line, int count) {
    QStringList fields;
    QString rest = line;
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            fields << QStringLiteral(""); // empty, not null: it is stored as an empty text
            continue;
        }
        fields << rest.left(tab);
        rest.remove(0, tab + 1);
    }
    fields << rest;
    return fields;
}

} // namespace rotaworks
