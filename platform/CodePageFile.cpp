// A text file written line by line in a Windows code page, whole or not at all.
#include "CodePageFile.h"

#include "TextCodec.h"

namespace platform {

namespace {

// Characters gathered before they are converted and written.
constexpr qsizetype kFlushAt = 32 * 1024;

} // namespace

CodePageFile::CodePageFile(const QString& path, int codePage) : file_(path), codePage_(codePage) {}

bool CodePageFile::open() {
    pending_.reserve(kFlushAt + 1024);
    return file_.open(QIODevice::WriteOnly);
}

bool CodePageFile::flush() {
    if (failed_) return false;
    const QByteArray bytes = encodeCodePage(pending_, codePage_);
    pending_.clear();
    failed_ = file_.write(bytes) != bytes.size();
    return !failed_;
}

bool CodePageFile::writeLine(const QString& line) {
    if (failed_) return false;
    pending_ += line;
    pending_ += QLatin1String("\r\n");
    return pending_.size() < kFlushAt || flush();
}

bool CodePageFile::commit() {
    return flush() && file_.commit();
}

void CodePageFile::cancel() {
    file_.cancelWriting();
}

QString CodePageFile::errorString() const {
    return file_.errorString();
}

} // namespace platform
