/*
 * Reads and edits config.ini as a list of lines, with nothing kept between calls. Each call
 * decodes the whole file into lines, and Find locates the section and key in them. A read returns
 * the value Find found. A write patches the list and saves the whole file through QSaveFile. Typed
 * reads and writes go through ReadString and WriteString, and each write that reaches the commit
 * increments a process-wide counter.
 */
#include "core/base/ConfigIni.h"

#include "core/base/AppState.h"
#include "core/base/GbkText.h"
#include "core/base/TextFileEncoding.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <atomic>

namespace {

// Atomic, so that writes from any thread are counted without a lock.
std::atomic<quint64> g_writeCount{0};

// A missing or unreadable file gives no lines, which callers treat like an empty file. Line ends
// of any style become '\n', and the empty piece after a final line break is dropped, so
// "a\r\nb\r\n" gives two lines, not three.
QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = DecodeTextFile(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[name]" with blanks around: the section name, else a null text.
QString SectionOf(const QString& line)
{
    QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool IsComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

struct Position {
    int sectionLine = -1; // index of the "[section]" line, -1 when absent
    int sectionEnd = -1;  // index after the last non-blank line of the section
    int keyLine = -1;     // index of the "key=value" line, -1 when absent
    QString value;
};

// Only the first section whose name matches counts, and within it the first matching key.
// sectionEnd skips trailing blank lines, so an inserted key lands right after the last entry or
// comment. For example, [A], x=1, a blank line and [B] give sectionLine 0 and sectionEnd 2, and a
// new key goes in at index 2.
Position Find(const QStringList& lines, const QString& section, const QString& key)
{
    Position pos;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        QString name = SectionOf(line);
        if (!name.isNull()) {
            if (inSection)
                break; // the section ended; a repeated section later is not merged
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                pos.sectionLine = i;
                pos.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        pos.sectionEnd = i + 1;
        if (IsComment(t))
            continue;
        // The key is split at the first '=' of the raw line, so a value may itself contain '='.
        int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (pos.keyLine < 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            pos.keyLine = i;
            pos.value = line.mid(eq + 1).trimmed();
        }
    }
    return pos;
}

} // namespace

ConfigIni::ConfigIni(QString path)
    : m_path(std::move(path))
{
}

QString ConfigIni::ReadString(const QString& section, const QString& key, const QString& def) const
{
    Position pos = Find(ReadLines(m_path), section, key);
    return pos.keyLine >= 0 ? pos.value : def;
}

bool ConfigIni::HasKey(const QString& section, const QString& key) const
{
    return Find(ReadLines(m_path), section, key).keyLine >= 0;
}

// A hexadecimal value goes through unsigned, so "0xFFFFFFFF" gives -1 rather than failing. *value
// is left untouched when parsing fails.
bool ConfigIni::ParseInteger(const QString& text, int* value)
{
    QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        uint u = t.mid(2).toUInt(&ok, 16);
        v = int(u);
    } else {
        v = t.toInt(&ok, 10);
    }
    if (ok && value)
        *value = v;
    return ok;
}

int ConfigIni::ReadInteger(const QString& section, const QString& key, int def) const
{
    int v = def;
    return ParseInteger(ReadString(section, key, QString()), &v) ? v : def;
}

bool ConfigIni::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool ConfigIni::WriteString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = ReadLines(m_path);
    Position pos = Find(lines, section, key);
    const QString entry = key + QLatin1Char('=') + value;
    if (pos.keyLine >= 0) {
        lines[pos.keyLine] = entry;
    } else if (pos.sectionLine >= 0) {
        lines.insert(pos.sectionEnd, entry);
    } else {
        // A blank line separates the new section from non-blank text above it.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
    }

    // GB18030, unless its bytes would read back as different UTF-8 text (see TextFileBytes).
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Every line, including the last, ends with CRLF, whatever line ends the file had before.
    const QByteArray bytes =
        TextFileBytes(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    // A short write (a full disk) is not always reported as an error by the save file; commit
    // only what was written whole.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    const bool written = out.commit();
    // Counted whether or not the commit succeeded.
    g_writeCount.fetch_add(1);
    return written;
}

quint64 ConfigIni::WriteCount()
{
    return g_writeCount.load();
}

bool ConfigIni::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool ConfigIni::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

ConfigIni AppConfig()
{
    return ConfigIni(TheAppState().appDir + QStringLiteral("config.ini"));
}
