#pragma once

#include "core/app/MainNavigation.h"

#include <QStringList>

// The send window's side of the send entries: the main window reads the four tabs' state, applies
// the entry's rule (ApplySendTabRule) and hands the result back before docking the window.
class SendTabHost {
public:
    virtual ~SendTabHost() = default;
    virtual SendTabs sendTabs() const = 0;
    virtual void setSendTabs(const SendTabs& tabs) = 0;
    // Requests whose result was unknown, to be sent again: their numbers go into the queue and
    // their text into the message box.
    virtual void QueueForResend(const QStringList& numbers, const QString& text)
    {
        Q_UNUSED(numbers);
        Q_UNUSED(text);
    }
};
