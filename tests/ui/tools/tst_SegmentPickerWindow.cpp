// The segment picker on a small vinfo table: the query on showing (city only, at most 100 rows),
// "查询" (city or county, every row), the carrier boxes, an area text with quote and pattern
// characters, and what a click on a row puts into the segment box.

#include "TestRegistry.h"

#include "AppTestFolder.h"
#include "ScriptedDialogs.h"

#include "core/db/TDMData.h"
#include "ui/tools/TfMbNumberBand.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {
// Named connection shared by init and cleanup: each test adds it afresh and cleanup removes it, so
// every test starts from a new database file.
const char* kConnection = "pickerSegments";
}

class SegmentPickerWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppTestFolder> m_folder;
    // Handle on the named connection; it is kept so cleanup can close it and let it go before the
    // connection is removed.
    QSqlDatabase m_db;

    // City of each row the picker currently holds, in the picker's order, so a comparison checks
    // both which rows came back and their order.
    QStringList Cities(const TfMbNumberBand& picker) const
    {
        QStringList out;
        for (const SegmentPickerRow& r : picker.rows())
            out << r.city;
        return out;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<AppTestFolder>();
        // The database is a file inside the fresh folder; the test only adds rows, so the vinfo
        // table and its first rows come with the folder.
        const QString file = m_folder->path() + QStringLiteral("myid.dll");
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
        m_db.setDatabaseName(file);
        QVERIFY(m_db.open());
        QSqlQuery q(m_db);
        // Beside the two rows of the folder: a Unicom range, a county match, a name with '%'.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO vinfo (HB, HE, Sec, city, Type, city_county, zip, post) VALUES "
            "(1860755, 1860799, '广东', '深圳', '中国联通', '', '0755', '518000'), "
            "(1390500, 1390599, '广东', '惠州', '中国移动', '深圳周边', '0752', '516000'), "
            "(1380500, 1380599, '测试', '100%城', '中国移动', '', '', '')")));
        // 120 one-number Dongguan mobile ranges (HB = HE = 1500000..1500119) push the table past
        // the 100-row cap: with the folder's two rows and the three above there are 125 rows, and
        // only the Unicom range among them is not mobile.
        for (int i = 0; i < 120; ++i) {
            QVERIFY(q.exec(QStringLiteral("INSERT INTO vinfo (HB, HE, Sec, city, Type) VALUES "
                                          "(%1, %1, '广东', '东莞', '中国移动')")
                               .arg(1500000 + i)));
        }
    }
    void cleanup()
    {
        m_db.close();
        // The handle must be let go before removeDatabase, otherwise Qt reports the connection as
        // still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(kConnection));
        m_folder.reset();
    }

    // onShow is what showing lists (city match only, capped); search is what a click on the query
    // button lists (city or county match, no cap).
    void queriesByAreaAndCarrier_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("unicom");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QStringList>("onShow");
        QTest::addColumn<QStringList>("search");
        // The Huizhou row joins on search only, through its county text that contains the area.
        QTest::newRow("mobile only") << "深圳" << false << true << QStringList{"深圳"}
                                     << QStringList{"深圳", "惠州"};
        QTest::newRow("unicom only") << "深圳" << true << false << QStringList{"深圳"}
                                     << QStringList{"深圳"};
        // Both boxes checked and neither checked give the same rows: the Unicom range and the
        // folder's mobile Shenzhen row.
        QTest::newRow("both: every type") << "深" << true << true << QStringList{"深圳", "深圳"}
                                          << QStringList{"深圳", "深圳", "惠州"};
        QTest::newRow("neither: every type") << "深圳" << false << false
                                             << QStringList{"深圳", "深圳"}
                                             << QStringList{"深圳", "深圳", "惠州"};
        // Typed characters are looked for as they are.
        QTest::newRow("percent sign") << "0%" << true << true << QStringList{"100%城"}
                                      << QStringList{"100%城"};
        // A quote in the area must neither break the query nor raise a warning; no city contains
        // it, so both lists are empty.
        QTest::newRow("quote") << "深'" << true << true << QStringList{} << QStringList{};
    }
    void queriesByAreaAndCarrier()
    {
        QFETCH(QString, area);
        QFETCH(bool, unicom);
        QFETCH(bool, mobile);
        QFETCH(QStringList, onShow);
        QFETCH(QStringList, search);
        ScriptedDialogs dialogs;
        TfMbNumberBand picker(dialogs, m_db);
        picker.areaBox()->setText(area);
        picker.unicomBox()->setChecked(unicom);
        picker.mobileBox()->setChecked(mobile);
        picker.show();
        QStringList shown = Cities(picker);
        QCOMPARE(shown, onShow);
        // The click replaces the rows shown with the wider query's rows.
        QTest::mouseClick(picker.queryButton(), Qt::LeftButton);
        QCOMPARE(Cities(picker), search);
        // The button has to be usable again once the query is done.
        QVERIFY(picker.queryButton()->isEnabled());
        // The grid's model must hold exactly the rows that rows() reports.
        QCOMPARE(picker.grid()->model()->rowCount(), int(search.size()));
        QVERIFY(dialogs.warns.isEmpty());
    }

    void showingListsAtMost100Rows()
    {
        ScriptedDialogs dialogs;
        TfMbNumberBand picker(dialogs, m_db);
        // An empty area matches every city, so only the cap limits what showing lists.
        picker.areaBox()->clear();
        picker.show();
        QCOMPARE(picker.rows().size(), 100);
        // With the carrier boxes as they start, the query gives 124 of the 125 rows, all but the
        // Unicom range.
        picker.suiButton1Click();
        QCOMPARE(picker.rows().size(), 124); // every mobile row
        // Header captions, left to right, one for each vinfo column from HB to post.
        QStringList titles;
        for (int c = 0; c < picker.grid()->model()->columnCount(); ++c)
            titles << picker.grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"开始号码", "结束号码", "地区", "城市", "类型", "县市",
                                      "区号", "邮编"}));
    }

    void clickPicksTheSegment()
    {
        ScriptedDialogs dialogs;
        TfMbNumberBand picker(dialogs, m_db);
        picker.areaBox()->setText(QStringLiteral("深圳"));
        picker.unicomBox()->setChecked(true);
        picker.mobileBox()->setChecked(false);
        picker.show();
        QCOMPARE(picker.rows().size(), 1);
        // Clicking the city cell of the only row picks that row.
        const QModelIndex cell = picker.grid()->model()->index(0, 3);
        const QRect rect = picker.grid()->visualRect(cell);
        QTest::mouseClick(picker.grid()->viewport(), Qt::LeftButton, {}, rect.center());
        // The segment box takes the row's start number (HB), and the description joins city and
        // type.
        QCOMPARE(picker.segmentText(), QStringLiteral("1860755"));
        QCOMPARE(picker.description(), QStringLiteral("深圳中国联通"));
        // The boxes keep their values; the rows are queried again on the next showing.
        picker.hide();
        picker.unicomBox()->setChecked(false);
        picker.mobileBox()->setChecked(true);
        // Showing again re-runs the query with the new boxes, now mobile only, which finds the
        // folder's Shenzhen row in place of the Unicom one, while the picked segment stays.
        picker.show();
        QCOMPARE(picker.segmentText(), QStringLiteral("1860755"));
        QCOMPARE(Cities(picker), QStringList{"深圳"});
        QCOMPARE(picker.rows().first().Type, QStringLiteral("中国移动"));
    }
};

VELMORA_TEST(SegmentPickerWindowTest)
#include "tst_SegmentPickerWindow.moc"
