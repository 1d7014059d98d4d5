#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class SendQueue;

// Turning imported values (selected lines of a text file, the chosen column of selected sheet
// rows) into numbers for the queue: the rules behind "添加手机号码" and "添加小灵通号码". The window
// gathers the candidates and hands the result to SendQueue::AddNumbersToQueue.

// Reports progress every few thousand candidates (count done so far).
using ImportProgress = std::function<void(qsizetype done)>;

struct MobileImportOptions {
    bool extractFromText = false; // "号码里面有其它字串": take ExtractMobile of the candidate
    bool skipDuplicates = false;  // "添加时过滤重复号码": not twice, and not when already queued
};

// For each candidate (trimmed): ExtractMobile of it with extractFromText, otherwise its last 11
// characters when longer (a remark in front or the country code 86 falls away); kept when it is a
// mobile number and, with skipDuplicates, neither taken already nor in `queue`.
QStringList CollectMobileNumbers(const QStringList& candidates, const MobileImportOptions& options,
                                 const SendQueue* queue = nullptr,
                                 const ImportProgress& progress = {});

// The area code the PHS options start with.
QString DefaultPhsAreaCode();

struct PhsImportOptions {
    bool extractFromText = false; // "号码里面有其它字串": ExtractPhs with extractLength
    int extractLength = 12;       // "小灵通位数"
    bool addAreaCode = false;     // "小灵通加区号"
    QString areaCode = DefaultPhsAreaCode();
    int addBelowDigits = 9;       // "低于位数": the area code goes in front of shorter candidates
    bool skipDuplicates = false;  // only within this batch: the queue is not searched
};

// For each candidate (trimmed): ExtractPhs with extractFromText; the area code in front when
// addAreaCode and the candidate is shorter than addBelowDigits; then the PHS rule (hyphens
// removed). With skipDuplicates a number is taken once per call.
QStringList CollectPhsNumbers(const QStringList& candidates, const PhsImportOptions& options,
                              const ImportProgress& progress = {});
