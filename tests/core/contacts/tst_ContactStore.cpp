/*
 * Tests for ContactStore, each run against a fresh test database. init builds a ContactBook and
 * gives its connection to a new ContactStore, and cleanup destroys the store before the book. The
 * slots cover expanding the group tree and the views built from it, adding, renaming, deleting and
 * re-parenting groups, and saving and reloading contacts with every text kept as stored. They also
 * cover bulk delete and move with interruption, and the statements that condition, quick-search
 * and duplicate-finder views produce. BuildTree lays out a fixed group tree that many slots share,
 * and Shown turns a view into sorted names or a failure marker.
 */
#include "ContactBook.h"
#include "TestRegistry.h"

#include "core/contacts/ContactSearch.h"
#include "core/contacts/ContactStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using testsupport::ContactBook;

// Registers the condition list as a metatype so QFETCH can carry it as a data column.
Q_DECLARE_METATYPE(QVector<Condition>)

namespace {

// Sorting makes a comparison independent of the order Load returns rows in; slots that check order
// read the names directly instead.
QStringList Names(const ContactRows& rows)
{
    QStringList names;
    for (const ContactRow& r : rows)
        names << r[ContactText::Name];
    names.sort();
    return names;
}

} // namespace

class TestContactStore : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactBook> m_book;
    // Built on the book's db(); cleanup resets it before the book.
    std::unique_ptr<ContactStore> m_store;

    // A failed load returns a one-item list holding the store's error, so a QCOMPARE against
    // expected names fails and shows the cause.
    QStringList Shown(const ContactView& view)
    {
        ContactRows rows;
        if (!m_store->Load(view, &rows))
            return {QStringLiteral("<failed: %1>").arg(m_store->lastError())};
        return Names(rows);
    }

    // Root 1 has child 5, 5 has children 7 and 9, 9 has child 12; 20 is a second branch.
    void BuildTree()
    {
        // Group 1 is not added here; NextGroupId returning 2 on a fresh book shows that the book
        // already holds it.
        QVERIFY(m_book->group(5, "华东", 1));
        QVERIFY(m_book->group(7, "上海", 5));
        QVERIFY(m_book->group(9, "浙江", 5));
        QVERIFY(m_book->group(12, "杭州", 9));
        QVERIFY(m_book->group(20, "华北", 1));
    }

