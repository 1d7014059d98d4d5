/*
 * Turns the program's argument list into a CliArguments record and supplies the --help text.
 * ParseCliArguments walks the words once into a local record: the first plain word becomes the
 * command, later plain words are kept only for config, flags are set at once, and valued options
 * take an inline "=value" or the next word. After the walk it checks that the options fit the
 * command, and only then copies the record to *out, so a failed parse leaves *out as it was.
 * IsOption and IsCommand decide where a list of files or ids ends.
 */
#include "CliArguments.h"

namespace {

// A single-dash word such as "-x" is not an option, so it is taken as the command or as an extra
// argument.
bool IsOption(const QString& word)
{
    return word.startsWith(QLatin1String("--")) || word == QLatin1String("-h");
}

bool IsCommand(const QString& word)
{
    return word == QLatin1String("send") || word == QLatin1String("balance")
        || word == QLatin1String("config") || word == QLatin1String("journal");
}

} // namespace

QString CliUsage()
{
    return QStringLiteral(
        "用法:\n"
        "  velmora-cli send --numbers 文件... [--text 内容 | --text-file 文件]\n"
        "                   [--at \"yyyy-mm-dd hh:nn:ss\"] [--yes] [--resend]\n"
        "  velmora-cli journal [--resolve 编号... | --resolve-all]\n"
        "                   列出发送结果未知的请求，或把它们标记为已处理\n"
        "  velmora-cli balance\n"
        "  velmora-cli config 节 键 [值] [--if-missing]   读出或写入 config.ini 的一个键\n"
        "共同选项:\n"
        "  --data-dir 目录          config.ini 和数据库所在的目录（默认: 程序目录或 VELMORA_HOME）\n"
        "  --user 用户 --password 密码   不用 config.ini 里保存的帐号\n"
        "send:\n"
        "  --numbers 文件...        文本文件（每行一个号码，GBK 或 UTF-8）或电子表格（.xls .xlsx .ods，\n"
        "                           所有工作表的所有单元格）\n"
        "  --text / --text-file     短信内容\n"
        "  --at                     定时发送的时间\n"
        "  --yes                    除重复发送的提问外都回答“确定”；没有 --yes 时在终端上提问，\n"
        "                           没有终端时回答“取消”\n"
        "  --resend                 以前发过（或结果未知）的同样号码和内容也再发；没有它时这些组不发\n"
        "退出码: 0 全部发送成功; 1 有号码没有发出去（失败、余额不足、停止、取消或不重复发送）;\n"
        "        2 命令行、文件、登录或数据库有问题，什么也没有发送\n");
}

