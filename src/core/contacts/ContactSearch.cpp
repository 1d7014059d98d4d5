/*
 * Builds the statements and bound values for the contact book's quick search, condition search,
 * duplicate and empty-field finders and today's birthday list, each as a ContactView that
 * ContactStore::Load runs. Every builder appends a SQL fragment and its values together, so the
 * values list stays in the same order as the ? placeholders. Column names and fixed SQL are
 * written into the text, while typed input is bound. Nothing here touches the database.
 */
#include "core/contacts/ContactSearch.h"

namespace {

// The always-true 1=1 lets every later condition be appended the same way, as " and ...", whether
// or not one came before it.
const QString kAll = QStringLiteral(" select * from ContactInfo  where 1=1 ");

QString Pattern(const QString& value)
{
    // Wraps a value for a LIKE containing-match: "138" becomes "%138%".
    return QLatin1Char('%') + value + QLatin1Char('%');
}

// The column a field compares, for the single-column fields.
const char* ColumnOf(ConditionField field)
{
    switch (field) {
    case ConditionField::Name: return "name";
    case ConditionField::Mobile: return "Mobile";
    case ConditionField::CompanyName: return "CompanyName";
    case ConditionField::BirthDay: return "BirthDay";
    case ConditionField::Tel: return "Tel";
    case ConditionField::Dep: return "Dep";
    case ConditionField::QQ: return "QQ";
    case ConditionField::MSN: return "MSN";
    case ConditionField::Fax: return "Fax";
    case ConditionField::EMail: return "EMail";
    case ConditionField::job: return "job";
    case ConditionField::Remark: return "Remark";
    case ConditionField::Addr1: return "Addr1";
    case ConditionField::Addr2: return "Addr2";
    case ConditionField::TheDate: return "TheDate";
    // Group and Other have no single column and fall here with an empty name; ConditionView
    // handles both in their own branches before this would be called.
    default: return "";
    }
}

// Every row for which a row with the same value and a higher ID exists. Written as a lookup
// per row rather than as a join against the grouped table: SQLite gives that join no index and
// walks the grouped rows once per contact, which at 100,000 contacts never ends. IS matches a
// missing value with a missing value, as grouping does.
QString DuplicateFinder(const char* column, bool nonEmpty)
{
    const QString c = QString::fromLatin1(column);
    // The column name is spliced into the text, not bound, so only the fixed names FinderView
    // passes reach here; ContactInfo.%1 is the outer row and T.%1 the inner one.
    QString sql = QStringLiteral("select ContactInfo.* from ContactInfo where exists (select 1 "
                                 "from ContactInfo as T where T.%1 is ContactInfo.%1 and "
                                 "T.ID > ContactInfo.ID)")
                      .arg(c);
    // Drops rows whose value is NULL or the empty text, so missing numbers are not reported as one
    // large duplicate set.
    if (nonEmpty)
        sql += QStringLiteral(" and (ContactInfo.%1 is not null and ContactInfo.%1<>'')").arg(c);
    return sql;
}

} // namespace

std::optional<ContactView> QuickSearchView(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString p = Pattern(text);
    // One pattern is bound three times, once per ? in order: text "138" binds "%138%" to name,
    // Mobile and QQ.
    return ContactView{kAll + QStringLiteral(" and (name like ? or Mobile like ? or QQ like ?)"),
                       {p, p, p}};
}

const QStringList& ConditionLabels()
{
    // Seventeen labels, one per ConditionField before Count, in the enum's order.
    static const QStringList labels = {
        QStringLiteral("姓名"),     QStringLiteral("手机"),     QStringLiteral("单位名称"),
        QStringLiteral("生日"),     QStringLiteral("电话"),     QStringLiteral("部门"),
        QStringLiteral("QQ"),       QStringLiteral("MSN"),      QStringLiteral("分组"),
        QStringLiteral("传真"),     QStringLiteral("EMail"),    QStringLiteral("职位"),
        QStringLiteral("备注"),     QStringLiteral("通讯地址1"), QStringLiteral("通讯地址2"),
        QStringLiteral("其它"),     QStringLiteral("增加日期"),
    };
    return labels;
}

