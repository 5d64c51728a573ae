// Keeps the texts of work-table rows in eight or four bytes and reads them back exactly.
#pragma once

// A text of a work-table row in eight bytes, read back exactly as it was stored. The texts a
// calculation writes by the hundred thousand have fixed shapes: dates "yyyy-MM-dd", moments
// "yyyy-MM-dd HH:mm" and "yyyy-MM-dd HH:mm:ss", lengths of time "HH:mm:ss", and short codes of up
// to seven Latin-1 characters; those live in the eight bytes themselves. Any other text (names of
// employees, departments and time tables, status captions, notes) is kept once in a store shared by
// the whole program, and the row points at it: those texts come from a small vocabulary, and each
// of them stays stored for the life of the program. A null text and an empty one stay apart.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>

namespace rotaworks {

class CompactText {
public:
    // Room for the longest text that lives in the eight bytes, for view().
    using Buffer = std::array<char16_t, 19>;

    CompactText() = default;
    CompactText(const QString& text); // NOLINT: a row's text field takes a QString like one
    CompactText(QLatin1StringView text) : CompactText(QString(text)) {}
    CompactText(const char* utf8) : CompactText(QString::fromUtf8(utf8)) {} // NOLINT: as QString takes one

    QString toString() const;
    operator QString() const { return toString(); } // NOLINT: reads like the QString it replaces

    // The text without building a QString; the view lives as long as `buffer` and this text.
    QStringView view(Buffer& buffer) const;

    bool isNull() const { return bits_ == 0; }
    bool isEmpty() const;
    void clear() { bits_ = 0; }

    // One text has one form, so equal texts have equal bits; as with QString, null equals empty.
    friend bool operator==(const CompactText& a, const CompactText& b) {
        return a.bits_ == b.bits_ || (a.isEmpty() && b.isEmpty());
    }
    friend bool operator==(const CompactText& a, QStringView b);
    friend bool operator==(const CompactText& a, const QString& b) { return a == QStringView(b); }
    friend bool operator==(const CompactText& a, QLatin1StringView b);
    friend bool operator==(const CompactText& a, const char* utf8) { return a == QString::fromUtf8(utf8); }

    // Agrees with ==: the null text hashes as the empty one.
    friend size_t qHash(const CompactText& t, size_t seed = 0) noexcept {
        return ::qHash(t.isEmpty() ? quint64(0) : t.bits_, seed);
    }

    // Text order, as QString::compare orders the two texts.
    static int compare(const CompactText& a, const CompactText& b, Qt::CaseSensitivity cs);

private:
    friend class SmallText;
    quint64 bits_ = 0;
};

// A text of a work-table row in four bytes, for the fields whose texts come from a small vocabulary
// however many rows there are (names, codes, captions, a day's scheduled times) or that fit the four
// bytes themselves (dates, lengths of time "HH:mm:ss", codes of up to three Latin-1 characters).
// Any other text is numbered once in a dictionary shared by the whole program, and the row keeps its
// number: a field of a text per row (a punch) stays a CompactText. Reads and compares as CompactText.
class SmallText {
public:
    using Buffer = CompactText::Buffer;

    SmallText() = default;
    SmallText(const CompactText& text); // NOLINT: a row's text field takes a text like one
    SmallText(const QString& text) : SmallText(CompactText(text)) {} // NOLINT: as CompactText
    SmallText(QLatin1StringView text) : SmallText(CompactText(text)) {}
    SmallText(const char* utf8) : SmallText(CompactText(utf8)) {} // NOLINT: as QString takes one

    CompactText compact() const;
    QString toString() const { return compact().toString(); }
    operator QString() const { return toString(); } // NOLINT: reads like the QString it replaces
    // The text without building a QString; the view lives as long as `buffer`.
    QStringView view(Buffer& buffer) const { return compact().view(buffer); }

    bool isNull() const { return bits_ == 0; }
    bool isEmpty() const { return compact().isEmpty(); }
    void clear() { bits_ = 0; }

    // One text has one form and one number, so equal texts have equal bits.
    friend bool operator==(const SmallText& a, const SmallText& b) {
        return a.bits_ == b.bits_ || (a.isEmpty() && b.isEmpty());
    }
    friend bool operator==(const SmallText& a, QStringView b) { return a.compact() == b; }
    friend bool operator==(const SmallText& a, const QString& b) { return a.compact() == b; }
    friend bool operator==(const SmallText& a, QLatin1StringView b) { return a.compact() == b; }
    friend bool operator==(const SmallText& a, const char* utf8) { return a.compact() == utf8; }

    friend size_t qHash(const SmallText& t, size_t seed = 0) noexcept { return qHash(t.compact(), seed); }

    static int compare(const SmallText& a, const SmallText& b, Qt::CaseSensitivity cs) {
        return CompactText::compare(a.compact(), b.compact(), cs);
    }

private:
    quint32 bits_ = 0;
};

} // namespace rotaworks
