// The proxy window: what it shows for the stored keys, its enabling rules and what OK writes.

#include "TestRegistry.h"

#include "ui/app/AppLook.h"

#include "core/base/ConfigIni.h"
#include "core/gateway/ProxySettings.h"
#include "ui/gateway/TfProxySetup.h"

#include <QCheckBox>
#include <QFile>
#include <QPalette>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Each test gets a new temporary folder from init, and config() opens config.ini inside it afresh
// on each call, so whatever the window writes is read back from disk.
class TfProxySetupTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so config.ini starts out absent each time.
    void init();

    void opening_data();
    void opening();
    void okWithoutChangesWritesTheSameValues();
    void boxesEnableOnlyTheirOwnGroup();
    void okWritesAllSixKeysWhateverTheBoxesSay();
    void addressIsStoredAsTyped_data();
    void addressIsStoredAsTyped();
    void addressStoredWithBlanksIsShownWithout();
    void disabledFieldsLookDisabled();
    void cancelWritesNothing();
    void testButtonIsHidden();

private:
    QString configPath() const { return m_dir->filePath(QStringLiteral("config.ini")); }
    ConfigIni config() const { return ConfigIni(configPath()); }
    // Writes the six SysInfo keys, with fixed values for the server, port, user and password; a
    // null proxy leaves the Proxy key out.
    void writeKeys(const QString& proxy, const QString& proxyUP);

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// The labels and edits that suiUseProxy switches on and off.
QList<QWidget*> AddressGroup(TfProxySetup& w)
{
    return {w.Label5, w.Label7, w.suiProxyIP, w.suiProxyPort};
}

// The labels and edits that suiProxyCheckUser switches on and off.
QList<QWidget*> LoginGroup(TfProxySetup& w)
{
    return {w.Label4, w.Label3, w.suiProxyUser, w.suiProxyUserPassword};
}

// True when every widget has the given enabled state; an empty group gives true.
bool AllEnabled(const QList<QWidget*>& group, bool enabled)
{
    for (QWidget* w : group) {
        if (w->isEnabled() != enabled)
            return false;
    }
    return true;
}

} // namespace

void TfProxySetupTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TfProxySetupTest::writeKeys(const QString& proxy, const QString& proxyUP)
{
    ConfigIni ini = config();
    // Null, not empty, means the key is left out, which the "proxy missing" row relies on.
    if (!proxy.isNull())
        QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("Proxy"), proxy));
    // The leading zeros are stored as text; opening checks that displayText shows them unchanged.
    QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyServer"),
                            QStringLiteral("192.168.001.010")));
    QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyPort"),
                            QStringLiteral("3128")));
    QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyUP"), proxyUP));
    QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyUsername"),
                            QStringLiteral("alice")));
    QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyPassword"),
                            QStringLiteral("s3cret")));
}

// The login box is checked only when both Proxy and ProxyUP are 1, and the address group is
// enabled only when Proxy is 1.
void TfProxySetupTest::opening_data()
{
    QTest::addColumn<QString>("proxy");   // null: key missing
    QTest::addColumn<QString>("proxyUP");
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<bool>("checkUser");

    QTest::newRow("proxy on, login on") << QStringLiteral("1") << QStringLiteral("1") << true
                                        << true;
    QTest::newRow("proxy on, login off") << QStringLiteral("1") << QStringLiteral("0") << true
                                         << false;
    QTest::newRow("proxy off, login on") << QStringLiteral("0") << QStringLiteral("1") << false
                                         << false;
    QTest::newRow("proxy off, login off") << QStringLiteral("0") << QStringLiteral("0") << false
                                          << false;
    // A missing Proxy key reads as off, and the login box stays clear even with ProxyUP at 1.
    QTest::newRow("proxy missing") << QString() << QStringLiteral("1") << false << false;
}

void TfProxySetupTest::opening()
{
    QFETCH(QString, proxy);
    QFETCH(QString, proxyUP);
    QFETCH(bool, useProxy);
    QFETCH(bool, checkUser);
    writeKeys(proxy, proxyUP);

    TfProxySetup w(config());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("代理"));
    QCOMPARE(w.suiUseProxy->isChecked(), useProxy);
    QCOMPARE(w.suiProxyCheckUser->isChecked(), checkUser);
    QVERIFY(AllEnabled(AddressGroup(w), useProxy));
    QVERIFY(AllEnabled(LoginGroup(w), checkUser));
    // Stored values are shown in every case, so that OK cannot wipe them unseen.
    QCOMPARE(w.suiProxyIP->displayText(), QStringLiteral("192.168.001.010"));
    QCOMPARE(w.suiProxyPort->text(), QStringLiteral("3128"));
    QCOMPARE(w.suiProxyUser->text(), QStringLiteral("alice"));
    QCOMPARE(w.suiProxyUserPassword->text(), QStringLiteral("s3cret"));
    QCOMPARE(w.suiProxyUserPassword->echoMode(), QLineEdit::Password);
}

