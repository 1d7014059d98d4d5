#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Dialogs;

// The number processing tool ("号码处理"): two lists of text lines, the work list and the result
// list, and the commands that clean, extract and de-duplicate them. Every command works on the
// lists alone, so the tool serves its window as well as the send window's one-click clipboard
// action and scripted use. Duplicate tests are hash lookups and sorting is O(n log n), so lists of
// millions of lines stay quick.
class NumberTool {
public:
    enum class Carrier { Mobile, Unicom, Telecom, Phs, NonMobile };

    QStringList workList;
    QStringList resultList;
    QString searchText = QStringLiteral(","); // "要替换的字串"; the start marker of "去掉中间字符"
    QString replaceText;                       // "新的字串"; the end marker of "去掉中间字符"
    bool replaceWithLineBreak = false;         // "回车"

    // Hover hint of a list: its line count followed by "行".
    static QString LineCountHint(const QStringList& lines);
    static QString LineCountHint(qsizetype lineCount);

    // "清空": empties the work list.
    void Clear();
    // "去掉空行": drops lines that are empty once blanks and control characters are trimmed.
    void RemoveBlankLines();
    // "除去空格字符": trims every line at both ends (blanks inside a line stay).
    void TrimLines();
    // "替换": every occurrence of searchText (case-sensitive, left to right) becomes replaceText,
    // or a line break with replaceWithLineBreak. An empty searchText changes nothing.
    void Replace();
    // "去掉中间字符": cuts every span from searchText through the next replaceText, markers
    // included, until either marker is no longer found.
    void CutSpans();
    // "从剪贴板提取号码" from the clipboard of `dialogs`: without text, the information box
    // "没有文字". Returns the count of numbers added.
    int ExtractFromClipboard(Dialogs& dialogs);
    // The extraction itself on a given text: runs of digits (at most 23) give an 11-digit number
    // beginning with 1, a 12-digit "01..." without its 0, or two numbers written together (22
    // digits); each new number is appended to the work list unless it is in it already.
    int ExtractNumbers(QStringView text);
    // "去重复": removes later lines equal to an earlier one (ignoring letter case) and sorts the
    // rest in ascending text order, character by character ("10" before "2").
    void RemoveDuplicates();
    // "." / "取得重复的": the result list gets one line per repetition of a work-list line (a value
    // found three times is listed twice), in order of first occurrence. The work list stays.
    void CollectRepeated();
    // "取没有重复的": keeps in the result list only its lines that are not in the work list
    // (ignoring letter case), then shows "完成".
    void KeepNotRepeated(Dialogs& dialogs);
    // ">>" and "<<".
    void CopyToResult();
    void CopyToWork();
    // "提取移动号码", "提取联通号码", "提取电信号码", "提取小灵通", "提取非移动号码": the result list
    // becomes the trimmed work-list lines of 10 to 12 characters that belong to the carrier.
    void ExtractByCarrier(Carrier carrier);
    // True when a number (already trimmed) belongs to the carrier.
    static bool BelongsTo(QStringView number, Carrier carrier);

    // "保存号码" / "打开号码" on a chosen file (GBK, CR LF lines). A failure leaves the list as it
    // was and gives false with a message in *error.
    bool SaveWorkList(const QString& path, QString* error = nullptr) const;
    bool LoadWorkList(const QString& path, QString* error = nullptr);

    // "添加发送": the result list must hold nothing but digits and line breaks (else "有非数字字符!"
    // and false: nothing changes, the tool stays open). Lines of 10 to 12 characters go to
    // `addToQueue`, in order; then the result list is emptied and true says the tool closes.
    bool AddToSend(Dialogs& dialogs, const std::function<void(const QStringList&)>& addToQueue);

    // The carrier prefix lists, each entry followed by ';'.
    static QString MobilePrefixes();
    static QString MobileLongPrefixes();
    static QString UnicomPrefixes();
    static QString UnicomLongPrefixes();
    static QString TelecomPrefixes();
    static QString TelecomLongPrefixes();
};

// The send window's "从剪贴板提取号码": with text on the clipboard, runs "清空", "从剪贴板提取号码",
// "去重复", ">>" and "添加发送" on the tool without showing it; without text, the information box
// "你没有复制手机号码，请复制！". Returns true when numbers went to addToQueue.
bool RunClipboardPipeline(NumberTool& tool, Dialogs& dialogs,
                          const std::function<void(const QStringList&)>& addToQueue);
