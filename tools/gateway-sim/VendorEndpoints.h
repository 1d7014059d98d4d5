#pragma once

#include "WireText.h"

#include <QSet>

#include <mutex>
#include <optional>

class AccountStore;

// The vendor's own hosts, served from the simulator's root so that both vendor base addresses
// of a demo can point at it: the notice fallback "noticeinfo.do", the version file "ver.txt",
// the updater download, the account application "autoadduser.do", and the two web pages the
// main window shows ("tongji.htm" statistics, "recharge.htm" behind the recharge link).
class VendorEndpoints {
public:
    struct Options {
        QString version;        // text of ver.txt, exactly
        QString updaterFile;    // served as the updater download when set
    };

    VendorEndpoints(AccountStore& accounts, Options options)
        : accounts_(accounts), options_(std::move(options))
    {
    }

    static QString NoticeText(const QString& user);

    bool Serves(const QString& path) const;
    std::optional<SimResponse> Handle(const SimRequest& request);

private:
    SimResponse AutoAddUser(const QString& messenger, const QString& mobile);
    SimResponse Updater() const;
    SimResponse Statistics(const QString& user, const QString& kind) const;
    SimResponse Recharge(const QString& user) const;

    AccountStore& accounts_;
    Options options_;
    std::mutex mutex_;
    QSet<QString> appliedMobiles_;
    QSet<QString> appliedMessengers_;
};