// The whole file is compared byte for byte, so OK must rewrite the same keys and values in the
// same form and order.
void TfProxySetupTest::okWithoutChangesWritesTheSameValues()
{
    writeKeys(QStringLiteral("1"), QStringLiteral("1"));
    QFile before(configPath());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();

    TfProxySetup w(config());
    w.show();
    QTest::mouseClick(w.suiProxyOK, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());

    QFile after(configPath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), original);
}

void TfProxySetupTest::boxesEnableOnlyTheirOwnGroup()
{
    TfProxySetup w(config()); // no config.ini: both boxes clear
    w.show();
    QVERIFY(AllEnabled(AddressGroup(w), false));
    QVERIFY(AllEnabled(LoginGroup(w), false));

    // Clicks near the left edge at mid height, where the check box indicator sits.
    QTest::mouseClick(w.suiUseProxy, Qt::LeftButton, {}, QPoint(5, w.suiUseProxy->height() / 2));
    QVERIFY(w.suiUseProxy->isChecked());
    QVERIFY(AllEnabled(AddressGroup(w), true));
    QVERIFY(AllEnabled(LoginGroup(w), false));

    QTest::mouseClick(w.suiProxyCheckUser, Qt::LeftButton, {},
                      QPoint(5, w.suiProxyCheckUser->height() / 2));
    // The login group follows its own box while the proxy box is on.
    QVERIFY(AllEnabled(LoginGroup(w), true));

    // Turning the proxy off disables only the address group; the login group keeps the state its
    // own box gives it.
    QTest::mouseClick(w.suiUseProxy, Qt::LeftButton, {}, QPoint(5, w.suiUseProxy->height() / 2));
    QVERIFY(AllEnabled(AddressGroup(w), false));
    QVERIFY(AllEnabled(LoginGroup(w), true));
}

// Both boxes are clear, so OK writes Proxy=0 and ProxyUP=0 together with the edits' contents, and
// adds no BasicAuthentication key.
void TfProxySetupTest::okWritesAllSixKeysWhateverTheBoxesSay()
{
    TfProxySetup w(config());
    w.show();
    // The groups are disabled, yet what their edits hold is written.
    w.suiProxyIP->setText(QStringLiteral("010.000.000.001"));
    w.suiProxyPort->setText(QStringLiteral("80x"));
    w.suiProxyUser->setText(QStringLiteral("bob"));
    w.suiProxyUserPassword->setText(QStringLiteral("pw;1"));
    QTest::mouseClick(w.suiProxyOK, Qt::LeftButton);

    const ConfigIni ini = config();
    const QString s = QStringLiteral("SysInfo");
    // The "?" fallback makes a missing key show up as a mismatch.
    QCOMPARE(ini.ReadString(s, QStringLiteral("Proxy"), QStringLiteral("?")), QStringLiteral("0"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("ProxyServer"), QStringLiteral("?")),
             QStringLiteral("010.000.000.001"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("ProxyPort"), QStringLiteral("?")),
             QStringLiteral("80x"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("ProxyUP"), QStringLiteral("?")), QStringLiteral("0"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("ProxyUsername"), QStringLiteral("?")),
             QStringLiteral("bob"));
    QCOMPARE(ini.ReadString(s, QStringLiteral("ProxyPassword"), QStringLiteral("?")),
             QStringLiteral("pw;1"));
    QVERIFY(!ini.HasKey(s, QStringLiteral("BasicAuthentication")));
    // A port that is no number counts as 0 when it is used.
    QCOMPARE(ReadProxyKeys(ini).proxyPort, 0);
}

// typed is entered key by key into the address field; stored is what must land in config.ini and
// come back unchanged when the window opens again.
void TfProxySetupTest::addressIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("full groups with leading zeros") << QStringLiteral("010.001.002.003")
                                                    << QStringLiteral("010.001.002.003");
    QTest::newRow("short groups stay short") << QStringLiteral("192.168.1.1")
                                             << QStringLiteral("192.168.1.1");
    // What cannot be part of an address never reaches the field.
    QTest::newRow("letters, blanks and a fifth group refused")
        << QStringLiteral("12a7.0 .0.1.9") << QStringLiteral("127.0.0.19");
    // After 10.25, the 6 would make 256 and is dropped; .1.1 follows, giving 10.25.1.1.
    QTest::newRow("a group above 255 refused") << QStringLiteral("10.256.1.1")
                                               << QStringLiteral("10.25.1.1");
}

