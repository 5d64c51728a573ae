// Reads and writes INI files as the Windows profile functions do, keeping foreign keys and order.
#include "IniFile.h"

#include "RegularFile.h"
#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QString decodeIniText(const QByteArray& bytes) {
    // Windows tools also write UTF-16 with a byte-order mark.
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Big-endian text is swapped pair by pair into the order fromUtf16 expects: 00 41 becomes 41
    // 00, an 'A'. An odd last byte is dropped by the division.
    if (bytes.startsWith("\xFE\xFF")) {
        QByteArray swapped = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()), swapped.size() / 2);
    }
    // The mark is removed so that it cannot stand before the first '[' and hide that section
    // header.
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString text;
    // Strict UTF-8 goes first because 8-bit text rarely passes it by chance, while a code page
    // would accept UTF-8 bytes and garble them.
    if (decodeStrict(data, "UTF-8", &text))
        return text;
    return decodeCodePage(data, AnsiCodePage());
}

// Reads the file up to twice, since its own content names the code page needed to decode it. The
// page set here also governs INI files loaded later, so this call belongs before them.
IniFile LoadSharedSettings(const QString& path) {
    // The key and its digits read alike in every code page a Windows PC can have.
    IniFile ini(path);
    bool ok = false;
    const int named =
        ini.readString(QStringLiteral("SYSCONTROL"), QStringLiteral("SystemCodePage")).trimmed().toInt(&ok);
    // "1252" selects 1252; "0", "-1", "abc" or a missing key select 936.
    const int codePage = ok && named > 0 ? named : 936;
    // When the page is already right, the first reading was decoded correctly and stands.
    if (codePage != AnsiCodePage()) {
        SetAnsiCodePage(codePage);
        ini.load(path);
    }
    return ini;
}

IniFile::IniFile(const QString& path) { load(path); }

bool IniFile::load(const QString& path) {
    // The path is kept even when the file is missing, so save() can create it. The old content is
    // cleared before any check, so a failed load leaves nothing of the former file.
    path_ = path;
    refused_.clear();
    preamble_.clear();
    sections_.clear();
    if (!QFileInfo::exists(path))
        return false;
    QByteArray bytes;
    if (!ReadRegularFile(path, kMaxFileBytes, &bytes, &refused_))
        return false;
    parse(bytes);
    return true;
}

// Replaces the sections and preamble but leaves path_ and refused_ alone, so save() still aims at
// the file loaded before.
void IniFile::parse(const QByteArray& bytes) {
    preamble_.clear();
    sections_.clear();
    const QString text = decodeIniText(bytes);
    // Points into sections_, whose push_back may move the elements; it is therefore set anew after
    // each header. While it is null, lines go to preamble_.
    Section* current = nullptr;
    const auto lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Text ending in a line break splits into one empty piece too many: "a=1\r\n" gives
        // "a=1\r" and "". Keeping it would add a blank line at every load and save.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            Section s;
            // The name ends at the first ']': in "[Main]" that is index 5, so 4 characters are
            // taken. Text after the bracket is not kept.
            s.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            sections_.push_back(std::move(s));
            current = &sections_.back();
            continue;
        }
        Line l;
        const int eq = line.indexOf(QLatin1Char('='));
        // A key needs visible text before the first '=', so "=x" and ";a=1" stay raw lines, while
        // "u=a=b" gives key "u" and value "a=b".
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !line.left(eq).trimmed().isEmpty()) {
            l.key = line.left(eq).trimmed();
            l.value = line.mid(eq + 1).trimmed();
        } else {
            // Stored untrimmed, so comments and indentation are written back as they were.
            l.value = line;
        }
        (current ? current->lines : preamble_).push_back(std::move(l));
    }
}

// Spaces around '=' were trimmed by parse(), so "a = 1" comes out as "a=1". The result has no
// byte-order mark.
QByteArray IniFile::serialize() const {
    QString out;
    auto emitLines = [&out](const std::vector<Line>& lines) {
        for (const auto& l : lines) {
            if (l.key.isEmpty())
                out += l.value;
            else
                out += l.key + QLatin1Char('=') + l.value;
            out += QLatin1String("\r\n");
        }
    };
    emitLines(preamble_);
    for (const auto& s : sections_) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        emitLines(s.lines);
    }
    return out.toUtf8();
}

bool IniFile::save(const QString& path) const {
    const QString target = path.isEmpty() ? path_ : path;
    // A refused file blocks only its own path; saving to a different one is allowed.
    if (target.isEmpty() || (target == path_ && !refused_.isEmpty()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target at commit(), so an early return
    // leaves the old file whole.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(serialize()) < 0)
        return false;
    return f.commit();
}

// With duplicate names the first section wins. The pointer is valid only until sections_ grows or
// shrinks.
IniFile::Section* IniFile::findSection(const QString& name) {
    for (auto& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

// The first matching key decides. A key that is there with an empty value gives an empty text, not
// `def`.
QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    if (!s)
        return def;
    for (const auto& l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            QString v = l.value;
            // Windows drops one pair of enclosing quotes.
            if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) ||
                                  (v.startsWith('\'') && v.endsWith('\''))))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString v = readString(section, key).trimmed();
    if (v.isEmpty())
        return def;
    bool ok = false;
    int n = 0;
    // The prefix is cut off before the conversion: "0x1F" is read as "1F" and gives 31. A number
    // too large for int gives `def`.
    if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any number but 0 is true; a word such as "yes" is no number and gives `def`.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

// Changes only the profile in memory until save() is called. With duplicate keys the first one is
// changed, the same one readString finds.
void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (auto& l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            l.value = value;
            return;
        }
    }
    // New keys go after the last key of the section, before trailing blank lines.
    auto pos = s->lines.end();
    // With a=1 followed by two blank lines, the position moves back to just behind a=1. Comments
    // stop the walk, and the test against begin() comes first because nothing precedes it.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->value.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{key, value});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::hasSection(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s)
        return false;
    for (const auto& l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList IniFile::sections() const {
    QStringList r;
    // Duplicate sections are listed once per occurrence, though lookups by name reach only the
    // first.
    for (const auto& s : sections_)
        r << s.name;
    return r;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList r;
    if (const Section* s = findSection(section))
        for (const auto& l : s->lines)
            if (!l.key.isEmpty())
                r << l.key;
    return r;
}

void IniFile::eraseKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s)
        return;
    // Removes all duplicates of the key, so no second one surfaces after the first is gone. The
    // test for an empty key protects comments and blank lines.
    std::erase_if(s->lines, [&](const Line& l) {
        return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
    });
}

void IniFile::eraseSection(const QString& section) {
    // Duplicates go as well, along with the comments inside them.
    std::erase_if(sections_, [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

} // namespace platform
