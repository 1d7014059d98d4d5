#include "CliCommands.h"

#include "CliArguments.h"
#include "TerminalDialogs.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/GbkText.h"
#include "core/base/TrimControl.h"
#include "core/app/Login.h"
#include "core/db/TDMData.h"
#include "core/gateway/GatewayClient.h"
#include "core/history/SendJournalStore.h"
#include "core/send/MessageRules.h"
#include "core/send/RecipientImport.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"
#include "core/files/SpreadsheetReader.h"
#include "core/files/TextLines.h"
#include "core/tools/AccountTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdlib>

namespace {

// Ctrl+C (or a TERM from a scheduler) during a send asks the run to stop after the request in
// flight, so an accepted request is still recorded. A second one ends the program at once.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int signal)
{
    g_interrupted = 1;
    std::signal(signal, SIG_DFL);
}

// The candidates of one file: every line of a text file, or every cell of every sheet of a
// workbook (row by row), as the user sees them.
bool ReadCandidates(const QString& path, QStringList* candidates, QString* error)
{
    QString why;
    const SpreadsheetReader::Format format = SpreadsheetReader::DetectFormat(path, &why);
    if (format == SpreadsheetReader::Format::None) {
        // A workbook the reader cannot read is reported with the reader's own message: read as
        // text, its raw bytes could yield "numbers" nobody wrote.
        if (SpreadsheetReader::LooksLikeWorkbook(path)) {
            *error = why;
            return false;
        }
        QStringList lines;
        if (!ReadTextFileLines(path, &lines, error))
            return false;
        *candidates += lines;
        return true;
    }
    SpreadsheetReader reader;
    if (!reader.Open(path, error))
        return false;
    for (int s = 0; s < reader.SheetNames().size(); ++s) {
        SheetTable table;
        if (!reader.ReadSheet(s, &table, error))
            return false;
        for (const QStringList& row : table.rows) {
            for (const QString& cell : row) {
                if (!cell.isNull())
                    candidates->append(cell);
            }
        }
    }
    return true;
}

bool ReadMessage(const CliArguments& a, QString* text, QString* error)
{
    if (!a.text.isNull()) {
        *text = a.text;
        return true;
    }
    QFile file(a.textFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取内容文件 ") + a.textFile + QStringLiteral(": ")
            + file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Half a character would go out as mojibake to every recipient.
    if (IsBrokenUtf8(bytes)) {
        *error = QStringLiteral("内容文件 ") + a.textFile
            + QStringLiteral(" 不是有效的 UTF-8 文本（有残缺的字符），请检查并另存为 UTF-8 或 GBK");
        return false;
    }
    QString t = DecodeTextFile(bytes);
    // The line break that ends the file's last line is no part of the message.
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    *text = t;
    return true;
}

// The login of the login window, with the account saved in config.ini or the one given on
// the command line, on the server config.ini has chosen. True when logged in.
bool Login(const CliArguments& a, Dialogs& dialogs, QTextStream& err)
{
    AppState& state = TheAppState();
    const ConfigIni config = AppConfig();
    const LoginWindowSettings saved = ReadLoginWindowSettings(config, state.passwordKey);
    ApplyLoginWindowSettings(saved, state);

    LoginInput input;
    input.userName = a.user.isNull() ? saved.userId : a.user;
    input.password = a.password.isNull() ? saved.password : a.password;
    input.savePassword = saved.saveUserInfo;
    input.serverIndex = saved.selectedServer;
    if (input.serverIndex < 0) {
        err << QStringLiteral("config.ini 没有选定服务器（[Sms] index）: ") << config.path()
            << Qt::endl;
        return false;
    }
    if (a.user.isNull() && TrimControl(input.password).isEmpty())
        err << QStringLiteral("config.ini 里没有保存的帐号密码，请用 --user 和 --password")
            << Qt::endl;

    // A login remembers the account and server in config.ini, as the login window does. A
    // scripted send must not change what the program's own login window offers next time, so
    // the attempt writes to a private copy.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("config.ini"));
    if (!scratch.isValid()
        || (QFile::exists(config.path()) && !QFile::copy(config.path(), copy))) {
        err << QStringLiteral("无法准备登录: 不能复制 ") << config.path() << Qt::endl;
        return false;
    }
    ConfigIni privateConfig(copy);
    const int r = LoginAttempt(input, privateConfig, state, dialogs);
    return r == kLoginDone || r == kLoginWeakPassword;
}

// The progress line: rewritten in place on a terminal, otherwise a line every twentieth of the
// run (and the last), so that a log stays short.
class ProgressLine {
public:
    ProgressLine(QTextStream& err, bool terminal)
        : m_err(err)
        , m_terminal(terminal)
    {
    }

    void start(int rows)
    {
        m_rows = rows;
        m_lastShown = -1;
    }

    void answered(int result)
    {
        ++m_done;
        (result >= 1 ? m_accepted : m_failed) += 1;
        const int slice = m_rows > 0 ? m_done * 20 / m_rows : 20;
        if (!m_terminal && slice == m_lastShown && m_done != m_rows)
            return;
        m_lastShown = slice;
        const QString line = QStringLiteral("进度 %1/%2 组  成功 %3 组  失败 %4 组")
                                 .arg(m_done)
                                 .arg(m_rows)
                                 .arg(m_accepted)
                                 .arg(m_failed);
        if (m_terminal)
            m_err << QLatin1Char('\r') << line << Qt::flush;
        else
            m_err << line << Qt::endl;
        m_open = m_terminal;
    }

    void end()
    {
        if (m_open)
            m_err << Qt::endl;
        m_open = false;
    }

private:
    QTextStream& m_err;
    bool m_terminal;
    int m_rows = 0;
    int m_done = 0;
    int m_accepted = 0;
    int m_failed = 0;
    int m_lastShown = -1;
    bool m_open = false;
};

// Opens the main database of the data folder the way the program does after its login, with
// the start-up schema changes applied. Prints why not and answers false when it cannot.
bool OpenData(TDMData& data, QTextStream& err)
{
    AppState& app = TheAppState();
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

// The requests whose result nobody knows: rows a run left pending (no run of ours is active
// now) become unknown, and all unknown ones are listed. -1 when the journal cannot be read.
// The check before sending, printed.
class PrintedSendCheck : public SendCheckPresenter {
public:
    explicit PrintedSendCheck(QTextStream& out)
        : m_out(out)
    {
    }
    bool ConfirmSend(const SendCheckSummary& summary,
                     const std::function<SendCheckSummary()>&) override
    {
        m_out << SendCheckText(summary) << Qt::endl;
        return true;
    }

private:
    QTextStream& m_out;
};

int ListUnknownRequests(SendJournalStore& journal, QTextStream& out, QTextStream& err)
{
    QString error;
    QList<JournalEntry> unknown;
    if (journal.MarkInterrupted(&error) < 0
        || (unknown = journal.Unknown(&error), !error.isEmpty())) {
        err << QStringLiteral("无法读取发送日志: ") << error << Qt::endl;
        return -1;
    }
    for (const JournalEntry& e : unknown) {
        const int numbers = e.Numbers.split(QRegularExpression(QStringLiteral("[,;| \\t]+")),
                                            Qt::SkipEmptyParts)
                                .size();
        out << QStringLiteral("发送结果未知: 编号%1 时间%2 %3个号码 %4").arg(e.ID).arg(e.StartedAt)
                   .arg(numbers).arg(e.Numbers.left(60))
            << Qt::endl
            << QStringLiteral("  内容: ") << e.Content << Qt::endl;
    }
    return int(unknown.size());
}

// A test hook: ends the process without any cleanup right after the given answer of the run
// has come in, before it is committed, as a power cut would.
void InstallAnswerKillHook(SendRun& run)
{
    const QByteArray at = qgetenv("VELMORA_CLI_KILL_AFTER_ANSWER");
    if (at.isEmpty())
        return;
    const int n = at.toInt();
    run.engine().setAnswerHook([n](int answers, int) {
        if (answers == n)
            std::raise(SIGKILL);
    });
}

} // namespace

int RunSendCommand(const CliArguments& a, TerminalDialogs& dialogs, QTextStream& out,
                   QTextStream& err)
{
    // Everything that can be checked without the gateway comes first: a mistake costs no login.
    QString message;
    QString error;
    if (!ReadMessage(a, &message, &error)) {
        err << error << Qt::endl;
        return kExitSetup;
    }
    const QString at = TrimControl(a.at);
    const bool timed = !at.isEmpty();
    if (timed && !ParseScheduleText(at).isValid()) {
        err << QStringLiteral("--at 的时间格式应为 yyyy-mm-dd hh:nn:ss: ") << a.at << Qt::endl;
        return kExitSetup;
    }

    QStringList candidates;
    for (const QString& path : a.numberFiles) {
        if (!ReadCandidates(path, &candidates, &error)) {
            err << error << Qt::endl;
            return kExitSetup;
        }
    }
    // A PHS number always begins with '0'; everything else is tried as a mobile number (a
    // remark in front or the country code 86 falls away). Duplicates are sent once.
    QStringList mobileCandidates;
    QStringList phsCandidates;
    for (const QString& c : candidates)
        (TrimControl(c).startsWith(QLatin1Char('0')) ? phsCandidates : mobileCandidates) << c;
    MobileImportOptions mobileOptions;
    mobileOptions.skipDuplicates = true;
    const QStringList mobiles = CollectMobileNumbers(mobileCandidates, mobileOptions);
    PhsImportOptions phsOptions;
    phsOptions.skipDuplicates = true;
    const QStringList phs = CollectPhsNumbers(phsCandidates, phsOptions);
    if (mobiles.isEmpty() && phs.isEmpty()) {
        err << QStringLiteral("号码文件里没有手机号码或小灵通号码") << Qt::endl;
        return kExitSetup;
    }

    if (!Login(a, dialogs, err))
        return kExitSetup;
    AppState& app = TheAppState();

    // The message box never holds more than the account allows; here the text comes whole, so
    // one that is too long is refused rather than cut.
    // The signature the send appends counts as well.
    const int limit = MessageLimits::FromAppState().limit(true);
    const int length = MessageLength(AppendSignature(message, app.defaultSign));
    if (length > limit) {
        err << QStringLiteral("内容超过%1个字（现有%2个字）").arg(limit).arg(length);
        if (length != MessageLength(message))
            err << QStringLiteral("，含签名") << app.defaultSign;
        err << Qt::endl;
        return kExitSetup;
    }

    TDMData data;
    if (!OpenData(data, err))
        return kExitSetup;
    // Requests an earlier run left without a result are shown first; a row of this run with
    // the same numbers and text counts as a repeat.
    SendJournalStore journal(data.oCon());
    const int unknown = ListUnknownRequests(journal, out, err);
    if (unknown < 0)
        return kExitSetup;
    if (unknown > 0)
        out << QStringLiteral("以上%1个请求发送结果未知；同样的号码和内容%2").arg(unknown)
                   .arg(a.resend ? QStringLiteral("会再发（--resend）")
                                 : QStringLiteral("不会再发（要再发请用 --resend）"))
            << Qt::endl;

    SendQueue queue;
    queue.setCityLookup({}); // nobody looks at the cities here
    if (timed)
        queue.setScheduleText(at);
    queue.setTargetIsMobile(true);
    queue.AddNumbersToQueue(mobiles);
    queue.setTargetIsMobile(false);
    queue.AddNumbersToQueue(phs);
    out << QStringLiteral("号码: 手机%1个 小灵通%2个 未采用%3项，分%4组发送")
               .arg(mobiles.size())
               .arg(phs.size())
               .arg(candidates.size() - mobiles.size() - phs.size())
               .arg(queue.size())
        << Qt::endl;

    SendRun run(queue, dialogs);
    // The same summary the check window shows; the command itself is the confirmation.
    PrintedSendCheck check(out);
    run.engine().setCheckPresenter(&check);
    // --yes agrees to the questions, never to sending the same thing twice.
    if (a.resend)
        run.setRepeatAnswer(RepeatAnswer::ResendAll);
    else if (a.yes)
        run.setRepeatAnswer(RepeatAnswer::SkipAll);
    InstallAnswerKillHook(run);
    ProgressLine progress(err, StderrIsTerminal());
    QObject::connect(&run, &SendRun::runStarted, [&progress](int rows) { progress.start(rows); });
    QObject::connect(&run, &SendRun::rowAnswered,
                     [&progress](int, int, int result) { progress.answered(result); });
    QObject::connect(&run, &SendRun::runEnded, [&progress] { progress.end(); });
    dialogs.setBeforeMessage([&progress] { progress.end(); });

    g_interrupted = 0;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (g_interrupted && run.running()) {
            g_interrupted = 0;
            progress.end();
            err << QStringLiteral("正在停止: 等待当前请求的回答…") << Qt::endl;
            run.requestStop();
        }
    });
    watch.start();

