// Reads and writes INI files as the Windows profile functions do, keeping foreign keys and order.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// An INI file read and written the way Windows profile functions do it: sections and keys compare
// without regard to case, values are taken raw (no escapes, no splitting at commas), the order of
// sections and keys is kept when the file is written back, and lines end with CR LF.
// Files are read as UTF-16 when they start with its byte-order mark, else as UTF-8 and, when they
// are not valid UTF-8, as 8-bit text in the PC's ANSI code page (written by Windows tools);
// they are always written as UTF-8.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);

    // Settings and language files are small: a larger file is not read.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // Reads the file; a missing file gives an empty profile (and creates nothing). A file that is
    // there but cannot be read, is larger than kMaxFileBytes or is no regular file (a FIFO, a
    // device: either could block or never end) gives an empty profile too, and refused() the reason.
    bool load(const QString& path);
    // Why the file loaded last was not read although it is there; empty when it was read or missing.
    QString refused() const { return refused_; }
    // Writes the whole profile back to the file it was loaded from (or `path`). A refused file is
    // never written over: what it holds was not read.
    bool save(const QString& path = QString()) const;

    QString path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Windows semantics: a value that does not start with a number gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void eraseKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    void parse(const QByteArray& bytes);
    QByteArray serialize() const;

private:
    struct Line {
        QString key;   // empty for comments and blank lines
        QString value; // the raw text of a comment line when key is empty
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    QString path_;
    QString refused_;
    std::vector<Line> preamble_; // lines before the first section
    std::vector<Section> sections_;
};

// Decodes the bytes of an INI file: as UTF-16 when they start with its byte-order mark, else as
// UTF-8, falling back to the PC's ANSI code page (AnsiCodePage) when they are not valid UTF-8.
QString decodeIniText(const QByteArray& bytes);

// Loads the settings file both programs share at their start-up. Its [SYSCONTROL] SystemCodePage
// names the PC's ANSI code page (a positive decimal number; 936 when missing or none): that page
// becomes AnsiCodePage, and an 8-bit settings file is read in it.
IniFile LoadSharedSettings(const QString& path);

} // namespace platform
