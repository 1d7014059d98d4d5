/*
 * Table-driven checks of the phone-number rules. IsMobileNumber accepts exactly eleven ASCII
 * digits and rejects a leading 0, letters, full-width digits and blanks. PhsNumber strips hyphens
 * and returns the digits, or an empty string when the result is too short, has a blank or letter,
 * or does not begin with 0. ExtractMobile returns the first whole digit run that is a mobile, and
 * ExtractPhs cuts a run of a given length out of free text. Its output is then passed through
 * PhsNumber.
 */
#include "TestRegistry.h"

#include "core/send/NumberRules.h"

#include <QTest>

class TestNumberRules : public QObject {
    Q_OBJECT
private slots:
    void mobileRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mobile");
        QTest::newRow("mobile") << "13800138000" << true;
        QTest::newRow("ten digits") << "1380013800" << false;
        QTest::newRow("twelve digits") << "138001380001" << false;
        QTest::newRow("first digit 0") << "03800138000" << false;
        QTest::newRow("letter inside") << "1380013800a" << false;
        QTest::newRow("full-width digit") << QString::fromUtf8("1380013800０") << false;
        QTest::newRow("blank around") << " 13800138000" << false;
    }
    void mobileRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, mobile);
        QCOMPARE(IsMobileNumber(text), mobile);
    }

    void phsRule_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("number");
        QTest::newRow("hyphen removed") << "0755-12345678" << "075512345678";
        QTest::newRow("11 digits") << "07551234567" << "07551234567";
        // Nine digits fail while ten, eleven and twelve pass, so the length check applies after
        // stripping: "0755-12345" leaves nine.
        QTest::newRow("9 characters is too short") << "075512345" << "";
        QTest::newRow("10 characters with a hyphen leaves 9") << "0755-12345" << "";
        QTest::newRow("10 digits") << "0755123456" << "0755123456";
        QTest::newRow("must begin with 0") << "7551234567" << "";
        QTest::newRow("blank inside") << "0755 1234567" << "";
        QTest::newRow("letter") << "0755123456a" << "";
    }
    void phsRule()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, number);
        QCOMPARE(PhsNumber(candidate), number);
    }

    void extractMobile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("one number in Chinese text")
            << QString::fromUtf8("请联系王先生13800138000谢谢") << "13800138000";
        // A twelve-digit run is rejected whole, not searched for an eleven-digit mobile inside it,
        // whether or not text follows it.
        QTest::newRow("12-digit run") << QString::fromUtf8("电话138001380001号") << "";
        QTest::newRow("12-digit run at the end") << "tel 138001380001" << "";
        QTest::newRow("hyphen splits the digits") << "138-00138000" << "";
        QTest::newRow("first of two") << "13800138000,13912345678" << "13800138000";
        // A run that fails the mobile rule is skipped and the search continues to the next run.
        QTest::newRow("skips a wrong run") << "23800138000 13912345678" << "13912345678";
        QTest::newRow("number alone") << "13800138000" << "13800138000";
        QTest::newRow("too short text") << "1380013800" << "";
        QTest::newRow("run beginning with 0") << "03800138000 x" << "";
    }
    void extractMobile()
    {
        QFETCH(QString, text);
        QFETCH(QString, number);
        QCOMPARE(ExtractMobile(text), number);
    }

    void extractPhs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("extracted");
        QTest::addColumn<QString>("number"); // after the PHS rule
        QTest::newRow("area code, hyphen, 7 digits")
            << QString::fromUtf8("电话0755-1234567") << 12 << "0755-1234567" << "07551234567";
        // Extraction keeps a blank in place of the hyphen, and then PhsNumber rejects it, so
        // extracting alone is not enough.
        QTest::newRow("blank instead of hyphen, letter after")
            << QString::fromUtf8("电话0755 1234567a") << 12 << "0755 1234567" << "";
        QTest::newRow("run not starting with 0 is dropped")
            << QString::fromUtf8("号7551234567890元") << 12 << "" << "";
        // A run longer than the requested length yields nothing rather than being cut to twelve.
        QTest::newRow("longer run is not cut")
            << QString::fromUtf8("号0755-12345678元") << 12 << "" << "";
        QTest::newRow("text shorter than length") << "0755-12" << 12 << "" << "";
        // At length 8 a run starting with 1 is extracted, unlike the 12-length row, but PhsNumber
        // still rejects it for not beginning with 0.
        QTest::newRow("short length accepts any start")
            << QString::fromUtf8("号12345678元") << 8 << "12345678" << "";
    }
    void extractPhs()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, extracted);
        QFETCH(QString, number);
        const QString got = ExtractPhs(text, length);
        QCOMPARE(got, extracted);
        QCOMPARE(PhsNumber(got), number);
    }
};

VELMORA_TEST(TestNumberRules)
#include "tst_NumberRules.moc"