    SendRunInput input;
    input.message = message;
    input.timed = timed;
    input.scheduleText = at;
    const SendRunResult result = run.Run(input);
    watch.stop();
    dialogs.setBeforeMessage({});
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    // A refusal before the first request has sent nothing.
    const bool nothingTried = result.acceptedRows == 0 && result.failedRows == 0
        && result.unknownRows == 0 && result.skippedRows == 0;
    if (result.end == SendRunEnd::Refused || result.end == SendRunEnd::Cancelled
        || result.end == SendRunEnd::AlreadyRunning
        || (nothingTried && result.end != SendRunEnd::Completed
            && result.end != SendRunEnd::BalanceStop))
        return kExitSetup;
    if (result.end == SendRunEnd::Stopped)
        out << QStringLiteral("已停止") << Qt::endl;
    // Accepted requests without their SendedMsg row, in full, so they can be kept by hand.
    for (const SendedRecord& r : result.unrecorded) {
        err << QStringLiteral("没有记录的已发请求: Title=%1 SendTime=%2 SendFlag=%3 AllCount=%4")
                   .arg(r.Title)
                   .arg(r.SendTime)
                   .arg(r.SendFlag)
                   .arg(r.AllCount)
            << Qt::endl
            << QStringLiteral("  MobileNumber=") << r.MobileNumber << Qt::endl
            << QStringLiteral("  Content=") << r.Content << Qt::endl;
    }
    // What is left in the queue was not sent (the first rows of it; a stopped run of a million
    // numbers would otherwise print a thousand lines).
    constexpr int kRowsListed = 20;
    for (int i = 0; i < queue.size() && i < kRowsListed; ++i) {
        const QueueRow& row = queue.row(i);
        out << QStringLiteral("未发出: 第%1组 %2个号码 %3")
                   .arg(row.ID)
                   .arg(row.fLength)
                   .arg(SendQueue::SatusText(row.fPart))
            << Qt::endl;
    }
    if (queue.size() > kRowsListed)
        out << QStringLiteral("未发出: 另有%1组").arg(queue.size() - kRowsListed) << Qt::endl;
    if (result.skippedRows > 0)
        out << QStringLiteral("没有重复发送: %1组").arg(result.skippedRows) << Qt::endl;
    if (result.unknownRows > 0)
        out << QStringLiteral("结果未知: %1组（见 velmora-cli journal）").arg(result.unknownRows)
            << Qt::endl;

