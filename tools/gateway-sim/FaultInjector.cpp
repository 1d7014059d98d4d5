/*
 * Keeps the fault and fixed-answer rules under one mutex and hands request threads single uses of
 * the best-matching rule. Setters replace rules by path, and the Take calls count uses down.
 * Delayed requests wait on a condition variable that Clear (by bumping a generation counter) or
 * Stop wakes early.
 */
#include "FaultInjector.h"

#include <chrono>

std::optional<FaultInjector::Mode> FaultInjector::ParseMode(const QString& name)
{
    if (name == QLatin1String("none"))
        return Mode::None;
    if (name == QLatin1String("delay"))
        return Mode::Delay;
    if (name == QLatin1String("drop"))
        return Mode::Drop;
    if (name == QLatin1String("http500"))
        return Mode::Http500;
    if (name == QLatin1String("garbage"))
        return Mode::Garbage;
    if (name == QLatin1String("slow"))
        return Mode::Slow;
    return std::nullopt;
}

void FaultInjector::SetFault(Mode mode, int ms, int count, const QString& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Mode None without a path clears every fault but leaves fixed answers alone; with a path it
    // removes only that path's rule.
    if (mode == Mode::None && path.isEmpty()) {
        faults_.clear();
        return;
    }
    faults_.removeIf([&](const FaultRule& r) { return r.path == path; });
    // A count of 0 leaves the path without a rule, so it also removes one.
    if (mode != Mode::None && count != 0)
        faults_.append({path, {mode, ms}, count});
}

void FaultInjector::SetAnswer(const QString& path, const QByteArray& body, int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.removeIf([&](const AnswerRule& r) { return r.path == path; });
    if (count != 0)
        answers_.append({path, body, count});
}

void FaultInjector::Clear()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.clear();
        answers_.clear();
        ++generation_;
    }
    wake_.notify_all();
}

template <class Rule>
Rule* FaultInjector::Match(QList<Rule>& rules, const QString& path)
{
    Rule* best = nullptr;
    for (Rule& rule : rules) {
        // An empty rule path is a prefix of every path but loses to any longer match: rules "" and
        // "/msgsend" for "/msgsend.do" pick "/msgsend".
        if (path.startsWith(rule.path) && (!best || rule.path.size() > best->path.size()))
            best = &rule;
    }
    return best;
}

template <class Rule>
void FaultInjector::UseOnce(QList<Rule>& rules, Rule* rule)
{
    // Negative counts are never decremented, so -1 keeps the rule. A count of 2 is removed on its
    // second use, found by address because the pointer came from this list under the same lock.
    if (rule->count > 0 && --rule->count == 0)
        rules.removeIf([&](const Rule& r) { return &r == rule; });
}

std::optional<FaultInjector::Fault> FaultInjector::TakeFault(const QString& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    FaultRule* rule = Match(faults_, path);
    if (!rule)
        return std::nullopt;
    const Fault fault = rule->fault;
    UseOnce(faults_, rule);
    return fault;
}

std::optional<QByteArray> FaultInjector::TakeAnswer(const QString& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    AnswerRule* rule = Match(answers_, path);
    if (!rule)
        return std::nullopt;
    const QByteArray body = rule->body;
    UseOnce(answers_, rule);
    return body;
}

bool FaultInjector::Sleep(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const unsigned generation = generation_;
    // wait_for returns the predicate's value, so a full timeout yields true and a stop or a Clear
    // after the generation was read yields false.
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return stopping_ || generation_ != generation; });
}

void FaultInjector::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}