ContactView ConditionView(const QVector<Condition>& conditions)
{
    ContactView view{kAll, {}};
    // Walking the fields in enum order, rather than the conditions in their given order, fixes the
    // fragment order, so the same conditions always give the same sql and values, which is what
    // ContactView's == compares. Two non-empty conditions on one field each add their own and-ed
    // fragment.
    for (int f = 0; f < kConditionFieldCount; ++f) {
        const auto field = static_cast<ConditionField>(f);
        for (const Condition& c : conditions) {
            // An empty value adds neither a fragment nor a bound value.
            if (c.field != field || c.value.isEmpty())
                continue;
            const QString v = c.fuzzy ? Pattern(c.value) : c.value;
            const QString op = c.fuzzy ? QStringLiteral(" like ?") : QStringLiteral("=?");
            // A group condition binds the raw value with = whatever fuzzy says, and matches only
            // contacts whose CatID is directly that group's.
            if (field == ConditionField::Group) {
                view.sql += QStringLiteral(
                    " and CatID in( select CatID from ContactCat where  CatName=?)");
                view.values << c.value;
            } else if (field == ConditionField::Other) {
                QStringList parts;
                // One value over four columns: fuzzy "x" gives " and (Other1 like ? or Other2 like
                // ? or Other3 like ? or Other4 like ?)" and binds "%x%" four times, one per
                // placeholder.
                for (int i = 1; i <= 4; ++i)
                    parts << QStringLiteral("Other%1").arg(i) + op;
                view.sql += QStringLiteral(" and (") + parts.join(QStringLiteral(" or "))
                            + QLatin1Char(')');
                view.values << v << v << v << v;
            } else {
                // A non-fuzzy condition compares the whole column with =, so the value must match
                // exactly.
                view.sql += QStringLiteral(" and ") + QString::fromLatin1(ColumnOf(field)) + op;
                view.values << v;
            }
        }
    }
    return view;
}

ContactView FinderView(ContactFinder finder)
{
    // The column names are fixed literals, the only inputs DuplicateFinder receives. EmptyMobile
    // and EmptyName compare with '' and so leave rows holding NULL out.
    switch (finder) {
    case ContactFinder::MobileDuplicates:
        return {DuplicateFinder("Mobile", true), {}};
    case ContactFinder::TelDuplicates:
        return {DuplicateFinder("Tel", true), {}};
    case ContactFinder::NameDuplicatesAll:
        return {DuplicateFinder("Name", false), {}};
    case ContactFinder::NameDuplicates:
        return {DuplicateFinder("Name", true), {}};
    case ContactFinder::EmptyMobile:
        return {kAll + QStringLiteral(" and Mobile=''"), {}};
    case ContactFinder::EmptyName:
        return {kAll + QStringLiteral(" and name=''"), {}};
    }
    // Reached only for a value outside the listed cases; the whole table is then listed.
    return {kAll, {}};
}

ContactView BirthdayView(const QDate& today)
{
    // The year is written before the month, so the text ends in separator, month, separator,
    // day; a month or day may or may not carry its leading zero.
    QStringList patterns;
    // Both padded and unpadded forms of today's month and day: for month 5 and day 9 the months
    // are "05" and "5" and the days "09" and "9", four patterns per separator and eight in all.
    const QStringList months{today.toString(QStringLiteral("MM")),
                             today.toString(QStringLiteral("M"))};
    const QStringList days{today.toString(QStringLiteral("dd")),
                           today.toString(QStringLiteral("d"))};
    for (QChar sep : {QLatin1Char('-'), QLatin1Char('/')}) {
        for (const QString& m : months) {
            for (const QString& d : days) {
                // The leading % lets any year come first; there is no trailing %, so the day must
                // end the text. Both separators in one pattern are the same, so a value mixing -
                // and / does not match.
                const QString p = QLatin1Char('%') + sep + m + sep + d;
                // Drops repeats when month and day already have two digits: for month 12 and day
                // 25 both forms coincide and only two patterns remain.
                if (!patterns.contains(p))
                    patterns << p;
            }
        }
    }
    QStringList terms;
    QVariantList values;
    for (const QString& p : patterns) {
        terms << QStringLiteral("BirthDay like ?");
        values << p;
    }
    // Starts from the bare table rather than kAll and joins the terms with or; patterns always
    // holds at least two entries, so the where clause is never empty.
    return ContactView{QStringLiteral("select * from ContactInfo where ")
                           + terms.join(QStringLiteral(" or ")),
                       values};
}
