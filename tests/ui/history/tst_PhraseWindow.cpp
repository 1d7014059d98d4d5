// The phrase window: the tree and its three commands, the phrase grid per category, adding,
// editing and deleting phrases, the placeholder list, the preview, and the two modal uses from
// the send window.

#include "TestRegistry.h"

#include "UiTestSupport.h"
#include "HistoryDb.h"
#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/TfCommonMsg.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>

using testsupport::HistoryDb;

namespace {

// Reads column 0 of the phrase grid for every row, top to bottom.
QStringList Phrases(const TfCommonMsg& window)
{
    QStringList out;
    for (int r = 0; r < window.phraseModel()->rowCount(); ++r)
        out << window.phraseModel()->index(r, 0).data().toString();
    return out;
}

// Sets the current category and also clicks its cell, since the tests check the phrase grid and
// phraseGroupId after the click.
void Select(TfCommonMsg& window, int catId)
{
    const QModelIndex at = window.categoryModel()->indexOfCatId(catId);
    QVERIFY(at.isValid());
    window.tree()->setCurrentIndex(at);
    const QRect rect = window.tree()->visualRect(at);
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

// Checks the phrase window on a database with categories 1 > 2 > 7 and one phrase in each.
class PhraseWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rootListsAllCategoryItsOwn();
    void reopeningReturnsToTheLastClickedCategory();
    void categoryCommands();
    void addEditDeletePhrases();
    void placeholderListAndPreview();
    void insertIntoMessage();
    void saveMessageAsPhrase();

private:
    std::unique_ptr<HistoryDb> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void PhraseWindowTest::init()
{
    ResetAppState();
    m_db = std::make_unique<HistoryDb>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Category 2 hangs under the root and 7 under 2; each of the three categories gets one phrase.
    QSqlQuery q(HistoryDb::db());
    // The root 1 comes with the schema.
    QVERIFY(q.exec("insert into MsgCat (CatID, CatName, PCatID) values "
                   "(2, '节日', 1), (7, '春节', 2)"));
    QVERIFY(q.exec("insert into CommonMSG (CatID, Content) values "
                   "(1, '您好'), (2, '节日快乐'), (7, '新春快乐')"));
}

void PhraseWindowTest::cleanup()
{
    m_dialogs.reset();
    m_db.reset();
}

void PhraseWindowTest::rootListsAllCategoryItsOwn()
{
    TfCommonMsg window(*m_dialogs);
    QAbstractItemModelTester tree(window.categoryModel(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester grid(window.phraseModel(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.show();
    // Opened on its own, the window has no insert button.
    QVERIFY(window.insertButton()->isHidden());
    // The tree: 春节 under 节日 under the root.
    const QModelIndex spring = window.categoryModel()->indexOfCatId(7);
    QCOMPARE(spring.parent().data(PhraseCategoryModel::CatIdRole).toInt(), 2);
    QCOMPARE(spring.parent().parent().data(PhraseCategoryModel::CatIdRole).toInt(), 1);

    // After ResetAppState the window starts on the root, which lists the phrases of every
    // category.
    QCOMPARE(window.currentCatId(), 1);
    QCOMPARE(Phrases(window), QStringList({"您好", "节日快乐", "新春快乐"}));
    Select(window, 2);
    QCOMPARE(Phrases(window), QStringList({"节日快乐"}));
    // The clicked category is remembered in the app state.
    QCOMPARE(TheAppState().phraseGroupId, 2);
}

void PhraseWindowTest::reopeningReturnsToTheLastClickedCategory()
{
    {
        TfCommonMsg window(*m_dialogs);
        window.show();
        Select(window, 7);
    }
    TfCommonMsg again(*m_dialogs);
    again.show();
    QCOMPARE(again.currentCatId(), 7);
    QCOMPARE(Phrases(again), QStringList({"新春快乐"}));
}

void PhraseWindowTest::categoryCommands()
{
    TfCommonMsg window(*m_dialogs);
    window.show();
    Select(window, 7);
    // A cancelled name creates nothing.
    m_dialogs->inputAnswers << QString();
    window.newCategoryAction()->trigger();
    QCOMPARE(window.categoryModel()->indexOfCatId(8), QModelIndex());

    m_dialogs->inputAnswers << QStringLiteral("元宵");
    // The new category gets CatID 8 and hangs under the selected category 7.
    window.newCategoryAction()->trigger();
    const QModelIndex added = window.categoryModel()->indexOfCatId(8);
    QVERIFY(added.isValid());
    QCOMPARE(added.data().toString(), QStringLiteral("元宵"));
    QCOMPARE(added.parent().data(PhraseCategoryModel::CatIdRole).toInt(), 7);

    Select(window, 8);
    m_dialogs->inputAnswers << QStringLiteral("元宵节");
    window.renameCategoryAction()->trigger();
    QCOMPARE(window.categoryModel()->indexOfCatId(8).data().toString(),
             QStringLiteral("元宵节"));

    // The root is never deleted; another category after confirmation, its phrases kept.
    Select(window, 1);
    window.deleteCategoryAction()->trigger();
    // Deleting the root only warns.
    QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("请选择分类"));
    Select(window, 2);
    // Answer 0 declines the confirmation and the category stays; the next trigger has no answer
    // queued and the delete goes through.
    m_dialogs->warnAnswers << 0;
    window.deleteCategoryAction()->trigger();
    QVERIFY(window.categoryModel()->indexOfCatId(2).isValid());
    window.deleteCategoryAction()->trigger();
    QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("真的要删除这个分类吗?"));
    QVERIFY(!window.categoryModel()->indexOfCatId(2).isValid());
    // Its subcategory is still reachable, and its phrase is still under the root.
    QVERIFY(window.categoryModel()->indexOfCatId(7).isValid());
    // The root lists every phrase, so the deleted category's phrase still shows there.
    Select(window, 1);
    QVERIFY(Phrases(window).contains(QStringLiteral("节日快乐")));
}

void PhraseWindowTest::addEditDeletePhrases()
{
    TfCommonMsg window(*m_dialogs);
    window.show();
    Select(window, 2);
    // An empty editor does nothing and says nothing.
    QTest::mouseClick(window.button(QStringLiteral("添加")), Qt::LeftButton);
    QTest::mouseClick(window.button(QStringLiteral("修改")), Qt::LeftButton);
    QVERIFY(m_dialogs->warns.isEmpty());

    window.editor()->setPlainText(QStringLiteral("中秋快乐"));
    QTest::mouseClick(window.button(QStringLiteral("添加")), Qt::LeftButton);
    // The new phrase is added at the end and the editor is cleared.
    QCOMPARE(Phrases(window), QStringList({"节日快乐", "中秋快乐"}));
    QVERIFY(window.editor()->toPlainText().isEmpty());

    // Edit with Cancel still clears the editor and keeps the text.
    window.grid()->selectRow(1);
    window.editor()->setPlainText(QStringLiteral("国庆快乐"));
    // Answer 0 cancels the change.
    m_dialogs->warnAnswers << 0;
    QTest::mouseClick(window.button(QStringLiteral("修改")), Qt::LeftButton);
    QVERIFY(window.editor()->toPlainText().isEmpty());
    QCOMPARE(Phrases(window), QStringList({"节日快乐", "中秋快乐"}));
    window.editor()->setPlainText(QStringLiteral("国庆快乐"));
    // With no answer queued the change is confirmed.
    QTest::mouseClick(window.button(QStringLiteral("修改")), Qt::LeftButton);
    QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("真的要修改吗?"));
    QCOMPARE(Phrases(window), QStringList({"节日快乐", "国庆快乐"}));

    // Double click copies a phrase into the editor.
    const QPoint first = window.grid()->visualRect(window.phraseModel()->index(0, 0)).center();
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(window.grid()->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("节日快乐"));

    window.grid()->selectRow(0);
    QTest::mouseClick(window.button(QStringLiteral("删除")), Qt::LeftButton);
    QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("真的要删除吗?"));
    QCOMPARE(Phrases(window), QStringList({"国庆快乐"}));
}

void PhraseWindowTest::placeholderListAndPreview()
{
    TfCommonMsg window(*m_dialogs);
    window.show();
    QCOMPARE(window.fieldList()->currentText(), QStringLiteral("请选择"));
    window.editor()->setPlainText(QStringLiteral("尊敬的"));
    // Index 2 appends <%=S%>, 1 appends <%=N%>, the repeated 1 appends nothing, and 2 appends
    // <%=S%> again.
    for (int item : {2, 1, 1, 2})
        window.fieldList()->setCurrentIndex(item);
    // The entry already selected appends nothing.
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("尊敬的<%=S%><%=N%><%=S%>"));

    window.editor()->setPlainText(QStringLiteral("<%=N%><%=S%>，您的积分<%=I%>"));
    // The preview fills the three placeholders with sample values, while the editor keeps the raw
    // text.
    QTest::mouseClick(window.button(QStringLiteral("预览")), Qt::LeftButton);
    QCOMPARE(window.previewBox()->toPlainText(), QStringLiteral("钟予衡先生，您的积分100"));
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("<%=N%><%=S%>，您的积分<%=I%>"));
}