void TfProxySetupTest::addressIsStoredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    TfProxySetup w(config());
    w.show();
    // The proxy is turned on first, because the address field is disabled while it is off.
    QTest::mouseClick(w.suiUseProxy, Qt::LeftButton, {}, QPoint(5, w.suiUseProxy->height() / 2));
    w.suiProxyIP->setFocus();
    w.suiProxyIP->setCursorPosition(0);
    QTest::keyClicks(w.suiProxyIP, typed);
    QTest::mouseClick(w.suiProxyOK, Qt::LeftButton);

    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw file is read as Latin-1 and split at CRLF, so the exact ProxyServer line is checked,
    // not just what ReadString returns.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    QVERIFY2(lines.contains(QStringLiteral("ProxyServer=") + stored),
             qPrintable(lines.join(QLatin1Char('|'))));
    const ConfigIni ini = config();
    QCOMPARE(ini.ReadString(QStringLiteral("SysInfo"), QStringLiteral("Proxy"), QString()),
             QStringLiteral("1"));
    // ReadProxySettings must give the stored address back unchanged as host.
    QCOMPARE(ReadProxySettings(ini).host, stored);

    // Opened again, the window shows the address as before.
    TfProxySetup again(config());
    QCOMPARE(again.suiProxyIP->text(), stored);
}

void TfProxySetupTest::addressStoredWithBlanksIsShownWithout()
{
    // Kept by an earlier version, which padded short groups with blanks.
    writeKeys(QStringLiteral("1"), QStringLiteral("0"));
    ConfigIni ini = config();
    // Overwrites ProxyServer with the blank-padded form.
    QVERIFY(ini.WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyServer"),
                            QStringLiteral("127.0  .0  .1  ")));
    TfProxySetup w(config());
    w.show();
    // The blanks are dropped when the address is shown, and OK writes it back without them.
    QCOMPARE(w.suiProxyIP->text(), QStringLiteral("127.0.0.1"));
    QTest::mouseClick(w.suiProxyOK, Qt::LeftButton);
    QCOMPARE(config().ReadString(QStringLiteral("SysInfo"), QStringLiteral("ProxyServer"),
                                 QString()),
             QStringLiteral("127.0.0.1"));
}

void TfProxySetupTest::disabledFieldsLookDisabled()
{
    // With the program's own look, the address group switched off shows another ground than
    // the same fields switched on.
    const QPalette before = QApplication::palette();
    ApplyAppLook(*qApp);
    TfProxySetup w(config());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Samples the grabbed image 6 pixels in from the right edge at mid height, taken as the
    // field's background colour.
    auto ground = [](QWidget* field) {
        const QImage image = field->grab().toImage();
        return image.pixelColor(image.width() - 6, image.height() / 2);
    };
    QVERIFY(!w.suiProxyIP->isEnabled());
    const QColor off = ground(w.suiProxyIP);
    QTest::mouseClick(w.suiUseProxy, Qt::LeftButton, {}, QPoint(5, w.suiUseProxy->height() / 2));
    QVERIFY(w.suiProxyIP->isEnabled());
    const QColor on = ground(w.suiProxyIP);
    // The look is reset before QVERIFY2, which returns on failure and would otherwise leave it
    // applied for later tests.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(before);
    QVERIFY2(off != on, qPrintable(off.name() + QLatin1Char(' ') + on.name()));
}

void TfProxySetupTest::cancelWritesNothing()
{
    TfProxySetup w(config());
    w.show();
    w.suiProxyPort->setText(QStringLiteral("8080"));
    QTest::mouseClick(w.suiProxyCancel, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // config.ini has been absent since init, and cancelling must not create it.
    QVERIFY(!QFile::exists(configPath()));
}

// The test button exists but is not visible; the captions of both boxes and of the two buttons are
// checked as well.
void TfProxySetupTest::testButtonIsHidden()
{
    TfProxySetup w(config());
    w.show();
    QVERIFY(!w.suiProxyTest->isVisible());
    QCOMPARE(w.suiUseProxy->text(), QStringLiteral("使用SOCK5代理"));
    QCOMPARE(w.suiProxyCheckUser->text(), QStringLiteral("需要用户验证"));
    QCOMPARE(w.suiProxyOK->text(), QStringLiteral("确定"));
    QCOMPARE(w.suiProxyCancel->text(), QStringLiteral("取消"));
}

VELMORA_TEST(TfProxySetupTest)
#include "tst_TfProxySetup.moc"