bool ParseCliArguments(const QStringList& arguments, CliArguments* out, QString* error)
{
    CliArguments a;
    // Writes the message only when error is non-null and always yields false, so "return
    // fail(...)" ends the parse.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // Starts at 1 because the first word is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString word = arguments.at(i);
        if (!IsOption(word)) {
            // Once the command is config, every later plain word is collected; whether there are
            // two or three is checked after the loop.
            if (a.command == QLatin1String("config")) {
                a.words << word;
                continue;
            }
            // For any other command a second plain word is refused, e.g. "send extra".
            if (!a.command.isEmpty())
                return fail(QStringLiteral("多余的参数: ") + word);
            a.command = word;
            continue;
        }
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            a.help = true;
            continue;
        }
        if (word == QLatin1String("--yes")) {
            a.yes = true;
            continue;
        }
        if (word == QLatin1String("--resend")) {
            a.resend = true;
            continue;
        }
        if (word == QLatin1String("--resolve-all")) {
            a.resolveAll = true;
            continue;
        }
        if (word == QLatin1String("--resolve")) {
            // A command word ends the list only while no command has been seen, so "--resolve 3
            // journal" keeps journal as the command. Each word may hold several ids: "1,,2" gives
            // "1" and "2".
            while (i + 1 < arguments.size() && !IsOption(arguments.at(i + 1))
                   && !(a.command.isEmpty() && IsCommand(arguments.at(i + 1))))
                a.resolveIds << arguments.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (a.resolveIds.isEmpty())
                return fail(QStringLiteral("--resolve 后面要有编号"));
            for (const QString& id : a.resolveIds) {
                bool ok = false;
                // Each id must parse as a number above zero; "0", "-3" and "abc" all fail.
                if (id.toLongLong(&ok) <= 0 || !ok)
                    return fail(QStringLiteral("不是编号: ") + id);
            }
            continue;
        }
        if (word == QLatin1String("--if-missing")) {
            a.ifMissing = true;
            continue;
        }
        QString value;
        bool inlineValue = false;
        // Splits at the first '=' only, so "--text=a=b" gives the value "a=b". Flags tested above
        // are matched whole, so "--yes=1" reaches the lookup below as "--yes" and is refused.
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = word.mid(eq + 1);
            word = word.left(eq);
            inlineValue = true;
        }
        if (word == QLatin1String("--numbers")) {
            // "--numbers=" with nothing after the '=' adds no file, but the following words are
            // still collected.
            if (inlineValue && !value.isEmpty())
                a.numberFiles << value;
            // The files run up to the next option, or up to the command when it comes later.
            while (i + 1 < arguments.size() && !IsOption(arguments.at(i + 1))
                   && !(a.command.isEmpty() && IsCommand(arguments.at(i + 1))))
                a.numberFiles << arguments.at(++i);
            if (a.numberFiles.isEmpty())
                return fail(QStringLiteral("--numbers 后面要有号码文件"));
            continue;
        }
        static const QStringList withValue = {
            QStringLiteral("--data-dir"), QStringLiteral("--user"), QStringLiteral("--password"),
            QStringLiteral("--text"), QStringLiteral("--text-file"), QStringLiteral("--at")};
        if (!withValue.contains(word))
            return fail(QStringLiteral("不认识的选项: ") + word);
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return fail(word + QStringLiteral(" 后面要有值"));
            // The next word is taken even when it looks like an option: "--text --yes" sets the
            // text "--yes".
            value = arguments.at(++i);
        }
        // A null value is turned into an empty string so that an option given with an empty value
        // still counts as given in the null checks below.
        if (word == QLatin1String("--user"))
            a.user = value.isNull() ? QStringLiteral("") : value;
        else if (word == QLatin1String("--password"))
            a.password = value.isNull() ? QStringLiteral("") : value;
        else if (word == QLatin1String("--text"))
            a.text = value.isNull() ? QStringLiteral("") : value;
        else if (word == QLatin1String("--text-file"))
            a.textFile = value;
        else if (word == QLatin1String("--at"))
            a.at = value;
        // --data-dir is taken by ResolveDataFolder, as in the program.
    }
    // Help succeeds before any command check, so "-h" alone is accepted.
    if (a.help) {
        *out = a;
        return true;
    }
    if (a.command.isEmpty())
        return fail(QStringLiteral("缺少命令: send、journal、balance 或 config"));
    if (!IsCommand(a.command))
        return fail(QStringLiteral("不认识的命令: ") + a.command);
    if (a.command == QLatin1String("config")) {
        // Two words read a key, three write it; config returns before the option checks that
        // follow.
        if (a.words.size() < 2 || a.words.size() > 3)
            return fail(QStringLiteral("config 需要 节 键 [值]"));
        *out = a;
        return true;
    }
    if (a.ifMissing)
        return fail(QStringLiteral("--if-missing 只用于 config"));
    if ((!a.resolveIds.isEmpty() || a.resolveAll) && a.command != QLatin1String("journal"))
        return fail(QStringLiteral("--resolve 只用于 journal"));
    if (a.resend && a.command != QLatin1String("send"))
        return fail(QStringLiteral("--resend 只用于 send"));
    if (a.command == QLatin1String("journal")) {
        if (!a.resolveIds.isEmpty() && a.resolveAll)
            return fail(QStringLiteral("--resolve 和 --resolve-all 只能用一个"));
        if (!a.numberFiles.isEmpty() || !a.text.isNull() || !a.textFile.isEmpty() || !a.at.isEmpty())
            return fail(QStringLiteral("journal 不带发送选项"));
        *out = a;
        return true;
    }
    if (a.command == QLatin1String("send")) {
        if (a.numberFiles.isEmpty())
            return fail(QStringLiteral("send 需要 --numbers 文件"));
        // A null text means --text was not given, so this fails when both or neither of --text and
        // --text-file are present.
        if (a.text.isNull() == a.textFile.isEmpty())
            return fail(QStringLiteral("send 需要 --text 或 --text-file 其中一个"));
    } else if (!a.numberFiles.isEmpty() || !a.text.isNull() || !a.textFile.isEmpty()
               || !a.at.isEmpty()) {
        // Only balance reaches this branch.
        return fail(QStringLiteral("balance 不带发送选项"));
    }
    // Both or neither: null tells "not given" apart from an empty name or password.
    if (a.user.isNull() != a.password.isNull())
        return fail(QStringLiteral("--user 和 --password 要一起给"));
    *out = a;
    return true;
}