void PhraseWindowTest::insertIntoMessage()
{
    // PickPhrase opens on category 2, so the grid lists only its phrase.
    TheAppState().phraseGroupId = 2;
    uitest::OnceShown<TfCommonMsg>(nullptr, [](TfCommonMsg* window) {
        QVERIFY(window->insertButton()->isVisible());
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("原来的短信"));
        QCOMPARE(Phrases(*window), QStringList({"节日快乐"}));
        window->grid()->selectRow(0);
        QTest::mouseClick(window->insertButton(), Qt::LeftButton);
    });
    // PickPhrase returns the phrase inserted from the grid.
    QCOMPARE(TfCommonMsg::PickPhrase(*m_dialogs, QStringLiteral("原来的短信"), nullptr),
             QStringLiteral("节日快乐"));

    // Closed without a phrase: nothing to insert.
    uitest::OnceShown<TfCommonMsg>(nullptr, [](TfCommonMsg* window) { window->reject(); });
    // A rejected window yields a null string.
    QVERIFY(TfCommonMsg::PickPhrase(*m_dialogs, QString(), nullptr).isNull());
}

void PhraseWindowTest::saveMessageAsPhrase()
{
    // SaveAsPhrase opens on category 7 with the message in the editor, and "添加" files it there
    // after the existing phrase.
    TheAppState().phraseGroupId = 7;
    uitest::OnceShown<TfCommonMsg>(nullptr, [](TfCommonMsg* window) {
        QVERIFY(!window->insertButton()->isVisible());
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("欢迎光临"));
        QTest::mouseClick(window->button(QStringLiteral("添加")), Qt::LeftButton);
        QCOMPARE(Phrases(*window), QStringList({"新春快乐", "欢迎光临"}));
        window->reject();
    });
    TfCommonMsg::SaveAsPhrase(*m_dialogs, QStringLiteral("欢迎光临"), nullptr);
}

VELMORA_TEST(PhraseWindowTest)
#include "tst_PhraseWindow.moc"
