/*
 * Implements the command-line dialogs on QTextStreams over stdout and stdin. It also provides the
 * two isatty checks: whether standard input can answer a question, and whether standard error may
 * carry a progress line that rewrites itself.
 */
#include "TerminalDialogs.h"

#include <QRegularExpression>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// The C runtime on Windows names these functions with a leading underscore.
#define VELMORA_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define VELMORA_ISATTY(f) isatty(fileno(f))
#endif

bool StdinIsTerminal()
{
    return VELMORA_ISATTY(stdin) != 0;
}

bool StderrIsTerminal()
{
    return VELMORA_ISATTY(stderr) != 0;
}

TerminalDialogs::TerminalDialogs(bool assumeYes, bool interactive)
    : m_assumeYes(assumeYes)
    , m_interactive(interactive)
    , m_out(stdout)
    , m_in(stdin)
{
}

QString TerminalDialogs::TerminalLines(const QString& text)
{
    // The alternatives are tried left to right, so CR LF becomes one break, not two: "a\r\nb\rc"
    // becomes "a\nb\nc".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n\r|\r"));
    QString out = text;
    out.replace(breaks, QStringLiteral("\n"));
    return out;
}

// Returns 1 for OK and 0 for cancel. Without a cancel button the answer is always 1. --yes is
// checked before the terminal, so it also answers on a run without a terminal.
int TerminalDialogs::ShowWarn(const QString& text, bool withCancel, const QString&)
{
    if (m_beforeMessage)
        m_beforeMessage();
    m_out << TerminalLines(text);
    if (!withCancel) {
        m_out << Qt::endl;
        return 1;
    }
    m_out << QStringLiteral(" [y/N] ");
    if (m_assumeYes) {
        m_out << QStringLiteral("y (--yes)") << Qt::endl;
        return 1;
    }
    if (!m_interactive) {
        m_out << QStringLiteral("N (没有终端可以回答)") << Qt::endl;
        return 0;
    }
    // Flushed so the prompt appears before readLine blocks.
    m_out.flush();
    // At the end of input readLine gives an empty string, which counts as no. Only the four listed
    // words count as yes, in any case.
    const QString answer = m_in.readLine().trimmed().toLower();
    return (answer == QLatin1String("y") || answer == QLatin1String("yes")
            || answer == QStringLiteral("是") || answer == QStringLiteral("确定"))
        ? 1
        : 0;
}

// Nothing can be typed into an input box here; empty is the answer, like the choosers below.
QString TerminalDialogs::ShowInputBox(const QString&)
{
    return QString();
}

void TerminalDialogs::ShowInfo(const QString& text, const QString&)
{
    if (m_beforeMessage)
        m_beforeMessage();
    m_out << TerminalLines(text) << Qt::endl;
}

QString TerminalDialogs::OpenFileName(const QString&, const QString&, const QString&)
{
    return QString();
}

QString TerminalDialogs::SaveFileName(const QString&, const QString&, const QString&)
{
    return QString();
}

QString TerminalDialogs::PickFolder(const QString&, const QString&)
{
    return QString();
}
