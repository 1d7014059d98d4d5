/*
 * Exercises the main contact window TfMainContact, with its group tree, contact grid and menus,
 * together with the TfContactInfo editor and the TFormManage search dialog, all on a ContactBook
 * database. Before any window exists, init resets the app state, builds a fresh book and points
 * appDir at its folder. cleanup destroys the window before the dialogs and the book. Window()
 * builds and shows a new window on each call, so the window reads the book and contactGroupId as
 * they are at that moment. Dialog answers are queued on ScriptedDialogs before the click that uses
 * them, and uitest::OnceShown is set up before the click that opens a dialog so its callback can
 * drive that dialog.
 */
#include "UiTestSupport.h"
#include "ContactBook.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/base/GbkText.h"
#include "core/contacts/ContactGridModel.h"
#include "ui/contacts/ContactGrid.h"
#include "ui/contacts/TFormManage.h"
#include "ui/contacts/TfContactInfo.h"
#include "ui/contacts/TfMainContact.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using testsupport::ContactBook;

namespace {

// The names are sorted so that comparisons do not depend on the grid's row order.
QStringList GridNames(const TfMainContact& w)
{
    QStringList names;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        names << w.model()->CellText(r, ContactColumn::Name);
    names.sort();
    return names;
}

} // namespace

class TestMainContact : public QObject {
    Q_OBJECT

    std::unique_ptr<ContactBook> m_book;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfMainContact> m_window;

    // The new window is constructed before the assignment releases any earlier one.
    TfMainContact& Window()
    {
        m_window = std::make_unique<TfMainContact>(*m_dialogs);
        m_window->resize(1000, 600);
        m_window->show();
        return *m_window;
    }

