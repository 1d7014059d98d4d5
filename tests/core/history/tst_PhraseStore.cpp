// The phrase library: the root lists every phrase, a category only its own; new category ids;
// deleting a category keeps its phrases; the preview of the placeholders.

#include "TestRegistry.h"

#include "HistoryDb.h"

#include "core/history/PhraseStore.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using testsupport::HistoryDb;

namespace {

// Keeps only each phrase's Content, in the order returned, so each comparison checks both which
// phrases are listed and in what order.
QStringList Contents(const QVector<Phrase>& phrases)
{
    QStringList out;
    for (const Phrase& p : phrases)
        out << p.Content;
    return out;
}

} // namespace

class PhraseStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    // The store is reset before the database it was built on, so it is never left holding the
    // connection after the database goes.
    void cleanup()
    {
        m_store.reset();
        m_db.reset();
    }

    void rootListsEveryPhraseOthersOnlyTheirOwn();
    void newCategoryTakesTheNextId();
    void deletingACategoryKeepsItsPhrases();
    void editingAndDeletingPhrases();
    void preview_data();
    void preview();
    void placeholders();

private:
    std::unique_ptr<HistoryDb> m_db;
    std::unique_ptr<PhraseStore> m_store;
};

// Each test starts from a fresh HistoryDb holding a three-level tree (root 1, category 2 under it,
// 7 under 2) with one phrase at each level. The store is built only after the inserts.
void PhraseStoreTest::init()
{
    m_db = std::make_unique<HistoryDb>();
    QSqlQuery q(HistoryDb::db());
    // The root 1 comes with the schema; "节日" 2 under it, "春节" 7 under 2.
    QVERIFY(q.exec("insert into MsgCat (CatID, CatName, PCatID) values "
                   "(2, '节日', 1), (7, '春节', 2)"));
    QVERIFY(q.exec("insert into CommonMSG (CatID, Content) values "
                   "(1, '您好'), (2, '节日快乐'), (7, '新春快乐')"));
    m_store = std::make_unique<PhraseStore>(HistoryDb::db());
}

void PhraseStoreTest::rootListsEveryPhraseOthersOnlyTheirOwn()
{
    // Both 1 and 0 reach the whole library in insertion order, so 0 is read as the root too.
    QCOMPARE(Contents(m_store->PhrasesOf(1)), QStringList({"您好", "节日快乐", "新春快乐"}));
    QCOMPARE(Contents(m_store->PhrasesOf(0)), QStringList({"您好", "节日快乐", "新春快乐"}));
    // Not the subcategory's phrases.
    QCOMPARE(Contents(m_store->PhrasesOf(2)), QStringList({"节日快乐"}));
    QCOMPARE(Contents(m_store->PhrasesOf(7)), QStringList({"新春快乐"}));
    // An id with no category gives an empty list, not a failure.
    QVERIFY(m_store->PhrasesOf(99).isEmpty());
}

void PhraseStoreTest::newCategoryTakesTheNextId()
{
    QString error;
    // The highest id in the table is 7, so the new category gets 7 + 1 = 8, and its parent is
    // stored as given.
    QCOMPARE(m_store->AddCategory(7, QStringLiteral("元宵"), &error), 8);
    const auto cats = m_store->Categories();
    // Root, the two inserted categories and the new one make four, with the root first and the
    // newest last.
    QCOMPARE(cats.size(), 4);
    // A new database brings the root, so there is always a category to start from.
    QCOMPARE(cats.first().CatID, 1);
    QCOMPARE(cats.first().PCatID, 0);
    QCOMPARE(cats.last().CatID, 8);
    QCOMPARE(cats.last().CatName, QStringLiteral("元宵"));
    QCOMPARE(cats.last().PCatID, 7);

    QVERIFY(m_store->RenameCategory(8, QStringLiteral("元宵节")));
    QCOMPARE(m_store->Categories().last().CatName, QStringLiteral("元宵节"));

    // An empty table starts at 1.
    QSqlQuery q(HistoryDb::db());
    // Deleting every row also removes the root, so there is no highest id left to add 1 to.
    QVERIFY(q.exec("delete from MsgCat"));
    QCOMPARE(m_store->AddCategory(0, QStringLiteral("新")), 1);
}

void PhraseStoreTest::deletingACategoryKeepsItsPhrases()
{
    // Category 2 can be deleted but the root cannot, which leaves the root and 7, so the count is
    // 2.
    QVERIFY(m_store->DeleteCategory(2));
    QVERIFY(!m_store->DeleteCategory(1));
    QCOMPARE(m_store->Categories().size(), 2);
    // The subcategory keeps its row, and every phrase is still under the root.
    QCOMPARE(m_store->Categories().last().PCatID, 2);
    QCOMPARE(Contents(m_store->PhrasesOf(1)), QStringList({"您好", "节日快乐", "新春快乐"}));
}

void PhraseStoreTest::editingAndDeletingPhrases()
{
    // The placeholder text is stored as written, and the only thing checked about the new id is
    // that it is positive.
    const int id = m_store->AddPhrase(2, QStringLiteral("<%=N%>您好，中秋快乐"));
    QVERIFY(id > 0);
    // The update keeps the phrase in category 2, after the phrase that was there first.
    QVERIFY(m_store->UpdatePhrase(id, QStringLiteral("中秋快乐")));
    QCOMPARE(Contents(m_store->PhrasesOf(2)), QStringList({"节日快乐", "中秋快乐"}));
    QVERIFY(m_store->DeletePhrase(id));
    QCOMPARE(Contents(m_store->PhrasesOf(2)), QStringList({"节日快乐"}));
}

void PhraseStoreTest::preview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name then address") << "<%=N%><%=S%>您好" << "钟予衡先生您好";
    QTest::newRow("points, twice") << "积分<%=I%>，共<%=I%>" << "积分100，共100";
    QTest::newRow("all three") << "<%=N%><%=S%>:<%=I%>" << "钟予衡先生:100";
    QTest::newRow("no placeholder") << "明天见" << "明天见";
    QTest::newRow("case matters") << "<%=n%>" << "<%=n%>";
}

void PhraseStoreTest::preview()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(PreviewPhrase(text), shown);
}

void PhraseStoreTest::placeholders()
{
    QCOMPARE(PhrasePlaceholderFor(0), QString());
    QCOMPARE(PhrasePlaceholderFor(1), QStringLiteral("<%=N%>"));
    QCOMPARE(PhrasePlaceholderFor(2), QStringLiteral("<%=S%>"));
    QCOMPARE(PhrasePlaceholderFor(3), QStringLiteral("<%=I%>"));
    QCOMPARE(AddressForSex(QStringLiteral("女")), QStringLiteral("女士"));
    QCOMPARE(AddressForSex(QStringLiteral("男")), QStringLiteral("先生"));
    // Only the two known values give a form of address; any other text gives an empty string.
    QCOMPARE(AddressForSex(QStringLiteral("未知")), QString());
}

VELMORA_TEST(PhraseStoreTest)
#include "tst_PhraseStore.moc"
