/*
 * Runs the "stoplist" command line with its own parser. Parse turns the words and options into a
 * StopListArguments. RunStopListCommand then resolves the data folder and reads any numbers from
 * the command line or a file, and only after that opens the database through OpenDatabase. A
 * StopListStore over that connection does the add, remove, export or search, and each branch
 * prints one report on standard output or one error on standard error. Every failure returns
 * kExitSetup and every success kExitAllSent.
 */
#include "StopListCommands.h"

#include "CliCommands.h"

#include "core/app/Login.h"
#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/DataFolder.h"
#include "core/db/TDMData.h"
#include "core/files/SpreadsheetReader.h"
#include "core/history/StopListStore.h"
#include "core/send/StopList.h"

#include <QCoreApplication>
#include <QDateTime>

#include <limits>

namespace {

// Matched exactly by both IsStopListCommand and Parse. Parse skips only its first appearance, so a
// second "stoplist" word becomes the action or a number.
const QString kCommand = QStringLiteral("stoplist");

// The parsed command line. reason, column and sheet start at the values used when their options
// are absent; column is stored upper-cased.
struct StopListArguments {
    QString action;
    QStringList words;
    QString reason = QStringLiteral("退订");
    QString search;
    QString column = QStringLiteral("F1");
    int sheet = 1; // as the user counts: the first sheet is 1
};

// Starts at index 1, past the program name. Plain words fill, in order, the command word, the
// action and then the action's words. Options take their value after "=" or from the next
// argument. Example: "stoplist add 138 139 --reason x" gives action add, words [138, 139] and
// reason x. --data-dir is accepted but not stored, because ResolveDataFolder reads it from the raw
// arguments.
bool Parse(const QStringList& arguments, StopListArguments* a, QString* error)
{
    bool seenCommand = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString word = arguments.at(i);
        if (!word.startsWith(QLatin1String("--"))) {
            if (!seenCommand && word == kCommand)
                seenCommand = true;
            else if (a->action.isEmpty())
                a->action = word;
            else
                a->words << word;
            continue;
        }
        QString value;
        // A word starting with "--" cannot have "=" at index 0. "--reason=" therefore yields an
        // empty value instead of taking the next argument.
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = word.mid(eq + 1);
            word = word.left(eq);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            *error = word + QStringLiteral(" 后面要有值");
            return false;
        }
        if (word == QLatin1String("--reason")) {
            a->reason = value;
        } else if (word == QLatin1String("--search")) {
            a->search = value;
        } else if (word == QLatin1String("--column")) {
            a->column = value.toUpper();
        } else if (word == QLatin1String("--sheet")) {
            bool ok = false;
            // Zero and negatives are rejected as well as non-numbers, because the sheet is later
            // passed on as sheet - 1.
            a->sheet = value.toInt(&ok);
            if (!ok || a->sheet < 1) {
                *error = QStringLiteral("--sheet 要一个从1起的序号: ") + value;
                return false;
            }
        } else if (word != QLatin1String("--data-dir")) {
            *error = QStringLiteral("不认识的选项: ") + word;
            return false;
        }
    }
    static const QStringList actions = {QStringLiteral("add"), QStringLiteral("remove"),
                                        QStringLiteral("import"), QStringLiteral("list"),
                                        QStringLiteral("export")};
    if (!actions.contains(a->action)) {
        *error = a->action.isEmpty() ? QStringLiteral("stoplist 需要 add、remove、import、list 或 export")
                                     : QStringLiteral("不认识的 stoplist 命令: ") + a->action;
        return false;
    }
    // list takes no words, import and export exactly one file path, and add and remove at least
    // one number.
    const bool needsWords = a->action != QLatin1String("list");
    const bool oneFile = a->action == QLatin1String("import") || a->action == QLatin1String("export");
    if ((needsWords && a->words.isEmpty()) || (oneFile && a->words.size() != 1)
        || (!needsWords && !a->words.isEmpty())) {
        *error = QStringLiteral("stoplist %1 的参数不对").arg(a->action);
        return false;
    }
    return true;
}

// Takes the database file name from the login window settings in config.ini, the same file the
// program would use, without logging in. The schema is updated before any store reads or writes
// it.
bool OpenDatabase(TDMData& data, QTextStream& err)
{
    AppState& app = TheAppState();
    app.dbFileName = ReadLoginWindowSettings(AppConfig(), app.passwordKey).dbFileName;
    if (!data.Open()) {
        err << QStringLiteral("无法打开数据库 ") << app.appDir + app.dbFileName << QStringLiteral(": ")
            << data.lastError() << Qt::endl;
        return false;
    }
    if (!data.ApplySchemaChanges()) {
        err << QStringLiteral("数据库结构无法更新: ") << data.lastError() << Qt::endl;
        return false;
    }
    return true;
}