    // Root 1 > 华东 5 > 浙江 9 > 杭州 12; 华北 20 below the root.
    void Tree()
    {
        QVERIFY(m_book->group(5, "华东", 1));
        QVERIFY(m_book->group(9, "浙江", 5));
        QVERIFY(m_book->group(12, "杭州", 9));
        QVERIFY(m_book->group(20, "华北", 1));
        // Each contact sits in a different group, so the names shown tell which groups a view
        // includes.
        m_book->contact(5, "华东甲", "13800000001");
        m_book->contact(12, "杭州乙", "13800000002");
        m_book->contact(20, "华北丙", "13800000003");
    }

private slots:
    void init()
    {
        // Runs first so that contactGroupId and appDir from an earlier test cannot leak in.
        ResetAppState();
        m_book = std::make_unique<ContactBook>();
        QVERIFY2(m_book->ok(), qPrintable(m_book->error()));
        TheAppState().appDir = m_book->folder() + QLatin1Char('/');
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup()
    {
        // The window goes first, as it was built on the dialogs it holds by reference.
        m_window.reset();
        m_dialogs.reset();
        m_book.reset();
    }

    // With group 5 current, the grid shows 5 and its descendants: 华东甲, and 杭州乙 through 9 > 12, but
    // not 华北丙, so the footer says 2; selecting the root 1 shows all 3.
    void showingOpensTheCurrentGroupWithItsSubGroups()
    {
        Tree();
        TheAppState().contactGroupId = 5;
        TfMainContact& w = Window();
        QCOMPARE(w.currentGroup(), qint64(5));
        QCOMPARE(GridNames(w), (QStringList{"华东甲", "杭州乙"}));
        QCOMPARE(w.footer()->text(), QString("2"));
        QCOMPARE(w.groupTree()->topLevelItemCount(), 1); // everything hangs below the root
        w.SelectGroup(1);
        QCOMPARE(w.model()->rowCount(), 3);
        // A click on a group makes it the current contact group.
        QTreeWidgetItem* item = w.groupTree()->currentItem();
        // Emitted by hand, as a click would be, on the item that SelectGroup made current.
        emit w.groupTree()->itemClicked(item, 0);
        QCOMPARE(TheAppState().contactGroupId, 1);
    }

    void groupButtons()
    {
        Tree();
        TheAppState().contactGroupId = 5;
        TfMainContact& w = Window();
        // Each answer names a new parent for group 5: 杭州 is its own descendant and 华东 is itself;
        // the unknown name passes without a message, so only two warnings appear.
        m_dialogs->inputAnswers << "杭州";
        w.btnChangeParentClick();
        m_dialogs->inputAnswers << "华东";
        w.btnChangeParentClick();
        m_dialogs->inputAnswers << "没有这组";
        w.btnChangeParentClick();
        QCOMPARE(m_dialogs->warnTexts(), (QStringList{"不能选自己的下级为上级", "不能选自己为上级"}));

        // The apostrophes check that the name reaches SQL escaped; the new group gets id 21, one
        // above the highest id 20, has the current group 5 as parent and becomes current.
        m_dialogs->inputAnswers << "O'Brien's";
        w.btnAddGroupClick();
        QSqlQuery q(m_book->db());
        QVERIFY(q.exec("select CatID, PCatID from ContactCat where CatName='O''Brien''s'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 21);
        QCOMPARE(q.value(1).toInt(), 5);
        QCOMPARE(w.currentGroup(), qint64(21));

        w.SelectGroup(1);
        // With the root selected, deleting only warns.
        w.btnDeleteGroupClick();
        QCOMPARE(m_dialogs->warnTexts().last(), QString("请选择分类"));
        w.SelectGroup(9);
        // The 1 answers the confirmation; deleting 浙江 (9) leaves 杭州 (12) beside the root, giving
        // two top-level items.
        m_dialogs->warnAnswers << 1;
        w.btnDeleteGroupClick();
        // 杭州 lost its parent: it stands at the top level now.
        QCOMPARE(w.groupTree()->topLevelItemCount(), 2);
    }

    void emptyGroupTable()
    {
        // With no groups at all, the contact in group 7 is still listed, and adding a group warns
        // that a parent is needed.
        QSqlQuery(m_book->db()).exec("delete from ContactCat");
        m_book->contact(7, "无组人");
        TfMainContact& w = Window();
        QCOMPARE(w.model()->rowCount(), 1);
        w.btnAddGroupClick();
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"请选择上一级分类"});
    }

    void deleteAndMoveTheMarkedContacts()
    {
        Tree();
        TfMainContact& w = Window();
        QCOMPARE(w.model()->rowCount(), 3);
        // Nothing marked: asks, then only reloads.
        m_dialogs->warnAnswers << 1;
        w.btnDeleteClick();
        QCOMPARE(m_book->count(), 3);

        // With all three marked, an unknown target group is refused before anything is reloaded,
        // so the marks survive.
        w.btnSelectAllClick();
        QCOMPARE(w.model()->MarkedIds().size(), 3);
        m_dialogs->inputAnswers << "没有";
        w.btnMoveClick();
        QCOMPARE(m_dialogs->warnTexts().last(), QString("你录入的分组不存在!请确认"));
        QCOMPARE(w.model()->MarkedIds().size(), 3); // nothing reloaded

        // The name picks the target group 20 and the 1 confirms the move.
        m_dialogs->inputAnswers << "华北";
        m_dialogs->warnAnswers << 1;
        w.btnMoveClick();
        QCOMPARE(m_book->count("where CatID=20"), 3);
        QVERIFY(w.model()->MarkedIds().isEmpty()); // marks are lost on reload

        // Marks one row through the check-state role of the Sel column, as the grid's check box
        // would.
        w.model()->setData(w.model()->index(0, int(ContactColumn::Sel)), Qt::Checked,
                           Qt::CheckStateRole);
        m_dialogs->warnAnswers << 1;
        w.btnDeleteClick();
        QCOMPARE(m_book->count(), 2);
        QCOMPARE(w.model()->rowCount(), 2);
        QVERIFY(w.button("删除联系人")->isEnabled());
    }

    // The last row has an empty message: a single space counts as a name, so no warning is
    // expected and the editor closes.
    void editorChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << "138" << 1 << "姓名不能为空";
        QTest::newRow("no mobile") << "王" << "" << 1 << "手机不能为空";
        QTest::newRow("no group") << "王" << "138" << 0 << "组别不能为空";
        QTest::newRow("a space is a name") << " " << "138" << 1 << "";
    }
    void editorChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(int, group);
        QFETCH(QString, message);
        TfContactInfo editor(*m_dialogs);
        // Index 0 of the group box counts as no group and index 1 is 华东 with id 5, as the group
        // column and the CatID check show.
        editor.SetGroups({{5, "华东", 1}}, 0);
        editor.SetRow(ContactRow());
        editor.show();
        editor.field(ContactText::Name)->setText(name);
        // The mobile number is typed key by key so the counter is updated through editing; it must
        // equal the number of characters.
        QTest::keyClicks(editor.field(ContactText::Mobile), mobile);
        QCOMPARE(editor.mobileCounter()->text(), QString::number(mobile.size()));
        editor.groupBox()->setCurrentIndex(group);
        editor.btnOKClick();
        QCOMPARE(m_dialogs->warnTexts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(editor.isVisible(), !message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(editor.row().CatID, qint64(5));
    }

    // Three save-and-new rounds under 华北 each clear the fields; a fourth round with an empty name
    // only warns, and after cancel the window reloads group 20 with 1 + 3 contacts.
    void saveAndNewThenCancel()
    {
        Tree();
        TheAppState().contactGroupId = 20;
        TfMainContact& w = Window();
        uitest::OnceShown<TfContactInfo>(&w, [this](TfContactInfo* editor) {
            QCOMPARE(editor->groupBox()->currentText(), QString("华北"));
            for (const char* name : {"一", "二", "O'三"}) {
                editor->field(ContactText::Name)->setText(QString::fromUtf8(name));
                editor->field(ContactText::Mobile)->setText("13900000000");
                editor->btnSaveNewClick();
            }
            QCOMPARE(editor->field(ContactText::Name)->text(), QString());
            QCOMPARE(editor->mobileCounter()->text(), QString("0"));
            editor->btnSaveNewClick(); // empty: only the message
            editor->cancelButton()->click();
        });
        w.btnAddContactClick();
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"姓名不能为空"});
        QCOMPARE(m_book->count("where CatID=20"), 4);
        QCOMPARE(w.model()->rowCount(), 4); // the group shown again, with the three new ones
    }

    void editingAContact()
    {
        Tree();
        TheAppState().contactGroupId = 20;
        TfMainContact& w = Window();
        // The current row decides which contact the editor opens; group 20 holds only 华北丙.
        w.grid()->setCurrentIndex(w.model()->index(0, int(ContactColumn::Name)));
        uitest::OnceShown<TfContactInfo>(&w, [](TfContactInfo* editor) {
            QCOMPARE(editor->field(ContactText::Name)->text(), QString("华北丙"));
            QCOMPARE(editor->groupBox()->currentText(), QString("华北"));
            // The apostrophe checks that the update reaches SQL escaped.
            editor->field(ContactText::Name)->setText("华北's 丙");
            editor->okButton()->click();
        });
        w.btnEditContactClick();
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"修改成功!"});
        QCOMPARE(GridNames(w), QStringList{"华北's 丙"});
    }

    void csvExportAndTheSendList()
    {
        Tree();
        TfMainContact& w = Window();
        // A fixed clock makes the export name predictable: the time's year, month, day, hour,
        // minute and second as digits, followed by .csv.
        w.setNow([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
        QTemporaryDir out;
        m_dialogs->fileAnswers << out.path();
        w.btnCsvExportClick();
        const QString file = QDir::toNativeSeparators(out.filePath("20260102030405.csv"));
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"生成 " + file + " 成功!"});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is GBK text; after decoding, four CRLF line breaks are expected.
        QCOMPARE(FromGbk(f.readAll()).count("\r\n"), 4);

        w.btnCsvExportClick(); // no folder chosen: nothing
        QCOMPARE(m_dialogs->warns.size(), 1);

        QSignalSpy spy(&w, &TfMainContact::sendListRequested);
        w.button("发送列表")->click();
        QCOMPARE(spy.count(), 1);

        // The exported file imports back through "从csv导入": the same contacts once more.
        const int before = w.model()->rowCount();
        m_dialogs->fileAnswers << file;
        w.button("从csv导入")->click();
        QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("导入成功!"));
        QCOMPARE(w.model()->rowCount(), 2 * before);
        QVERIFY(w.button("Excel文件导入")->isEnabled());
    }

    // The condition dialog keeps its last values between openings; with fuzzy matching off, the
    // same "O'N" finds no contact.
    void conditionSearchKeepsItsValues()
    {
        Tree();
        m_book->contact(20, "O'Neil", "13700000000");
        TfMainContact& w = Window();
        uitest::OnceShown<TFormManage>(&w, [](TFormManage* d) {
            QCOMPARE(d->groupBox()->count(), 5); // the empty entry and four groups
            d->edit(ConditionField::Name)->setText("O'N");
            d->accept();
        });
        w.btnSearchClick();
        QCOMPARE(GridNames(w), QStringList{"O'Neil"});
        uitest::OnceShown<TFormManage>(&w, [](TFormManage* d) {
            QCOMPARE(d->edit(ConditionField::Name)->text(), QString("O'N"));
            d->fuzzyBox(ConditionField::Name)->setChecked(false);
            d->accept();
        });
        w.btnSearchClick();
        QCOMPARE(w.model()->rowCount(), 0);
        // Cancel leaves the grid as it was.
        w.quickSearchBox()->setText("华");
        QTest::keyClick(w.quickSearchBox(), Qt::Key_Return);
        QCOMPARE(w.model()->rowCount(), 2);
        uitest::OnceShown<TFormManage>(&w, [](TFormManage* d) { d->reject(); });
        w.btnSearchClick();
        QCOMPARE(w.model()->rowCount(), 2);
        QVERIFY(m_dialogs->warns.isEmpty());
    }

    // A column width, column order and row height set in one window are saved to LayoutFile by the
    // time it hides, and the next window restores them; the ID column stays hidden.
    void gridLayoutIsKept()
    {
        Tree();
        {
            TfMainContact& w = Window();
            w.grid()->setColumnWidth(int(ContactColumn::Name), 177);
            w.grid()->horizontalHeader()->moveSection(int(ContactColumn::Mobile), 2);
            w.grid()->verticalHeader()->setDefaultSectionSize(31);
            // The block only scopes the reference; the window lives on in m_window until Window()
            // below replaces it.
            w.hide();
        }
        QVERIFY(QFile::exists(TfMainContact::LayoutFile()));
        QVERIFY(QFile(TfMainContact::LayoutFile()).open(QIODevice::ReadOnly));
        TfMainContact& w = Window();
        QCOMPARE(w.grid()->columnWidth(int(ContactColumn::Name)), 177);
        QCOMPARE(w.grid()->horizontalHeader()->visualIndex(int(ContactColumn::Mobile)), 2);
        QCOMPARE(w.grid()->verticalHeader()->defaultSectionSize(), 31);
        QVERIFY(w.grid()->isColumnHidden(int(ContactColumn::ID)));
    }

    void webSearchAndMenus()
    {
        Tree();
        TfMainContact& w = Window();
        QList<QUrl> opened;
        // The opener and page shower are replaced by recorders, so nothing leaves the test.
        w.setAddressOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QStringList pages;
        w.setPageShower([&](const QString& html) { pages << html; });
        w.grid()->setCurrentIndex(w.model()->index(0, 0));
        w.WebSearch(ContactText::Name);
        QCOMPARE(opened.size(), 1);
        // The search URL carries the first row's name, percent-encoded, in its wd query item.
        QVERIFY(opened[0].toString(QUrl::FullyEncoded).contains("wd=%E5%8D%8E"));
        w.SendMail(); // no address: nothing
        QVERIFY(pages.isEmpty());
        QStringList entries;
        for (QAction* a : w.gridMenu()->actions())
            if (!a->isSeparator())
                entries << a->text();
        // Separators are skipped, so 14 counts real entries only; the finder button's third action
        // is the duplicate-name query.
        QCOMPARE(entries.size(), 14);
        QCOMPARE(w.finderButton()->menu()->actions().at(2)->text(), QString("查询姓名重复"));
    }
};

VELMORA_TEST(TestMainContact)
#include "tst_MainContact.moc"
