// Reads and writes fingerprint template files, the form both programs keep templates in.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace fingerprint {

// A fingerprint template as terminals exchange it: two halves of 169 bytes.
constexpr int kTemplateHalfSize = 169;
constexpr int kTemplateSize = 2 * kTemplateHalfSize;
using FingerTemplate = std::array<uint8_t, kTemplateSize>;

// A scanner feature; its first 169 bytes are what a template file keeps of it.
constexpr int kFeatureSize = 256;
using Feature = std::array<uint8_t, kFeatureSize>;

// Template files: frame 1 (kind 2, first half) and frame 2 (kind 8, second half), each
// C0 kind 00 00 00 00 00 A9, 169 data bytes, 16-bit sum (high, low), C0, with the data and sum bytes
// escaped (C0 -> DB DC, DB -> DB DD). A well-formed file is 360 to 702 bytes long.
constexpr int kTemplateFrameSize = 180;
constexpr int kMinTemplateFileSize = 2 * kTemplateFrameSize;
// The reader unescapes into at most this many bytes and never looks at a larger file: a file that
// is longer, or unescapes to more, is refused.
constexpr int kMaxUnescapedTemplate = 512;
constexpr int kMaxTemplateFileSize = 2 * kMaxUnescapedTemplate;

// The content of a template file holding the two halves.
QByteArray TemplateFileBytes(const uint8_t* firstHalf, const uint8_t* secondHalf);

// The template of a file's content: false when it is shorter than 360 bytes, longer than the reader
// looks at, or a frame's sum does not match. The delimiters are not tested; the kind, zero and count
// bytes count only through the sums.
bool ParseTemplateFile(const QByteArray& content, FingerTemplate& out);

// `AppPath` + "Template/<user id>_<n>.qft", the template file of finger n (from 0) of a user, as
// both programs name it. Empty for a user id holding a path separator: such an id names no file of
// the template folder.
QString UserTemplatePath(const QString& userId, int n);
// The same for a numeric user id and finger 1..10.
QString TemplateFilePath(uint64_t userId, int finger);

// The writers replace the file whole or leave the old one as it was: false when the file could not
// be written (a missing folder, a full disk).
bool WriteTemplateFile(const QString& path, const FingerTemplate& tmpl);
// The template a download reply carries as its data bytes 0..337 (`data`, `dataLength` of them);
// false also when the reply holds fewer data bytes.
bool WriteReplyTemplateFile(const QString& path, const uint8_t* data, int dataLength);
// Both frames with the feature's first 169 bytes (desk-scanner enrolment).
bool SaveTemplateFile(const QString& path, const Feature& feature);

// The template of a file: false when the file is missing or refused as ParseTemplateFile says (the
// template is then untouched). A file that exists but cannot be read also gives false, with the
// reason in `error`.
bool ReadTemplateFile(const QString& path, FingerTemplate& out, QString* error = nullptr);

// The raw bytes of a template file as stored, at most kMaxTemplateFileSize of them: false when the
// file cannot be read (reason in `error`) or is larger.
bool ReadTemplateFileRaw(const QString& path, QByteArray& raw, QString* error = nullptr);

} // namespace fingerprint
