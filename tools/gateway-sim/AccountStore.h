#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// The gateway's accounts and the account operations every protocol maps onto. All methods are
// safe to call from the server's worker threads at the same time.
class AccountStore {
public:
    struct Update {
        std::optional<QString> password;
        std::optional<qint64> balance;
        std::optional<QString> sign;
        std::optional<QString> fields;   // user-information fields 1.., separated by '|'
    };

    enum class TimeRule {
        Optional,          // empty means now, anything else must be "yyyy-mm-dd hh:nn:ss"
        RequiredDashed,    // a timed operation: "yyyy-mm-dd hh:nn:ss"
        RequiredCompact,   // BusinessService's timed operation: "yyyymmddhhmmss"
    };

    struct SendRequest {
        QString user;
        QString password;
        QString numbers;
        QString content;
        QString time;
        TimeRule timeRule = TimeRule::Optional;
        int noBalanceCode = -13;
    };

    // Sign and fields every account starts with unless told otherwise.
    AccountStore(QString defaultSign, QStringList defaultFields);

    // Creates the account or changes the given values of an existing one. Field 9 of the
    // user information is the account's signature: fields without a sign set the sign from
    // their field 9, and the current sign is what field 9 answers.
    void Upsert(const QString& user, const Update& update);

    // Reads an INI-like file: one [user] section per account with password=, balance=, sign=,
    // fields=. Returns false and a reason when the file cannot be read or a value is wrong.
    bool LoadFile(const QString& path, QString* error);

    // The balance, or -2 for a wrong user or password.
    qint64 Balance(const QString& user, const QString& password) const;
    // The user-information list ("balance;field1;..."), or "-2".
    QString UserInfo(const QString& user, const QString& password) const;
    bool Authenticate(const QString& user, const QString& password) const;
    int ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword);
    int ChangeSign(const QString& user, const QString& password, const QString& sign);
    // A new request id (from 1001 upward) when accepted and paid, else a refusal code.
    qint64 Send(const SendRequest& request);
    // Messages (numbers x parts) an account has had accepted since the start.
    qint64 SentMessages(const QString& user) const;
    bool Exists(const QString& user) const;

private:
    struct Account {
        QString password;
        qint64 balance = 0;
        QString sign;
        QStringList fields;
        qint64 sentMessages = 0;
    };
    const Account* FindLocked(const QString& user, const QString& password) const;

    mutable std::mutex mutex_;
    QHash<QString, Account> accounts_;
    QString defaultSign_;
    QStringList defaultFields_;
    qint64 nextId_ = 1001;
};