// Add returns the number of new entries or a negative value on failure, and all of them get the
// same current time. With 5 numbers and 3 added, StopListAddReport receives 3 and 2, plus the
// invalid lines.
int AddNumbers(StopListStore& store, const StopListInput& input, const QString& reason,
               QTextStream& out, QTextStream& err)
{
    QString error;
    const int added = store.Add(input.numbers, reason, QDateTime::currentDateTime(), &error);
    if (added < 0) {
        err << QStringLiteral("写不进退订名单: ") << error << Qt::endl;
        return kExitSetup;
    }
    out << StopListAddReport(added, int(input.numbers.size()) - added, input.invalid) << Qt::endl;
    return kExitAllSent;
}

} // namespace

// Looks only at the first word that is not an option. Options without "=" other than the three
// flags are taken to consume the next argument. So in "--data-dir stoplist list" the word
// "stoplist" is the folder, and this returns false.
bool IsStopListCommand(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word.startsWith(QLatin1String("--"))) {
            // Options with a value stand before the command: skip the value.
            if (!word.contains(QLatin1Char('=')) && word != QLatin1String("--yes")
                && word != QLatin1String("--help") && word != QLatin1String("--if-missing"))
                ++i;
            continue;
        }
        return word == kCommand;
    }
    return false;
}

QString StopListUsage()
{
    return QStringLiteral(
        "  velmora-cli stoplist add 号码... [--reason 原因]      加入退订名单（默认原因“退订”）\n"
        "  velmora-cli stoplist remove 号码...                  移出退订名单\n"
        "  velmora-cli stoplist import 文件 [--sheet 序号] [--column F1] [--reason 原因]\n"
        "                                   文本文件（每行的号码）或电子表格的一列\n"
        "  velmora-cli stoplist list [--search 文字]            列出名单（号码、原因、加入时间）\n"
        "  velmora-cli stoplist export 文件                     导出为文本文件\n");
}

// Parsing and file reading come before the database is opened, so those errors exit with code 2
// before the database is touched.
int RunStopListCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    StopListArguments a;
    QString error;
    if (!Parse(arguments, &a, &error)) {
        err << error << Qt::endl << Qt::endl << StopListUsage();
        return kExitSetup;
    }
    // Set before OpenDatabase, whose error message prints appDir + dbFileName.
    TheAppState().appDir =
        ResolveDataFolder(arguments, QCoreApplication::applicationDirPath());

    // Files are read before the database is opened: a wrong file name costs nothing.
    StopListInput input;
    // list and export read no numbers; input stays empty for them.
    if (a.action == QLatin1String("add") || a.action == QLatin1String("remove")) {
        input = ParseStopListLines(a.words);
    } else if (a.action == QLatin1String("import")) {
        const QString& path = a.words.first();
        // A file the spreadsheet reader recognises is read as one column of the chosen sheet,
        // turned back to 0-based (--sheet 2 → index 1). Any other file is read as text.
        const bool ok = SpreadsheetReader::DetectFormat(path) != SpreadsheetReader::Format::None
            ? ReadStopListSheetColumn(path, a.sheet - 1, a.column, &input, &error)
            : ReadStopListTextFile(path, &input, &error);
        if (!ok) {
            err << error << Qt::endl;
            return kExitSetup;
        }
    }

    TDMData data;
    if (!OpenDatabase(data, err))
        return kExitSetup;
    StopListStore store(data.oCon());

    // import goes the same way as add, with the numbers taken from the file.
    if (a.action == QLatin1String("add") || a.action == QLatin1String("import"))
        return AddNumbers(store, input, a.reason, out, err);

    if (a.action == QLatin1String("remove")) {
        const int removed = store.Remove(input.numbers, &error);
        if (removed < 0) {
            err << QStringLiteral("无法移出: ") << error << Qt::endl;
            return kExitSetup;
        }
        out << QStringLiteral("移出了%1个号码").arg(removed);
        // Example: 4 numbers given and 3 removed prints the removed count 3 and then 1 not on the
        // list.
        if (removed < input.numbers.size())
            out << QStringLiteral("，%1个不在名单中").arg(input.numbers.size() - removed);
        out << Qt::endl;
        return kExitAllSent;
    }

    if (a.action == QLatin1String("export")) {
        if (!store.Export(a.words.first(), &error)) {
            err << error << Qt::endl;
            return kExitSetup;
        }
        // The count is a separate query made after the export has succeeded.
        out << QStringLiteral("已导出%1个号码").arg(store.Count()) << Qt::endl;
        return kExitAllSent;
    }

    // Parse allows only five actions, so reaching this point means list. The int maximum as the
    // limit puts no practical cap on the rows.
    QVector<StopListEntry> entries;
    if (!store.Search(a.search, std::numeric_limits<int>::max(), &entries, &error)) {
        err << QStringLiteral("无法读取退订名单: ") << error << Qt::endl;
        return kExitSetup;
    }
    // One tab-separated line per entry. '\n' does not flush the stream the way Qt::endl does,
    // hence the flush at the end.
    for (const StopListEntry& e : entries)
        out << e.Mobile << '\t' << e.Reason << '\t' << e.AddedAt << '\n';
    out.flush();
    return kExitAllSent;
}