private slots:
    void init()
    {
        m_book = std::make_unique<ContactBook>();
        QVERIFY2(m_book->ok(), qPrintable(m_book->error()));
        m_store = std::make_unique<ContactStore>(m_book->db());
    }
    void cleanup()
    {
        m_store.reset();
        m_book.reset();
    }

    void expansionIsDepthFirstAndReachesEveryLevel()
    {
        BuildTree();
        // Expansion lists the group first and then descends depth-first: 5, its child 7, then 9
        // and 9's child 12. This list goes straight into the in() clause.
        QCOMPARE(m_store->ExpandGroup(5), QStringLiteral("5,7,9,12"));
        QCOMPARE(m_store->GroupView(5).sql,
                 QStringLiteral("select * from ContactInfo where CatID in(5,7,9,12)"));
        m_book->contact(12, "三级");
        m_book->contact(7, "一级");
        m_book->contact(20, "别组");
        // The contacts of 7 and 12 show, and 20 lies outside the subtree. Shown sorts, so order is
        // not checked here.
        QCOMPARE(Shown(m_store->GroupView(5)), (QStringList{"一级", "三级"}));
        QCOMPARE(Shown(m_store->GroupView(9)), QStringList{"三级"});
        int yields = 0;
        // The callback runs once per child row read: 7 and 9 under 5, then 12 under 9, which makes
        // three; groups with no children add no calls.
        m_store->ExpandGroup(5, [&] { ++yields; });
        QCOMPARE(yields, 3); // one per child row read
    }

    // Contacts added across groups in turn, so the table's own order is not the group order,
    // with all, most or few of the book's contacts in the chosen groups (a large share is read
    // through the table, a small one through the group index): the rows come by group id, then
    // in the order they were added, which is the order users see, and are exactly the rows the
    // view's own statement gives.
    void groupViewKeepsGroupOrder_data()
    {
        // The number of filler contacts put in group 20, outside the view, before the view's own
        // contacts, so the view's share of the table shrinks from all to about a sixtieth.
        QTest::addColumn<int>("elsewhere");
        QTest::newRow("groups hold all contacts") << 0;
        QTest::newRow("groups hold a good part of the contacts") << 40;
        QTest::newRow("groups hold few of the contacts") << 400;
    }
    void groupViewKeepsGroupOrder()
    {
        QFETCH(int, elsewhere);
        BuildTree();
        const QList<QPair<int, const char*>> added = {
            {12, "杭州1"}, {7, "上海1"}, {9, "浙江1"}, {12, "杭州2"}, {7, "上海2"}, {5, "华东1"}};
        // Fillers come first, so every contact of the view gets a later ID than all of them.
        for (int i = 0; i < elsewhere; ++i)
            m_book->contact(20, QStringLiteral("别组%1").arg(i));
        for (const auto& [group, name] : added)
            m_book->contact(group, QString::fromUtf8(name));
        // One more contact of the view's groups after the others, in a group listed earlier.
        m_book->contact(5, "华东2");
        const ContactView view = m_store->GroupView(5);
        ContactRows rows;
        QVERIFY2(m_store->Load(view, &rows), qPrintable(m_store->lastError()));
        QStringList names;
        for (const ContactRow& r : rows)
            names << r[ContactText::Name];
        // Group 5's two contacts come first, then those of 7, 9 and 12, each group in the order
        // added, even though 华东2 was added last of all.
        QCOMPARE(names, (QStringList{"华东1", "华东2", "上海1", "上海2", "浙江1", "杭州1", "杭州2"}));

        ContactRows byStatement;
        // A view with only its statement and values, and an empty third member, must load the same
        // IDs in the same order.
        QVERIFY(m_store->Load({view.sql, view.values, {}}, &byStatement));
        QCOMPARE(byStatement.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].ID, byStatement[i].ID);
    }

    void rootGroupShowsEveryContact()
    {
        BuildTree();
        m_book->contact(7, "有组");
        m_book->contact(99, "组已删");
        // A contact whose group 99 does not exist and one with a NULL group both show in the root
        // view.
        m_book->contact(QVariant(), "无组");
        QCOMPARE(m_store->GroupView(1).sql, QStringLiteral("select * from ContactInfo "));
        // Group 0 gives the same unfiltered statement as root 1, trailing space included.
        QCOMPARE(m_store->GroupView(0).sql, QStringLiteral("select * from ContactInfo "));
        QCOMPARE(Shown(m_store->GroupView(1)), (QStringList{"无组", "有组", "组已删"}));
    }

    void expansionOfACycleEnds()
    {
        // An older database may hold a cycle: 30 -> 31 -> 32 -> 30.
        QVERIFY(m_book->group(30, "甲", 32));
        QVERIFY(m_book->group(31, "乙", 30));
        QVERIFY(m_book->group(32, "丙", 31));
        QVERIFY(m_book->group(33, "丁", 31));
        QCOMPARE(m_store->ExpandGroup(30), QStringLiteral("30,31,32,33"));
    }

    void newGroupsTakeMaxPlusOneBelowTheCurrentGroup()
    {
        // On a fresh book the only group is the root, so the next id is 2.
        QCOMPARE(m_store->NextGroupId(), qint64(2));
        BuildTree();
        const qint64 id = m_store->AddGroup("客户's", 1);
        // After BuildTree the largest id is 20, so the new group gets 21. The apostrophe must not
        // break the insert or the lookup by name.
        QCOMPARE(id, qint64(21));
        QCOMPARE(m_store->FindGroup("客户's"), std::optional<qint64>(21));
        const auto groups = m_store->Groups();
        // The new group is listed last, under the parent passed to AddGroup.
        QCOMPARE(groups.last().PCatID, qint64(1));

        // With no groups left, the next id is 1.
        QSqlQuery(m_book->db()).exec("delete from ContactCat");
        QCOMPARE(m_store->NextGroupId(), qint64(1));
    }

    void targetGroupsLeaveOutTheRoot()
    {
        BuildTree();
        QStringList names;
        for (const ContactGroup& g : m_store->TargetGroups())
            names << g.CatName;
        // Group 1 is left out; the rest follow in id order, which is also the order they were
        // added.
        QCOMPARE(names, (QStringList{"华东", "上海", "浙江", "杭州", "华北"}));
    }

    void deletingAGroupKeepsItsSubGroupsAndContacts()
    {
        BuildTree();
        m_book->contact(5, "华东客户");
        m_book->contact(7, "上海客户");
        // Only the group row goes. Both contacts remain, and child 7 keeps 5 as its parent id.
        QVERIFY(m_store->DeleteGroup(5));
        QCOMPARE(m_book->count(), 2);
        const auto groups = m_store->Groups();
        const auto shanghai = std::find_if(groups.begin(), groups.end(),
                                           [](const ContactGroup& g) { return g.CatID == 7; });
        QVERIFY(shanghai != groups.end());
        QCOMPARE(shanghai->PCatID, qint64(5)); // a missing parent: shown at the top level
        QCOMPARE(Shown(m_store->GroupView(7)), QStringList{"上海客户"});
        // The contact of the deleted group is still listed in the root view.
        QVERIFY(Shown(m_store->GroupView(1)).contains("华东客户"));
        // GroupNames gives an empty string for an id no longer in the list.
        QCOMPARE(GroupNames(groups).name(5), QString());
    }

    void changeParent_data()
    {
        QTest::addColumn<qint64>("group");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<qint64>("parentAfter");
        // Moves to the group itself, to a descendant at any depth, or to an unknown name are
        // refused and leave the parent as it was. Accepted moves set the parent to the id found
        // for the name, including a name with an apostrophe and the root's name.
        QTest::newRow("itself") << qint64(5) << "华东" << int(ContactStore::ParentChange::Self)
                                << qint64(1);
        QTest::newRow("child") << qint64(5) << "浙江"
                               << int(ContactStore::ParentChange::Descendant) << qint64(1);
        QTest::newRow("grandchild") << qint64(5) << "杭州"
                                    << int(ContactStore::ParentChange::Descendant) << qint64(1);
        QTest::newRow("no such group") << qint64(5) << "不存在"
                                       << int(ContactStore::ParentChange::NoSuchGroup)
                                       << qint64(1);
        QTest::newRow("other branch") << qint64(9) << "华北"
                                      << int(ContactStore::ParentChange::Changed) << qint64(20);
        QTest::newRow("apostrophe") << qint64(12) << "O'Neil's"
                                    << int(ContactStore::ParentChange::Changed) << qint64(40);
        QTest::newRow("up to the root") << qint64(12) << "通讯录"
                                        << int(ContactStore::ParentChange::Changed) << qint64(1);
    }
    void changeParent()
    {
        QFETCH(qint64, group);
        QFETCH(QString, parentName);
        QFETCH(int, outcome);
        QFETCH(qint64, parentAfter);
        BuildTree();
        // Group 40 exists only so that a name with apostrophes can be the new parent.
        QVERIFY(m_book->group(40, "O'Neil's", 20));
        // The parents BuildTree gave: 5 under 1, 9 under 5, 12 under 9.
        const qint64 before = group == 5 ? 1 : group == 9 ? 5 : 9;
        QCOMPARE(int(m_store->ChangeParent(group, parentName)), outcome);
        for (const ContactGroup& g : m_store->Groups()) {
            if (g.CatID == group)
                QCOMPARE(g.PCatID, outcome == int(ContactStore::ParentChange::Changed)
                                       ? parentAfter
                                       : before);
        }
    }

    void apostrophesInGroupNames()
    {
        const qint64 id = m_store->AddGroup("Joe's", 1);
        QVERIFY(id > 1);
        // A name with two apostrophes must be stored intact, so FindGroup finds the new name and
        // no longer the old one.
        QVERIFY(m_store->RenameGroup(id, "Ann's '"));
        QCOMPARE(m_store->FindGroup("Ann's '"), std::optional<qint64>(id));
        QCOMPARE(m_store->FindGroup("Joe's"), std::nullopt);
    }

    void savingAContactKeepsEveryValue()
    {
        ContactRow row;
        row.hasCatID = true;
        row.CatID = 1;
        // The name holds both kinds of quote and the remark a comma and an apostrophe; all must
        // come back unchanged.
        row.Set(ContactText::Name, "O'Brien \"老王\"");
        row.Set(ContactText::Mobile, "13800138000");
        row.Set(ContactText::Remark, "a,b'c");
        row.hasScore = true;
        row.Score = 12.5;
        QVERIFY2(m_store->Save(&row), qPrintable(m_store->lastError()));
        // Saving a new row fills in its ID.
        QVERIFY(row.ID > 0);
        auto stored = m_store->Contact(row.ID);
        QVERIFY(stored);
        QCOMPARE((*stored)[ContactText::Name], row[ContactText::Name]);
        QCOMPARE((*stored)[ContactText::Remark], row[ContactText::Remark]);
        QCOMPARE(stored->Score, 12.5);

        // Saving a row that already has an ID updates it in place: the count stays at one, and the
        // new group and name read back.
        stored->CatID = 7;
        stored->Set(ContactText::Name, "Nobody's");
        QVERIFY(m_store->Save(&*stored));
        QCOMPARE(m_book->count(), 1);
        QCOMPARE(m_store->Contact(row.ID)->CatID, qint64(7));
        QCOMPARE((*m_store->Contact(row.ID))[ContactText::Name], QString("Nobody's"));
        // An unknown ID gives nullopt rather than an empty row.
        QCOMPARE(m_store->Contact(row.ID + 100), std::nullopt);
    }

    // Repeated values share their text when a view is read; every cell must still read back
    // exactly as stored: repeats, values differing only in length or in the last character,
    // long texts, NULL against empty, a column that stops repeating halfway and marks that are
    // not ASCII.
    void loadingReadsEveryValueAsStored()
    {
        // Sex cycles through five values, one of them an empty string but none NULL, so the loaded
        // field must never be null.
        const QStringList sexes{"男", "女", "男士", "", "女"};
        QVector<QVariantList> stored;
        QSqlQuery q(m_book->db());
        QVERIFY(q.prepare("insert into ContactInfo (ID, CatID, Sel, Name, Sex, Dep, Remark, "
                          "Other1) values (?,?,?,?,?,?,?,?)"));
        QVERIFY(m_book->db().transaction());
        // Nine hundred rows in one transaction. Each column repeats in its own pattern, so any
        // text shared between repeated values is checked cell by cell.
        for (int i = 1; i <= 900; ++i) {
            // Every seventh row is marked with a non-ASCII mark, every other fifth row has an
            // empty string, and the rest have N. An empty Sel must load as a null QChar.
            const QVariant sel = i % 7 == 0 ? QVariant("选") : i % 5 == 0 ? QVariant(QString())
                                                                          : QVariant("N");
            // Dep is NULL on every fourth row. Remark shares its first sixty characters and
            // differs only in the last, and Other1 differs in length or in the last letter.
            const QVariantList values{
                i, 1, sel,
                // Names repeat for the first rows, then never again.
                i < 300 ? QString("客户%1").arg(i % 3) : QString("客户%1").arg(i),
                sexes[i % sexes.size()],
                i % 4 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant("销售部"),
                // Longer than a kept text, equal in their first characters.
                QString(60, QChar(u'长')) + QString::number(i % 2),
                i % 3 == 0 ? "ab" : i % 3 == 1 ? "abc" : "abd"};
            for (const QVariant& v : values)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            stored << values;
        }
        QVERIFY(m_book->db().commit());

        ContactRows rows;
        // The root view must return all 900 rows in the order inserted, since they are matched to
        // stored by index.
        QVERIFY(m_store->Load(m_store->GroupView(1), &rows));
        QCOMPARE(rows.size(), stored.size());
        for (int r = 0; r < rows.size(); ++r) {
            const ContactRow& row = rows[r];
            const QVariantList& want = stored[r];
            QCOMPARE(row.ID, want[0].toLongLong());
            const QString sel = want[2].toString();
            QCOMPARE(row.Sel, sel.isEmpty() ? QChar() : sel.at(0));
            QCOMPARE(row[ContactText::Name], want[3].toString());
            QCOMPARE(row[ContactText::Sex], want[4].toString());
            QCOMPARE(row[ContactText::Sex].isNull(), false);
            QCOMPARE(row[ContactText::Dep], want[5].toString());
            QCOMPARE(row[ContactText::Dep].isNull(), want[5].isNull());
            QCOMPARE(row[ContactText::Remark], want[6].toString());
            QCOMPARE(row[ContactText::Other1], want[7].toString());
            // A column never written reads back null, not empty.
            QVERIFY(row[ContactText::Addr1].isNull());
        }
    }

    // Every text of a contact reads back as stored, each apart from its neighbours: NULL and
    // empty stay apart, numbers typed into a text column keep their leading zeros and their
    // notation, and long values (over 255 bytes, over 64 KiB) leave the other fields intact.
    // Changing one field of a loaded contact keeps all the others, and so does saving it.
    void textsReadBackAsStored_data()
    {
        // Each map gives column names and their values; any column missing from the map is left
        // NULL.
        QTest::addColumn<QVariantMap>("values");
        QTest::newRow("all NULL") << QVariantMap{};
        QTest::newRow("non-ASCII and apostrophes")
            << QVariantMap{{"Name", "O'Brien 王"}, {"Addr1", "北京市'海淀'区 𠀀"}, {"theDate", "'"}};
        QTest::newRow("empty against NULL")
            << QVariantMap{{"Name", ""}, {"Mobile", ""}, {"Remark", "x"}, {"Other4", ""}};
        QTest::newRow("numbers as text")
            << QVariantMap{{"Mobile", "013800138000"}, {"QQ", "1.50"}, {"Tel", 8888},
                           {"BirthDay", "1e5"}, {"Fax", " 12 "}};
        QTest::newRow("a field over 255 bytes")
            << QVariantMap{{"Addr2", "左"}, {"Remark", QString(100, QChar(u'长'))}, {"Other1", "右"}};
        QTest::newRow("a contact over 64 KiB")
            << QVariantMap{{"Name", "甲"}, {"Other3", QString(70000, QLatin1Char('a'))},
                           {"Other4", QString(300, QChar(u'乙'))}, {"theDate", "2026-01-01"}};
    }
    void textsReadBackAsStored()
    {
        QFETCH(QVariantMap, values);
        // CatID is written as a literal 1, so the contact shows in the root view.
        QStringList names{"CatID"};
        QStringList marks{"1"};
        // QVariantMap iterates in key order both here and when binding, so the column names and
        // the bound values line up.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            names << it.key();
            marks << "?";
        }
        QSqlQuery q(m_book->db());
        QVERIFY(q.prepare(QString("insert into ContactInfo (%1) values (%2)")
                              .arg(names.join(','), marks.join(','))));
        for (const QVariant& v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

        // Checks every text field by its column name: a name absent from want expects a null
        // string, and a present one its text, null only if the value is null.
        auto expect = [&](ContactRow row, const QVariantMap& want) {
            for (int f = 0; f < kContactTextCount; ++f) {
                const ContactText field = static_cast<ContactText>(f);
                const QString name = ContactTextFieldName(field);
                const QVariant v = want.value(name);
                QCOMPARE(row[field], v.toString());
                QVERIFY2(row[field].isNull() == v.isNull(), qPrintable(name));
            }
        };
        ContactRows rows;
        QVERIFY(m_store->Load(m_store->GroupView(1), &rows));
        QCOMPARE(rows.size(), 1);
        expect(rows[0], values);

        // A copy is edited: Sex is set, Name is cleared to a null string so no key is expected,
        // and Other2 gets a long value.
        ContactRow edited = rows[0];
        QVariantMap want = values;
        edited.Set(ContactText::Sex, "女");
        want["Sex"] = "女";
        edited.Set(ContactText::Name, QString());
        want.remove("Name");
        edited.Set(ContactText::Other2, QString(300, QChar(u'丙')));
        want["Other2"] = QString(300, QChar(u'丙'));
        expect(edited, want);
        expect(rows[0], values); // the loaded row is not touched by editing its copy

        // Saving the edit and reading it back by ID must give exactly the edited fields.
        QVERIFY2(m_store->Save(&edited), qPrintable(m_store->lastError()));
        expect(*m_store->Contact(edited.ID), want);
    }

    void bulkDeleteAndMoveHandleEveryMarkedRow()
    {
        // More rows than one transaction holds.
        QVector<qint64> ids;
        QVERIFY(m_book->db().transaction());
        // Two full chunks plus 17 more, so the last chunk is a partial one.
        for (int i = 0; i < ContactStore::kBulkChunk * 2 + 17; ++i)
            ids << m_book->contact(1, QString::number(i));
        QVERIFY(m_book->db().commit());
        InterruptFlag interrupt{true}; // left over from an earlier loop: cleared at the start
        // Moves the first 300 to group 20; the stale flag does not stop it.
        BulkResult moved = m_store->MoveMarked(ids.mid(0, 300), 20, interrupt);
        QVERIFY(moved.ok());
        QCOMPARE(moved.done, 300);
        QCOMPARE(m_book->count("where CatID=20"), 300);
        // Deletes every ID, including the 300 just moved.
        BulkResult deleted = m_store->DeleteMarked(ids, interrupt);
        QVERIFY(deleted.ok());
        QVERIFY(!deleted.interrupted);
        QCOMPARE(deleted.done, ids.size());
        QCOMPARE(m_book->count(), 0);
    }

    void interruptStopsAfterTheRowInHand()
    {
        QVector<qint64> ids;
        for (int i = 0; i < 10; ++i)
            ids << m_book->contact(1, QString::number(i));
        InterruptFlag interrupt{false};
        int rows = 0;
        // The window's input runs between rows; a click on "中断操作" lands during the fourth.
        BulkResult r = m_store->DeleteMarked(ids, interrupt, [&] {
            if (++rows == 4)
                interrupt = true;
        });
        QVERIFY(r.interrupted);
        QCOMPARE(r.done, 4);
        QCOMPARE(m_book->count(), 6); // committed although stopped
        // The flag is still set from the delete, yet the move of the remaining six runs to the
        // end.
        r = m_store->MoveMarked(ids.mid(4), 5, interrupt);
        QVERIFY(!r.interrupted);
        QCOMPARE(m_book->count("where CatID=5"), 6);
    }

    void conditionFragments_data()
    {
        QTest::addColumn<QVector<Condition>>("conditions");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        // Every condition statement starts with this text, double spaces included; each condition
        // appends a clause with placeholders, and its values are bound in the same order.
        const QString all = " select * from ContactInfo  where 1=1 ";
        // An empty value adds no clause.
        QTest::newRow("nothing typed") << QVector<Condition>{{ConditionField::Name, "", true}}
                                       << all << QVariantList{};
        // The name clause comes before the mobile one although the list holds them the other way
        // round. Fuzzy wraps the value in percent signs, and exact uses equality.
        QTest::newRow("fuzzy name, exact mobile")
            << QVector<Condition>{{ConditionField::Mobile, "138", false},
                                  {ConditionField::Name, "王", true}}
            << all + " and name like ? and Mobile=?" << QVariantList{"%王%", "138"};
        // The group clause matches the name exactly even when fuzzy is set, and it takes only that
        // group's own contacts.
        QTest::newRow("group is always exact")
            << QVector<Condition>{{ConditionField::Group, "华东", true}}
            << all + " and CatID in( select CatID from ContactCat where  CatName=?)"
            << QVariantList{"华东"};
        // Other binds the same value once for each of its four columns.
        QTest::newRow("other, exact")
            << QVector<Condition>{{ConditionField::Other, "x", false}}
            << all + " and (Other1=? or Other2=? or Other3=? or Other4=?)"
            << QVariantList{"x", "x", "x", "x"};
    }
    void conditionFragments()
    {
        QFETCH(QVector<Condition>, conditions);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const ContactView view = ConditionView(conditions);
        QCOMPARE(view.sql, sql);
        QCOMPARE(view.values, values);
    }

    void conditionSearchFindsItsRows()
    {
        BuildTree();
        const qint64 a = m_book->contact(5, "王's 五", "13800000001");
        m_book->contact(7, "李四", "13800000002");
        // A literal statement, with the quote doubled for SQL, puts values where no helper writes
        // them.
        QSqlQuery(m_book->db())
            .exec(QString("update ContactInfo set Other3='甲乙', Addr2='Main St''s' where ID=%1")
                      .arg(a));
        QCOMPARE(Shown(ConditionView({{ConditionField::Other, "甲乙", false}})),
                 QStringList{"王's 五"});
        QCOMPARE(Shown(ConditionView({{ConditionField::Other, "乙", true}})),
                 QStringList{"王's 五"});
        QCOMPARE(Shown(ConditionView({{ConditionField::Group, "华东", true}})),
                 QStringList{"王's 五"}); // not the sub-group's contact
        // An exact match on a shorter mobile number finds nothing.
        QCOMPARE(Shown(ConditionView({{ConditionField::Mobile, "1380000000", false}})),
                 QStringList{});
        // With no conditions, every contact is listed.
        QCOMPARE(Shown(ConditionView({})).size(), 2);
    }

    void apostrophesInEveryTypedValue()
    {
        m_book->contact(1, "Tom");
        // Every field in both modes, with an apostrophe in the value, must run and find nothing; a
        // failed statement would show as the failure marker instead of an empty list.
        for (int f = 0; f < kConditionFieldCount; ++f) {
            for (bool fuzzy : {true, false}) {
                const auto view =
                    ConditionView({{static_cast<ConditionField>(f), "O'Neil", fuzzy}});
                QCOMPARE(Shown(view), QStringList{});
            }
        }
        m_book->contact(1, "D'Arcy", "139'1");
        // A lone apostrophe matches the name D'Arcy, and 9'1 matches part of its mobile.
        QCOMPARE(Shown(*QuickSearchView("'")), QStringList{"D'Arcy"});
        QCOMPARE(Shown(*QuickSearchView("9'1")), QStringList{"D'Arcy"});
        // An empty search gives no view at all.
        QVERIFY(!QuickSearchView(QString()));
    }

    void quickSearchLooksAtNameMobileAndQq()
    {
        m_book->contact(1, "张三", "13911112222");
        const qint64 qq = m_book->contact(1, "李四", "13800000000");
        QSqlQuery(m_book->db()).exec(QString("update ContactInfo set QQ='1111' where ID=%1").arg(qq));
        m_book->contact(1, "王五", "13700000000", "1111");
        // 1111 is found as part of 张三's mobile and as 李四's QQ. 王五's fourth contact() argument also
        // holds 1111, yet 王五 is not found, so quick search does not read the column that argument
        // fills.
        QCOMPARE(Shown(*QuickSearchView("1111")), (QStringList{"张三", "李四"}));
    }

    void duplicateFindersKeepTheNewestRow()
    {
        const qint64 a = m_book->contact(1, "甲", "13800000001", "010");
        const qint64 b = m_book->contact(1, "乙", "13800000001", "020");
        const qint64 c = m_book->contact(1, "丙", "13800000001", "010");
        m_book->contact(1, "丁", "13900000000", QVariant());
        m_book->contact(1, "戊", "", QVariant());
        m_book->contact(1, "己", "", QVariant());
        ContactRows rows;
        // Three contacts share a mobile number. The finder lists a and b, the older two, and
        // leaves c; the two empty mobiles form no pair.
        QVERIFY(m_store->Load(FinderView(ContactFinder::MobileDuplicates), &rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].ID + rows[1].ID, a + b);
        // Tel 010 is held by a and c, so only the older a is listed; NULL tels are ignored.
        QVERIFY(m_store->Load(FinderView(ContactFinder::TelDuplicates), &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].ID, a);
        Q_UNUSED(c);

        // Marking all a finder lists and deleting it keeps one row per number.
        InterruptFlag interrupt{false};
        QVERIFY(m_store->Load(FinderView(ContactFinder::MobileDuplicates), &rows));
        QVector<qint64> ids;
        for (const auto& r : rows)
            ids << r.ID;
        // Deleting all the listed rows leaves each number once, so the finder then returns
        // nothing.
        QVERIFY(m_store->DeleteMarked(ids, interrupt).ok());
        QVERIFY(m_store->Load(FinderView(ContactFinder::MobileDuplicates), &rows));
        QVERIFY(rows.isEmpty());
    }

    void nameFinders()
    {
        m_book->contact(1, "甲");
        m_book->contact(1, "甲");
        m_book->contact(1, "");
        m_book->contact(1, "");
        m_book->contact(1, QString());
        m_book->contact(1, QString());
        ContactRows rows;
        // NameDuplicates lists only the surplus 甲 and ignores empty and null names.
        QVERIFY(m_store->Load(FinderView(ContactFinder::NameDuplicates), &rows));
        QCOMPARE(Names(rows), QStringList{"甲"});
        QVERIFY(m_store->Load(FinderView(ContactFinder::NameDuplicatesAll), &rows));
        QCOMPARE(rows.size(), 3); // the surplus 甲, the surplus empty and the surplus missing
    }

    void emptyFindersMatchTheEmptyTextOnly()
    {
        m_book->contact(1, "有号", "13800000000");
        m_book->contact(1, "空号", "");
        m_book->contact(1, "无号", QVariant());
        m_book->contact(1, "", "13900000000");
        m_book->contact(1, QString(), "13700000000");
        // EmptyMobile matches the empty string only, not NULL.
        QCOMPARE(Shown(FinderView(ContactFinder::EmptyMobile)), QStringList{"空号"});
        ContactRows rows;
        // EmptyName matches the empty name and not the null one; the row is identified by its
        // mobile.
        QVERIFY(m_store->Load(FinderView(ContactFinder::EmptyName), &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][ContactText::Mobile], QString("13900000000"));
        // One empty and one NULL mobile do not pair up as duplicates.
        QCOMPARE(Shown(FinderView(ContactFinder::MobileDuplicates)), QStringList{});
    }

    void aFailedStatementLeavesNoRows()
    {
        ContactRows rows;
        // Rows left from before must be cleared when the statement fails, and lastError must be
        // set.
        rows.resize(3);
        QVERIFY(!m_store->Load({"select * from NoSuchTable", {}}, &rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(!m_store->lastError().isEmpty());
    }
};

VELMORA_TEST(TestContactStore)
#include "tst_ContactStore.moc"
