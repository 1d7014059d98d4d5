#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

// Faults and fixed answers set through the control endpoints. A rule applies to requests whose
// path starts with its path (empty: every path) and is used up after `count` requests (-1: until
// changed). When several rules match, the one with the longest path wins, so a test can fault
// one endpoint while a broader rule covers the rest.
class FaultInjector {
public:
    enum class Mode { None, Delay, Drop, Http500, Garbage, Slow };

    struct Fault {
        Mode mode = Mode::None;
        int ms = 0;
    };

    static std::optional<Mode> ParseMode(const QString& name);

    // A new rule replaces the rule of the same path; mode None removes it (without a path: all).
    void SetFault(Mode mode, int ms, int count, const QString& path);
    void SetAnswer(const QString& path, const QByteArray& body, int count);
    void Clear();

    // Takes one use of the rule for this path, if any.
    std::optional<Fault> TakeFault(const QString& path);
    std::optional<QByteArray> TakeAnswer(const QString& path);

    // Waits ms milliseconds, or less when the simulator is stopping or its faults are cleared (a
    // reset between tests). False in both cases: a request held back by a cleared fault is
    // abandoned, so it cannot reach the accounts of the next test.
    bool Sleep(int ms);
    void Stop();

private:
    struct FaultRule {
        QString path;
        Fault fault;
        int count = 1;
    };
    struct AnswerRule {
        QString path;
        QByteArray body;
        int count = 1;
    };

    template <class Rule>
    static Rule* Match(QList<Rule>& rules, const QString& path);
    template <class Rule>
    static void UseOnce(QList<Rule>& rules, Rule* rule);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    unsigned generation_ = 0;   // counts the clears
    QList<FaultRule> faults_;
    QList<AnswerRule> answers_;
};
