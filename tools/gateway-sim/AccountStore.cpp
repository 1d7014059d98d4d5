/*
 * Keeps the simulator's accounts in a hash keyed by user name behind one mutex, and answers the
 * account operations that the gateway's protocols map onto. Upsert creates or changes accounts,
 * both for callers such as the control endpoint and for LoadFile, which turns each file section
 * into one Update. Every reading or changing method takes the mutex and then looks the account up
 * through FindLocked, which checks the password without locking. Send validates a request, charges
 * numbers × parts against the balance and hands out ids from one counter shared by all accounts.
 */
#include "AccountStore.h"

#include "SendRules.h"

#include <QFile>

// Position of the signature among the fields 1.. of the user information (field 9).
static constexpr int kSignField = 8;

// QString::split on an empty text gives one empty element, so an empty fields value has to become
// an empty list here.
static QStringList SplitFields(const QString& fields)
{
    return fields.isEmpty() ? QStringList() : fields.split(QLatin1Char('|'));
}

AccountStore::AccountStore(QString defaultSign, QStringList defaultFields)
    : defaultSign_(std::move(defaultSign)), defaultFields_(std::move(defaultFields))
{
}

// A new account starts with the default sign and fields, an empty password and a balance of 0;
// after that only the values present in the Update are written.
void AccountStore::Upsert(const QString& user, const Update& update)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = accounts_.find(user);
    if (it == accounts_.end()) {
        Account fresh;
        fresh.sign = defaultSign_;
        fresh.fields = defaultFields_;
        it = accounts_.insert(user, fresh);
    }
    Account& account = it.value();
    if (update.password)
        account.password = *update.password;
    if (update.balance)
        account.balance = *update.balance;
    // Fields are applied before sign so an explicit sign always wins; without one, field 9 of the
    // new list becomes the sign when there are at least nine fields, e.g. "a|b|c|d|e|f|g|h|S"
    // gives nine entries and sets the sign to S.
    if (update.fields) {
        account.fields = SplitFields(*update.fields);
        if (!update.sign && account.fields.size() > kSignField)
            account.sign = account.fields.at(kSignField);
    }
    if (update.sign)
        account.sign = *update.sign;
}

bool AccountStore::LoadFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Splitting on '\n' leaves '\r' at the end of CRLF lines; the trim in the loop removes it.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString user;
    Update update;
    bool inSection = false;
    // Upserts the section being read, if any, and starts a blank Update for the next one; it runs
    // at each header and once at the end.
    auto flush = [&] {
        if (inSection)
            Upsert(user, update);
        update = Update();
    };
    // Counts every line, blank and comment ones too, so error positions match the file.
    int lineNo = 0;
    for (QString line : lines) {
        ++lineNo;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            flush();
            user = line.mid(1, line.size() - 2).trimmed();
            // An empty header such as [] leaves no section open, so any key line after it is an
            // error.
            inSection = !user.isEmpty();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // An error ends reading at once: sections already flushed stay in the store, and the
        // current one is dropped.
        if (!inSection || eq < 0) {
            *error = QStringLiteral("%1:%2: expected [user] or key=value").arg(path).arg(lineNo);
            return false;
        }
        // Keys ignore case; a key repeated within one section keeps its last value.
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("password")) {
            update.password = value;
        } else if (key == QLatin1String("balance")) {
            bool ok = false;
            // Fails on an empty value as well as on text, so a bare balance= is an error.
            const qint64 balance = value.toLongLong(&ok);
            if (!ok) {
                *error = QStringLiteral("%1:%2: balance is not a number").arg(path).arg(lineNo);
                return false;
            }
            update.balance = balance;
        } else if (key == QLatin1String("sign")) {
            update.sign = value;
        } else if (key == QLatin1String("fields")) {
            update.fields = value;
        } else {
            *error = QStringLiteral("%1:%2: unknown key %3").arg(path).arg(lineNo).arg(key);
            return false;
        }
    }
    flush();
    return true;
}

// The caller must hold mutex_; returns null for an unknown user or a password mismatch, and the
// pointer is only good while that lock is held.
const AccountStore::Account* AccountStore::FindLocked(const QString& user,
                                                      const QString& password) const
{
    auto it = accounts_.constFind(user);
    if (it == accounts_.constEnd() || it->password != password)
        return nullptr;
    return &it.value();
}

bool AccountStore::Authenticate(const QString& user, const QString& password) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return FindLocked(user, password) != nullptr;
}

bool AccountStore::Exists(const QString& user) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accounts_.contains(user);
}

qint64 AccountStore::Balance(const QString& user, const QString& password) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Account* account = FindLocked(user, password);
    return account ? account->balance : sendrules::WrongAccount;
}

QString AccountStore::UserInfo(const QString& user, const QString& password) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Account* account = FindLocked(user, password);
    if (!account)
        return QString::number(sendrules::WrongAccount);
    // Balance comes first, so field index 8 sits at answer index 9; with ten fields the answer has
    // eleven entries and answer[9] is replaced by the current sign.
    QStringList answer{QString::number(account->balance)};
    answer += account->fields;
    if (account->fields.size() > kSignField)
        answer[kSignField + 1] = account->sign;
    return answer.join(QLatin1Char(';'));
}

int AccountStore::ChangePassword(const QString& user, const QString& oldPassword,
                                 const QString& newPassword)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The login check comes before the value check, so a wrong login gives WrongAccount even with
    // a blank new password; success returns 1.
    if (!FindLocked(user, oldPassword))
        return sendrules::WrongAccount;
    if (newPassword.trimmed().isEmpty())
        return sendrules::BadValue;
    accounts_[user].password = newPassword;
    return 1;
}

int AccountStore::ChangeSign(const QString& user, const QString& password, const QString& sign)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!FindLocked(user, password))
        return sendrules::WrongAccount;
    if (sign.trimmed().isEmpty())
        return sendrules::BadValue;
    accounts_[user].sign = sign;
    return 1;
}

qint64 AccountStore::Send(const SendRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Checks run in a fixed order (login, content, number list, time, balance) and the first
    // failing one's code is returned with nothing changed.
    if (!FindLocked(request.user, request.password))
        return sendrules::WrongAccount;
    if (request.content.trimmed().isEmpty())
        return sendrules::EmptyContent;
    const int numbers = sendrules::CountNumbers(request.numbers);
    if (numbers < 0)
        return sendrules::BadNumbers;
    const QString time = request.time.trimmed();
    switch (request.timeRule) {
    case TimeRule::Optional:
        if (!time.isEmpty() && !sendrules::IsDashedTime(time))
            return sendrules::BadTime;
        break;
    case TimeRule::RequiredDashed:
        if (!sendrules::IsDashedTime(time))
            return sendrules::BadTime;
        break;
    case TimeRule::RequiredCompact:
        if (!sendrules::IsCompactTime(time))
            return sendrules::BadTime;
        break;
    }
    // E.g. 3 numbers and a two-part content cost 6; with a balance of 5 the request's
    // noBalanceCode comes back and the balance stays 5.
    const qint64 cost = qint64(numbers) * sendrules::Parts(request.content);
    Account& account = accounts_[request.user];
    if (cost > account.balance)
        return request.noBalanceCode;
    account.balance -= cost;
    account.sentMessages += cost;
    // The id counter is shared by all accounts and moves only on accepted sends.
    return nextId_++;
}

qint64 AccountStore::SentMessages(const QString& user) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = accounts_.constFind(user);
    // Needs no password; an unknown user reads as 0.
    return it == accounts_.constEnd() ? 0 : it->sentMessages;
}
