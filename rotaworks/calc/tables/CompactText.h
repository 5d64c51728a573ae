// Keeps the fixed-shape texts of work-table rows in eight bytes and reads them back exactly.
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
    quint64 bits_ = 0;
};

} // namespace rotaworks
