#pragma once

#include "core/contacts/ContactStore.h"

#include <QDate>
#include <QString>
#include <QVector>

// The searches and duplicate finders of the contact book. Each gives one view over the whole
// ContactInfo table, whatever group the tree shows; typed values are bound, so a value with an
// apostrophe is searched for like any other.

// The quick search: name, mobile number or messenger number containing text. An empty text
// gives no view (the search does nothing).
std::optional<ContactView> QuickSearchView(const QString& text);

// The fields of the condition dialog, top to bottom.
enum class ConditionField {
    Name,
    Mobile,
    CompanyName,
    BirthDay,
    Tel,
    Dep,
    QQ,
    MSN,
    Group, // a group name; always exact, and only the group itself, not the groups below it
    Fax,
    EMail,
    job,
    Remark,
    Addr1,
    Addr2,
    Other, // any of Other1 to Other4
    TheDate,
    Count
};
constexpr int kConditionFieldCount = static_cast<int>(ConditionField::Count);

struct Condition {
    ConditionField field = ConditionField::Name;
    QString value;
    bool fuzzy = true; // "模糊查询": the value anywhere in the column, else the whole column
};

// The labels of the condition dialog, in field order.
const QStringList& ConditionLabels();

// " select * from ContactInfo  where 1=1 " and one fragment for every non-empty condition.
ContactView ConditionView(const QVector<Condition>& conditions);

enum class ContactFinder {
    MobileDuplicates,  // "查询手机重复"
    TelDuplicates,     // "查询电话重复"
    NameDuplicatesAll, // "查询姓名重复": surplus rows of every name, the empty one included
    NameDuplicates,    // "姓名重复": surplus rows of every non-empty name
    EmptyMobile,       // "查询手机为空": the empty text only, not a missing value
    EmptyName,         // "查询姓名为空"
};

// A duplicate finder lists every row for which a row with the same value and a higher ID
// exists: deleting all it lists keeps the newest row of every value.
ContactView FinderView(ContactFinder finder);

// "本日生日": the contacts whose birthday falls on today's month and day, in the forms the
// birthday column holds ("1980-05-09", "1980-5-9", "1980/05/09", "1980/5/9" and the mixes of
// padded and unpadded month and day). A contact born on the 9th of another month is not listed.
ContactView BirthdayView(const QDate& today);