    const bool allSent = result.allAccepted() && result.skippedRows == 0 && queue.isEmpty();
    return allSent ? kExitAllSent : kExitNotAllSent;
}

int RunJournalCommand(const CliArguments& a, QTextStream& out, QTextStream& err)
{
    AppState& app = TheAppState();
    ApplyLoginWindowSettings(ReadLoginWindowSettings(AppConfig(), app.passwordKey), app);
    TDMData data;
    if (!OpenData(data, err))
        return kExitSetup;
    SendJournalStore journal(data.oCon());
    QList<qint64> ids;
    for (const QString& id : a.resolveIds)
        ids << id.toLongLong();
    if (a.resolveAll || !ids.isEmpty()) {
        QString error;
        if (journal.MarkInterrupted(&error) < 0) {
            err << QStringLiteral("无法读取发送日志: ") << error << Qt::endl;
            return kExitSetup;
        }
        if (a.resolveAll) {
            for (const JournalEntry& e : journal.Unknown())
                ids << e.ID;
        }
        for (const qint64 id : std::as_const(ids)) {
            if (journal.Entry(id).State != SendJournalStore::kUnknown) {
                err << QStringLiteral("编号%1不是发送结果未知的请求").arg(id) << Qt::endl;
                return kExitSetup;
            }
        }
        if (!journal.Resolve(ids, &error)) {
            err << QStringLiteral("无法更新发送日志: ") << error << Qt::endl;
            return kExitSetup;
        }
        out << QStringLiteral("已标记为已处理: %1个").arg(ids.size()) << Qt::endl;
        return kExitAllSent;
    }
    const int unknown = ListUnknownRequests(journal, out, err);
    if (unknown < 0)
        return kExitSetup;
    if (unknown == 0)
        out << QStringLiteral("没有发送结果未知的请求") << Qt::endl;
    return kExitAllSent;
}

int RunBalanceCommand(const CliArguments& a, TerminalDialogs& dialogs, QTextStream& out,
                      QTextStream& err)
{
    if (!Login(a, dialogs, err))
        return kExitSetup;
    AppState& app = TheAppState();
    BeginBalanceQuery(app);
    const int r = GatewayClient().QueryBalance(app.enterpriseCode, app.userId, app.password);
    ApplyBalanceResult(app, r);
    out << QStringLiteral("目前您帐户的余额为：") << app.balance << QStringLiteral("条") << Qt::endl;
    return r < 0 ? kExitNotAllSent : kExitAllSent;
}

int RunConfigCommand(const CliArguments& args, QTextStream& out, QTextStream& err)
{
    ConfigIni config = AppConfig();
    const QString& section = args.words.at(0);
    const QString& key = args.words.at(1);
    if (args.words.size() == 2) {
        out << config.ReadString(section, key, QString()) << Qt::endl;
        return kExitAllSent;
    }
    if (args.ifMissing && config.HasKey(section, key))
        return kExitAllSent;
    if (!config.WriteString(section, key, args.words.at(2))) {
        err << QStringLiteral("写不进 ") << config.path() << Qt::endl;
        return kExitSetup;
    }
    return kExitAllSent;
}
