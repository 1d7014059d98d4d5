#include "TestFiles.h"
#include "TestRegistry.h"

#include "core/base/GbkText.h"
#include "core/files/CsvFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testsupport::WriteFile;

using Rows = QVector<QStringList>;

Rows Parse(const QString& text)
{
    TCSVFile csv;
    csv.LoadFromText(text);
    Rows rows;
    for (int r = 0; r < csv.RowCount(); ++r)
        rows << csv.Row(r);
    return rows;
}

} // namespace

class TestCsvFile : public QObject {
    Q_OBJECT
private slots:
    // Texts as the reader gets them from a file: CR LF line ends, one after the last line.
    void parsesFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("quoted comma and doubled quotes")
            << "a,\"b,c\",\"d\"\"e\"\r\n" << Rows{{"a", "b,c", "d\"e"}};
        QTest::newRow("quoted field over two lines")
            << "x,\"one\r\ntwo\",y\r\nz\r\n" << Rows{{"x", "one\r\ntwo", "y"}, {"z"}};
        QTest::newRow("line ending in a comma") << "a,b,\r\n" << Rows{{"a", "b", ""}};
        QTest::newRow("blank line") << "a,b\r\n\r\nc\r\n" << Rows{{"a", "b"}, {""}, {"c"}};
        QTest::newRow("leading quote loses the last character, quote or not")
            << "\"ab\"c,d\r\n" << Rows{{"ab\"", "d"}};
        QTest::newRow("doubled quotes in an unquoted field")
            << "a\"\"b,c\r\n" << Rows{{"a\"b", "c"}};
        // The count of quotes is never reset: a stray quote in one line puts the next line's
        // separators inside quotes until another quote evens the count.
        QTest::newRow("quote count runs across lines")
            << "a\"b,c\r\nd,e\"\r\nf,g\r\n" << Rows{{"a\"b,c\r\nd,e\""}, {"f", "g"}};
        QTest::newRow("unbalanced quote takes the rest of the text")
            << "a,\"b\r\nc,d\r\n" << Rows{{"a", "b\r\nc,d\r"}};
        QTest::newRow("empty text") << "" << Rows{};
        QTest::newRow("text without a line end")
            << "a,b" << Rows{{"a", "b"}};
        QTest::newRow("text ending in a comma") << "a," << Rows{{"a", ""}};
    }
    void parsesFields()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(Parse(text), rows);
    }

    void countsAndCells()
    {
        TCSVFile csv;
        csv.LoadFromText(QStringLiteral("h1,h2,h3\r\n1,2\r\n"));
        QCOMPARE(csv.ColCount(), 3);
        QCOMPARE(csv.RowCount(), 2);
        QVERIFY(csv.HasCell(1, 1));
        QVERIFY(!csv.HasCell(2, 1)); // beyond the short row's end
        QCOMPARE(csv.Cells(2, 0), QStringLiteral("h3"));
        csv.LoadFromText(QString());
        QCOMPARE(csv.ColCount(), 0);
        QCOMPARE(csv.RowCount(), 0);
    }

    void joinsLinesWithCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");
        QTest::newRow("LF") << "a\nb" << "a\r\nb\r\n";
        QTest::newRow("CR") << "a\rb\r" << "a\r\nb\r\n";
        QTest::newRow("mixed with a blank line") << "a\r\n\nb\n" << "a\r\n\r\nb\r\n";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no line break") << "a,\"b\"" << "a,\"b\"\r\n";
        QTest::newRow("CR CR LF") << "a\r\r\nb" << "a\r\n\r\nb\r\n";
        QTest::newRow("a line break only") << "\n" << "\r\n";
        QTest::newRow("LF CR") << "ab\n\rcd\r\n" << "ab\r\n\r\ncd\r\n";
    }
    void joinsLinesWithCrLf()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        QCOMPARE(TCSVFile::JoinLines(text), joined);
    }

    // GBK and UTF-8 files give the same rows; a file with LF line ends reads like one with CR LF.
    void readsGbkAndUtf8Files()
    {
        const QString text = QStringLiteral("姓名,手机\n\"张,三\",13800138000\n");
        QTemporaryDir dir;
        const QString gbk = dir.filePath("gbk.csv");
        const QString utf8 = dir.filePath("utf8.csv");
        QVERIFY(WriteFile(gbk, GbkBytes(text)));
        QVERIFY(WriteFile(utf8, "\xEF\xBB\xBF" + text.toUtf8()));
        const Rows expected{{QStringLiteral("姓名"), QStringLiteral("手机")},
                            {QStringLiteral("张,三"), QStringLiteral("13800138000")}};
        for (const QString& path : {gbk, utf8}) {
            TCSVFile csv;
            QVERIFY(csv.LoadFromFile(path));
            Rows rows;
            for (int r = 0; r < csv.RowCount(); ++r)
                rows << csv.Row(r);
            QCOMPARE(rows, expected);
        }
        TCSVFile missing;
        QString error;
        QVERIFY(!missing.LoadFromFile(dir.filePath("none.csv"), &error));
        QVERIFY(error.contains("none.csv"));
    }

    // The contact book's sample export: Chinese text, a comma in a quoted field, a field over
    // two lines, doubled quotes and a single quote.
    void readsTheSampleExport()
    {
        TCSVFile csv;
        QVERIFY(csv.LoadFromFile(QStringLiteral(VELMORA_TEST_DATA "/contacts-gbk.csv")));
        QCOMPARE(csv.RowCount(), 4);
        QCOMPARE(csv.ColCount(), 25);
        QCOMPARE(csv.Cells(2, 0), QStringLiteral("姓名"));
        QCOMPARE(csv.Cells(2, 1), QStringLiteral("柏嘉禾"));
        QCOMPARE(csv.Cells(10, 1), QStringLiteral("a@example.com,b@example.com"));
        QCOMPARE(csv.Cells(14, 2), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(csv.Cells(17, 2), QStringLiteral("他说\"你好\""));
        QCOMPARE(csv.Cells(2, 3), QStringLiteral("单引号'名"));
        for (int r = 0; r < csv.RowCount(); ++r)
            QCOMPARE(csv.Row(r).size(), 25);
    }

    // A very long field and an unbalanced quote in a large file are read in one pass.
    void readsLongFieldsAndUnbalancedQuotes()
    {
        const QString longField(200000, QChar(u'长'));
        QString text = QStringLiteral("a,b\r\n\"") + longField + QStringLiteral("\",x\r\n");
        text += QStringLiteral("\"open,") + QString(1000, QLatin1Char('y'))
            + QStringLiteral("\r\nlast,line\r\n");
        const Rows rows = Parse(text);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].at(0).size(), 200000);
        QCOMPARE(rows[1].at(1), QStringLiteral("x"));
        QCOMPARE(rows[2].size(), 1);
        QVERIFY(rows[2].at(0).endsWith(QStringLiteral("last,line\r")));
    }
};

VELMORA_TEST(TestCsvFile)
#include "tst_CsvFile.moc"
