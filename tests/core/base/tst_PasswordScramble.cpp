/*
 * Tests the password scrambling helpers. DesEcb is checked against fixed DES key, plaintext and
 * ciphertext triples in both directions. ScramblePassword and UnscramblePassword are then
 * round-tripped with the key "kestal", which gives upper-case hex of DES-ECB under that key padded
 * with zero bytes to eight. Further checks pin the hex length per eight-byte block, the dropping
 * of a stray trailing digit or short tail, UnscrambleSavedPassword returning an empty string on
 * bad input, and the ScrambleError message text.
 */
#include "TestRegistry.h"

#include "core/base/PasswordScramble.h"

#include <QTest>

class TestPasswordScramble : public QObject {
    Q_OBJECT
private slots:
    // Published DES known-answer vectors.
    void desVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("Now is t") << QByteArray::fromHex("0123456789ABCDEF")
                                  << QByteArray::fromHex("4E6F772069732074")
                                  << QByteArray::fromHex("3FA40E8A984D4815");
        QTest::newRow("textbook") << QByteArray::fromHex("133457799BBCDFF1")
                                  << QByteArray::fromHex("0123456789ABCDEF")
                                  << QByteArray::fromHex("85E813540F0AB405");
        QTest::newRow("zero cipher") << QByteArray::fromHex("0E329232EA6D0D73")
                                     << QByteArray::fromHex("8787878787878787")
                                     << QByteArray::fromHex("0000000000000000");
        QTest::newRow("variable plaintext") << QByteArray::fromHex("0101010101010101")
                                            << QByteArray::fromHex("8000000000000000")
                                            << QByteArray::fromHex("95F8A5E5DD31D900");
    }
    void desVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // Each vector is checked both ways: encrypting plain must give cipher, and decrypting
        // cipher must give plain back.
        QCOMPARE(DesEcb(key, plain, true), cipher);
        QCOMPARE(DesEcb(key, cipher, false), plain);
        // Blocks are independent: two equal blocks give two equal cipher blocks.
        QCOMPARE(DesEcb(key, plain + plain, true), cipher + cipher);
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("hexDigits");
        // hexDigits counts whole 8-byte blocks, and a short last block is padded to a full one. Up
        // to 8 bytes give one block (16 digits) and 9 to 16 bytes give two (32). For example,
        // 'abcdefghi' is 9 bytes, so it takes 32 digits.
        QTest::newRow("8 bytes") << "abcdefgh" << 16;
        QTest::newRow("9 bytes") << "abcdefghi" << 32;
        QTest::newRow("1 byte") << "x" << 16;
        // The length is counted in GBK bytes, two per Chinese character here, so four characters
        // fill exactly one block.
        QTest::newRow("Chinese, 8 GBK bytes") << QString::fromUtf8("密码口令") << 16;
        QTest::newRow("symbols, 11 bytes") << "p&ss w#rd%+" << 32;
    }
    void roundTrips()
    {
        QFETCH(QString, password);
        QFETCH(int, hexDigits);
        const QString hex = ScramblePassword(password, "kestal");
        QCOMPARE(hex.size(), hexDigits);
        // The scrambled text must already be upper case, though decoding also accepts the
        // lower-case form.
        QCOMPARE(hex, hex.toUpper());
        QCOMPARE(UnscramblePassword(hex, "kestal"), password);
        QCOMPARE(UnscramblePassword(hex.toLower(), "kestal"), password);
        // A different key only has to give a different result; it is not required to throw.
        QVERIFY(UnscramblePassword(hex, "other") != password);
    }

    void keyIsZeroPaddedGbkBytes()
    {
        // "kestal" padded with two zero bytes is the DES key of the saved password.
        const QByteArray key("kestal\0\0", 8);
        const QByteArray plain("abcdefgh");
        // The expected text is built straight from DesEcb, so for an exact 8-byte password the
        // output is that single cipher block as hex with nothing added.
        QCOMPARE(ScramblePassword("abcdefgh", "kestal"),
                 QString::fromLatin1(DesEcb(key, plain, true).toHex().toUpper()));
    }

    void oddDigitAndShortTailIgnored()
    {
        const QString hex = ScramblePassword("abcdefgh", "kestal");
        // A stray 17th hex digit, or a trailing two-byte group that is not a full block, is
        // dropped instead of decoded.
        QCOMPARE(UnscramblePassword(hex + "A", "kestal"), QStringLiteral("abcdefgh"));
        QCOMPARE(UnscramblePassword(hex + "0102", "kestal"), QStringLiteral("abcdefgh"));
    }

    void damagedSavedPasswordIsIgnored()
    {
        // UnscramblePassword throws ScrambleError on non-hex text, but the saved-password variant
        // gives an empty string instead.
        QCOMPARE(UnscrambleSavedPassword("not hex!", "kestal"), QString());
        const QString hex = ScramblePassword("secret99", "kestal");
        QCOMPARE(UnscrambleSavedPassword(hex, "kestal"), QStringLiteral("secret99"));
    }

    void errors()
    {
        // 'G' is not a hex digit, so decoding must throw, and a password containing a NUL
        // character must be refused when scrambling.
        QVERIFY_THROWS_EXCEPTION(ScrambleError, UnscramblePassword("12G4", "kestal"));
        QVERIFY_THROWS_EXCEPTION(ScrambleError,
                                 ScramblePassword(QString("ab") + QChar(0), "kestal"));
        try {
            // The exact what() text is compared, so changing the message in ScrambleError breaks
            // this check.
            UnscramblePassword("zz", "kestal");
            QFAIL("no error");
        } catch (const ScrambleError& e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Error: not a Hex String"));
        }
    }
};

// Because the Q_OBJECT class is defined in this .cpp file, the generated .moc file must be
// included after it.
VELMORA_TEST(TestPasswordScramble)
#include "tst_PasswordScramble.moc"
