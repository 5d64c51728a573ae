// Keeps the fixed-shape texts of work-table rows in eight bytes and reads them back exactly.
#include "tables/CompactText.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rotaworks {

namespace {

// The low three bits tell the form. A stored text's pointer has them clear (null is the null text).
enum Form : quint64 { Stored = 0, Latin1 = 1, FirstShape = 2 };
constexpr quint64 kFormMask = 7;
constexpr int kLatin1Max = 7;

// The fixed shapes: '#' is a digit, kept as part of one decimal number; every other character is
// implied by the shape.
constexpr std::array<QStringView, 4> kShapes = {u"####-##-##", u"####-##-## ##:##", u"####-##-## ##:##:##",
                                                u"##:##:##"};

struct TextHash {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

// Texts of no fixed shape, each once; set nodes never move, so a row may point into them.
const QString* stored(const QString& text) {
    static std::mutex lock;
    static std::unordered_set<QString, TextHash> texts;
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = texts.find(text);
    if (found != texts.end()) return &*found;
    // A copy of raw data would share a buffer its owner may change or free: the store keeps its own.
    return &*texts.insert(text.data_ptr().isMutable() ? text : QString(text.constData(), text.size())).first;
}

bool shaped(const QString& text, QStringView shape, quint64& digits) {
    if (text.size() != shape.size()) return false;
    digits = 0;
    for (qsizetype i = 0; i < shape.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (shape[i] == u'#') {
            if (c < u'0' || c > u'9') return false;
            digits = digits * 10 + (c - u'0');
        } else if (c != shape[i]) {
            return false;
        }
    }
    return true;
}

// The form of `text`, found again each time.
quint64 formOf(const QString& text) {
    if (text.size() <= kLatin1Max &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; })) {
        quint64 bits = Latin1 | quint64(text.size()) << 3;
        for (qsizetype i = 0; i < text.size(); ++i)
            bits |= quint64(text[i].unicode()) << (8 * (i + 1));
        return bits;
    }
    for (size_t k = 0; k < kShapes.size(); ++k) {
        quint64 digits = 0;
        if (shaped(text, kShapes[k], digits)) return (FirstShape + k) | digits << 3;
    }
    return reinterpret_cast<quintptr>(stored(text));
}

} // namespace

CompactText::CompactText(const QString& text) {
    if (text.isNull()) return;
    // A run gives many rows the same texts (an employee's name, a shift's times of a day), as copies
    // of one QString. The forms of recent texts are kept with a copy of each: while the copy holds the
    // text's buffer, no other text can have it, so the same buffer and size are the same text.
    struct Recent {
        QString text;
        quint64 bits = 0;
    };
    thread_local std::array<Recent, 256> recent;
    if (!text.data_ptr().isMutable()) {
        // Raw data: its buffer may be freed and taken by another text.
        bits_ = formOf(text);
        return;
    }
    Recent& kept = recent[(reinterpret_cast<quintptr>(text.constData()) >> 4) % recent.size()];
    if (kept.text.constData() != text.constData() || kept.text.size() != text.size()) {
        kept.text = text;
        kept.bits = formOf(text);
    }
    bits_ = kept.bits;
}

QStringView CompactText::view(Buffer& buffer) const {
    const quint64 form = bits_ & kFormMask;
    if (form == Stored)
        return bits_ == 0 ? QStringView() : QStringView(*reinterpret_cast<const QString*>(bits_));
    if (form == Latin1) {
        const qsizetype size = qsizetype(bits_ >> 3 & 7);
        for (qsizetype i = 0; i < size; ++i)
            buffer[size_t(i)] = char16_t(bits_ >> (8 * (i + 1)) & 0xff);
        return QStringView(buffer.data(), size);
    }
    const QStringView shape = kShapes[size_t(form - FirstShape)];
    quint64 digits = bits_ >> 3;
    for (qsizetype i = shape.size() - 1; i >= 0; --i) {
        if (shape[i] == u'#') {
            buffer[size_t(i)] = char16_t(u'0' + digits % 10);
            digits /= 10;
        } else {
            buffer[size_t(i)] = shape[i].unicode();
        }
    }
    return QStringView(buffer.data(), shape.size());
}

