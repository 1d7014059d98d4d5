#pragma once

#include "core/send/MessageRules.h"
#include "core/send/SendEngine.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class Clock;
class ContactGridModel;
class Dialogs;
class SendQueue;

// Sending to the contacts listed on the send window's contact pane: which of their numbers the
// add buttons take into the queue, and the named send, one personalised text per marked contact,
// straight through the send engine without the queue.

// The add commands of the pane.
enum class ContactNumberSource {
    Group,     // "添加选中组": the mobile number of every listed contact, marked or not
    Mobile,    // "添加手机号码": the mobile numbers of the marked contacts
    Phs,       // "添加小灵通号码": PHS numbers in the mobile column of the marked contacts
    TelPhs,    // "添加电话号码": PHS numbers in the telephone column of the marked contacts
    TelMobile, // "添加电话那列的手机号码": mobile numbers in the telephone column
};

// Called for every listed contact walked, with the count walked so far.
using ContactProgress = std::function<void(int walked)>;

// The numbers a command takes from the listed contacts, first to last. With skipDuplicates a
// number is taken only when it is neither taken already nor in the queue.
QStringList CollectContactNumbers(const ContactGridModel& model, ContactNumberSource source,
                                  bool skipDuplicates, const SendQueue* queue,
                                  const ContactProgress& progress = {});

// True for the commands that show the warning below when they found nothing.
bool WarnsWhenNothingFound(ContactNumberSource source);
QString NoMobileFoundMessage();

// One request of a named send and the contact it goes to.
struct NamedSendPlan {
    QVector<SendItem> items;
    QVector<int> gridRows; // per item: the contact's row in the grid
    QVector<qint64> ids;   // per item: the contact's ID (checked before its mark is set)
    int tooLong = 0;       // marked contacts passed over because their text is over the limit
};

// What the pane hands to the named send.
struct NamedSendInput {
    QString message;         // the text with its placeholders, as in the message box
    bool mobileTarget = true;
    bool timed = false;
    QString scheduleText;    // timed: "yyyy-mm-dd hh:nn:ss"
};

// The requests of a named send over the listed contacts: for every contact marked "Y" whose
// number passes the target's rule, the text with its placeholders filled for the contact. A text
// over the target's limit is passed over; it counts neither as sent nor as failed.
NamedSendPlan PlanNamedSend(const ContactGridModel& model, const QString& text,
                            const NamedSendInput& input, const MessageLimits& limits);

// "发带姓名短信": checks the text (more than 3 bytes, the signature, the name placeholder, the
// multi-part question, the schedule), then sends one request per planned contact through the
// engine and marks every contact the gateway accepted "N" in the grid, so a second press reaches
// only the others. The engine shows the summary "发送成功N个 发送失败M个".
SendRunResult RunNamedSend(SendEngine& engine, Dialogs& dialogs, ContactGridModel& model,
                           const NamedSendInput& input, const Clock& clock);
