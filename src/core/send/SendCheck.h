#pragma once

#include "core/send/MessageRules.h"

#include <QString>
#include <QStringList>
#include <QVector>

class ConfigIni;
class SendQueue;

// The check before sending: one summary of what a send is about to do and cost, shown after the
// send's questions and before the first request, so repeated numbers, stop-listed numbers and
// the bill are seen while they can still be changed.

// One request of the send: its numbers and, for personalised sends, its own text.
struct SendCheckItem {
    QStringList numbers;
    QString text; // empty: the send's common message
};

struct SendCheckInput {
    QVector<SendCheckItem> items;
    QString message;              // the common text, before the signature
    QString sign;                 // appended as the send will append it
    bool personalised = false;    // named and sheet sends: every item has its own text
    qsizetype stopListed = 0;     // numbers the stop list left out
    qsizetype invalidSkipped = 0; // entries skipped on the way in
    MessageLimits limits;
    PartCountRule partRule = PartCountRule::Ordinary;
    qint64 balance = -1;          // messages left on the account; negative when unknown
};

struct SendCheckSample {
    QString text; // as sent, signature included
    int length = 0;
    int parts = 0;
};

struct SendCheckSummary {
    int rows = 0;
    qsizetype numbers = 0;         // every number of every row
    qsizetype repeated = 0;        // occurrences of a number beyond its first
    qsizetype stopListed = 0;
    qsizetype invalidSkipped = 0;
    int partsPerMessage = 0;       // of the common text; the most of any text when personalised
    qint64 billed = 0;             // numbers x parts, summed over the rows
    qint64 balance = -1;
    bool balanceKnown() const { return balance >= 0; }
    qint64 remaining() const { return balance - billed; }
    QVector<SendCheckSample> samples; // personalised: the first three texts
};

SendCheckSummary SummariseSend(const SendCheckInput& input);

// The summary as lines of text, for the check window and velmora-cli.
QString SendCheckText(const SendCheckSummary& summary);

// Leaves every number once: later occurrences (in the same row or another) are taken out, rows
// left empty go away. Returns the count taken out.
qsizetype RemoveRepeatedNumbers(QVector<SendCheckItem>& items);
qsizetype RemoveRepeatedNumbers(SendQueue& queue);

// The queue's rows as items of the check.
QVector<SendCheckItem> SendCheckItems(const SendQueue& queue);

// config.ini [Sms] SendCheckShow: 1 (the default) shows the check window before every send; the
// window's box "以后不再显示" writes 0.
bool SendCheckWanted(const ConfigIni& config);
bool SetSendCheckWanted(ConfigIni& config, bool wanted);
