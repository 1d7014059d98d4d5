/*
 * Turns the rows of the contact grid into send work: either a plain list of numbers for the queue,
 * or one personalised item per marked contact for a named send. RunNamedSend checks the text and
 * the schedule, builds the plan with PlanNamedSend, runs it, and clears the mark of each contact
 * whose item was accepted. The plan's gridRows and ids run parallel to its items, so an item index
 * from the engine leads to its grid row and to the contact the item was built for.
 */
#include "core/send/ContactSend.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/TrimControl.h"
#include "core/contacts/ContactGridModel.h"
#include "core/send/NumberRules.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"

#include <QSet>

namespace {

const QString kCaption = QStringLiteral("Velmora");

bool Marked(const ContactRow& row)
{
    // Only an upper-case Y counts as marked.
    return row.Sel == QLatin1Char('Y');
}

// The number a command takes from one contact, or the empty text.
QString NumberOf(const ContactRow& row, ContactNumberSource source)
{
    switch (source) {
    case ContactNumberSource::Group: {
        const QString n = TrimControl(row[ContactText::Mobile]);
        // Group takes numbers of 10 characters or more. Exactly 10 characters are returned as they
        // are; longer ones are cut to 11 and must pass IsMobileNumber, so a 12-character entry is
        // checked on its first 11.
        if (n.size() < 10)
            return QString();
        const QString head = n.left(11);
        // Ten digits go in as they are (a number some gateways still take).
        if (head.size() == 11 && !IsMobileNumber(head))
            return QString();
        return head;
    }
    case ContactNumberSource::Mobile:
    case ContactNumberSource::TelMobile: {
        const ContactText field = source == ContactNumberSource::Mobile ? ContactText::Mobile
                                                                        : ContactText::Tel;
        // Only the first 11 characters are checked and kept, so any text after the number is
        // dropped.
        const QString head = TrimControl(row[field]).left(11);
        return IsMobileNumber(head) ? head : QString();
    }
    case ContactNumberSource::Phs:
        return PhsNumber(TrimControl(row[ContactText::Mobile]));
    case ContactNumberSource::TelPhs:
        return PhsNumber(TrimControl(row[ContactText::Tel]));
    }
    return QString();
}

QString ScoreText(const ContactRow& row)
{
    return row.hasScore ? QString::number(row.Score) : QString();
}

} // namespace

QStringList CollectContactNumbers(const ContactGridModel& model, ContactNumberSource source,
                                  bool skipDuplicates, const SendQueue* queue,
                                  const ContactProgress& progress)
{
    QStringList out;
    QSet<QString> taken;
    const int rows = model.rowCount();
    for (int i = 0; i < rows; ++i) {
        const ContactRow& row = model.row(i);
        // Progress reports the 1-based row before any filtering, so it reaches the row count even
        // when rows are skipped.
        if (progress)
            progress(i + 1);
        // Group ignores the marks and reads every row; the other sources read marked rows only.
        if (source != ContactNumberSource::Group && !Marked(row))
            continue;
        const QString n = NumberOf(row, source);
        if (n.isEmpty())
            continue;
        if (skipDuplicates) {
            // A number already taken in this pass, or already waiting in the queue, is dropped.
            // Without skipDuplicates every number is kept, repeats included.
            if (taken.contains(n) || (queue && queue->IsInQueue(n)))
                continue;
            taken.insert(n);
        }
        out << n;
    }
    return out;
}

bool WarnsWhenNothingFound(ContactNumberSource source)
{
    return source == ContactNumberSource::Mobile || source == ContactNumberSource::TelMobile;
}

QString NoMobileFoundMessage()
{
    return QStringLiteral("你是不是没有手机列呢,如果有请选择行或者点全选!");
}

