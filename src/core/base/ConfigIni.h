#pragma once

#include <QString>

// The settings file config.ini: "[section]" lines followed by "key=value" lines.
//
// Every read goes to the file, so a value written by one window is seen by the next read
// anywhere (the proxy settings, for one, are read on every request). Section and key names match
// without regard to letter case; values are trimmed. A missing file, section or key gives the
// caller's default. Files are read as GBK or UTF-8 and written as GB18030.
//
// A write changes the one line it concerns (or appends the key or section), keeps every other
// line as it was, and replaces the file atomically: a crash or a full disk never leaves a
// truncated config.ini.
class ConfigIni {
public:
    explicit ConfigIni(QString path);

    const QString& path() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal with a leading "0x"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // True for any integer other than 0; a value that is no integer gives the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool HasKey(const QString& section, const QString& key) const;

    // Returns false when the file could not be written; the old file is then unchanged.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    // The integer rule of the settings file, usable on any text: decimal with an optional sign,
    // or "0x" followed by hexadecimal digits. Returns false when the text is neither.
    static bool ParseInteger(const QString& text, int* value);

    // Counts the files this program has written through ConfigIni, so that a reader keeping
    // what it read can tell that it is out of date.
    static quint64 WriteCount();

private:
    QString m_path;
};

// config.ini in the program's data folder (AppState::appDir).
ConfigIni AppConfig();