QString CompactText::toString() const {
    if ((bits_ & kFormMask) == Stored)
        return bits_ == 0 ? QString() : *reinterpret_cast<const QString*>(bits_);
    Buffer buffer;
    return view(buffer).toString();
}

// An empty text always has the Latin-1 form, so only a stored text is never empty.
bool CompactText::isEmpty() const {
    return bits_ == 0 || bits_ == Latin1;
}

bool operator==(const CompactText& a, QStringView b) {
    CompactText::Buffer buffer;
    return a.view(buffer) == b;
}

bool operator==(const CompactText& a, QLatin1StringView b) {
    CompactText::Buffer buffer;
    return a.view(buffer) == b;
}

int CompactText::compare(const CompactText& a, const CompactText& b, Qt::CaseSensitivity cs) {
    Buffer x, y;
    return a.view(x).compare(b.view(y), cs);
}

namespace {

// A small text's top bit tells a number in the dictionary from a compact text's own bits.
constexpr quint32 kNumbered = 0x80000000u;

// The compact texts that do not fit four bytes, each numbered once. Numbers are handed out under
// the lock; an entry never moves once written, so reading one needs no lock: a thread reads only
// numbers it was handed with the rows that hold them.
class Dictionary {
public:
    quint32 number(quint64 bits) {
        const std::lock_guard<std::mutex> hold(lock_);
        const auto found = numbers_.find(bits);
        if (found != numbers_.end()) return found->second;
        if (numbers_.size() >= kNumbered) throw std::bad_alloc();
        const quint32 n = quint32(numbers_.size());
        std::atomic<quint64*>& chunk = chunks_[n / kChunk];
        if (!chunk.load(std::memory_order_relaxed)) {
            owned_.push_back(std::make_unique_for_overwrite<quint64[]>(kChunk));
            chunk.store(owned_.back().get(), std::memory_order_release);
        }
        chunk.load(std::memory_order_relaxed)[n % kChunk] = bits;
        numbers_.emplace(bits, n);
        return n;
    }
    quint64 bits(quint32 n) const { return chunks_[n / kChunk].load(std::memory_order_acquire)[n % kChunk]; }

private:
    static constexpr quint32 kChunk = 1u << 16;
    std::mutex lock_;
    std::unordered_map<quint64, quint32> numbers_;
    std::vector<std::unique_ptr<quint64[]>> owned_;
    std::array<std::atomic<quint64*>, kNumbered / kChunk> chunks_{};
};

Dictionary& dictionary() {
    static Dictionary* d = new Dictionary; // never destroyed: rows may outlive static destruction
    return *d;
}

} // namespace

SmallText::SmallText(const CompactText& text) {
    const quint64 bits = text.bits_;
    // The compact texts of four bytes are their own small texts; a stored text's bits are a pointer.
    if (bits == 0 || ((bits & kFormMask) != Stored && bits < kNumbered)) {
        bits_ = quint32(bits);
        return;
    }
    // A run gives many rows the same few texts: their numbers are kept at hand.
    struct Recent {
        quint64 bits = 0;
        quint32 number = 0;
    };
    thread_local std::array<Recent, 256> recent;
    Recent& kept = recent[(bits ^ bits >> 17 ^ bits >> 31) % recent.size()];
    if (kept.bits != bits) kept = {bits, dictionary().number(bits)};
    bits_ = kNumbered | kept.number;
}

CompactText SmallText::compact() const {
    CompactText text;
    text.bits_ = (bits_ & kNumbered) ? dictionary().bits(bits_ & ~kNumbered) : bits_;
    return text;
}

} // namespace rotaworks