NamedSendPlan PlanNamedSend(const ContactGridModel& model, const QString& text,
                            const NamedSendInput& input, const MessageLimits& limits)
{
    NamedSendPlan plan;
    const int limit = limits.limit(input.mobileTarget);
    const QString schedule = TrimControl(input.scheduleText);
    for (int i = 0; i < model.rowCount(); ++i) {
        const ContactRow& row = model.row(i);
        if (!Marked(row))
            continue;
        QString number = TrimControl(row[ContactText::Mobile]);
        if (input.mobileTarget) {
            // A mobile target accepts exactly 11 characters only. Otherwise the number needs 10 or
            // more characters and a non-empty PhsNumber result.
            if (number.size() != 11 || !IsMobileNumber(number))
                continue;
        } else {
            if (number.size() < 10)
                continue;
            number = PhsNumber(number);
            if (number.isEmpty())
                continue;
        }
        const QString own = SubstitutePlaceholders(text, row[ContactText::Name],
                                                   row[ContactText::Sex], ScoreText(row));
        // The length is measured after substitution, since a name or score changes it per contact.
        // Rows over the limit are counted in tooLong and are not sent.
        if (MessageLength(own) > limit) {
            ++plan.tooLong;
            continue;
        }
        SendItem item;
        item.numbers = number;
        item.text = own;
        item.timed = input.timed;
        item.schedule = input.timed ? schedule : QString();
        item.scheduleShown = item.schedule;
        item.partRule = PartCountRule::Ordinary;
        plan.items << item;
        // gridRows and ids gain one entry with each item, so the three stay aligned by index.
        plan.gridRows << i;
        plan.ids << row.ID;
    }
    return plan;
}

SendRunResult RunNamedSend(SendEngine& engine, Dialogs& dialogs, ContactGridModel& model,
                           const NamedSendInput& input, const Clock& clock)
{
    SendRunResult result;
    if (SendEngine::AnyRunning()) {
        result.end = SendRunEnd::AlreadyRunning;
        return result;
    }
    // The questions below already belong to the send: exit and restore wait for it.
    SendEngine::Activity activity;
    AppState& app = TheAppState();
    const MessageLimits limits = MessageLimits::FromAppState();

    if (!MeetsNamedMinimum(input.message)) {
        dialogs.ShowWarn(NamedMinimumMessage(), false, kCaption);
        return result;
    }
    const QString text = AppendSignature(input.message, app.defaultSign);
    result.message = text;
    // The check runs on the signed text, which is the text that will be sent.
    if (!HasNamePlaceholder(text)) {
        dialogs.ShowWarn(NamePlaceholderMissingMessage(), false, kCaption);
        return result;
    }
    if (!ConfirmMultiPart(text, limits, dialogs)) {
        result.end = SendRunEnd::Cancelled;
        return result;
    }
    if (input.timed) {
        const QString refusal =
            ScheduleCheckMessage(TrimControl(input.scheduleText), clock.now(), app.maxTimelyDays);
        if (!refusal.isEmpty()) {
            dialogs.ShowWarn(refusal, false, kCaption);
            return result;
        }
    }

    const NamedSendPlan plan = PlanNamedSend(model, text, input, limits);
    // The handler captures plan and model by reference. It is disconnected as soon as Run returns,
    // before plan leaves scope.
    const QMetaObject::Connection done = QObject::connect(
        &engine, &SendEngine::itemDone, &engine, [&](int index, ItemOutcome outcome, int) {
            // Only accepted items clear a mark, and an index outside the plan is ignored.
            if (outcome != ItemOutcome::Accepted || index < 0 || index >= plan.gridRows.size())
                return;
            const int at = plan.gridRows.at(index);
            // The grid is locked while the send runs; the check keeps a mark from ever landing
            // on another contact all the same.
            if (at < model.rowCount() && model.row(at).ID == plan.ids.at(index))
                model.SetMark(at, QLatin1Char('N'));
        });
    SendRunResult run = engine.Run(plan.items, SendPolicy::Named());
    QObject::disconnect(done);
    // The result carries the signed text, as the returns after the signature was appended do.
    run.message = text;
    return run;
}
