#pragma once

#include "core/app/MainNavigation.h"

// The send window's side of the send entries: the main window reads the four tabs' state, applies
// the entry's rule (ApplySendTabRule) and hands the result back before docking the window.
class SendTabHost {
public:
    virtual ~SendTabHost() = default;
    virtual SendTabs sendTabs() const = 0;
    virtual void setSendTabs(const SendTabs& tabs) = 0;
};
