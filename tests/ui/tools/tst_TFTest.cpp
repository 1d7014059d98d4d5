// The account application window: its texts and boxes, and "马上申请" against the loopback
// vendor host — a refused input keeps both boxes and sends nothing, an answer is reported, and
// the window stays open for another try.

#include "TestRegistry.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"

#include "core/base/ConfigIni.h"
#include "ui/tools/TFTest.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

class TFTestWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void layout();
    void refusedInputKeepsTheBoxes();
    void applicationIsSentAndReported();

private:
    std::unique_ptr<TFTest> openWindow();

    // One simulator serves the whole test case; it is started once and reset before each test, so
    // recorded requests do not carry over.
    GatewaySim m_sim;
    // Holds the config.ini handed to each window.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
};

void TFTestWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void TFTestWindowTest::init()
{
    QVERIFY(m_sim.reset());
    // A fresh ScriptedDialogs drops the warnings of earlier tests, so each warnTexts comparison
    // sees only its own test.
    m_dialogs = ScriptedDialogs();
}

void TFTestWindowTest::cleanupTestCase()
{
    m_sim.stop();
}

std::unique_ptr<TFTest> TFTestWindowTest::openWindow()
{
    // The first argument is the contact number that the failure message quotes; the host URL gets
    // a trailing slash.
    auto w = std::make_unique<TFTest>(QStringLiteral("800044111"), m_dialogs,
                                      m_sim.baseUrl() + QLatin1Char('/'),
                                      ConfigIni(m_dir.filePath(QStringLiteral("config.ini"))));
    w->show();
    return w;
}

void TFTestWindowTest::layout()
{
    auto w = openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("申请测试"));
    QCOMPARE(w->tabs->count(), 1);
    QCOMPARE(w->tabs->tabText(0), QStringLiteral("填写手机和QQ号码"));
    QCOMPARE(w->editMobile->maxLength(), 11);
    QCOMPARE(w->editQQ->maxLength(), 11);
    QCOMPARE(w->btnApply->text(), QStringLiteral("马上申请"));
    // The explanation is one label whose paragraphs are separated by a blank line.
    const QStringList paragraphs = w->explanation->text().split(QStringLiteral("\n\n"));
    QCOMPARE(paragraphs, (QStringList{QStringLiteral("你的手机一定要写正确定否则收不到帐号和密码"),
                                      QStringLiteral("还你的QQ也一定要写正确,我们会通过QQ跟你确认"),
                                      QStringLiteral("测试免费不会收任何费用")}));
    QStringList labels;
    for (QLabel* l : w->findChildren<QLabel*>())
        labels << l->text();
    QVERIFY(labels.contains(QStringLiteral("你的手机号码")));
    QVERIFY(labels.contains(QStringLiteral("你的 QQ 号码")));
}

void TFTestWindowTest::refusedInputKeepsTheBoxes()
{
    auto w = openWindow();
    // A mobile number starting with 2 is refused before anything is sent.
    QTest::keyClicks(w->editMobile, QStringLiteral("23800138000"));
    QTest::keyClicks(w->editQQ, QStringLiteral("12345"));
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    QCOMPARE(m_dialogs.warnTexts(), QStringList{QStringLiteral("请输入正确的手机号码!")});
    QCOMPARE(w->editMobile->text(), QStringLiteral("23800138000"));
    QCOMPARE(w->editQQ->text(), QStringLiteral("12345"));
    // The simulator recorded no request, so the check happened in the window.
    QVERIFY(m_sim.requests().isEmpty());
    QVERIFY(w->isVisible());
}

void TFTestWindowTest::applicationIsSentAndReported()
{
    auto w = openWindow();
    // Typing stops at 11 characters.
    QTest::keyClicks(w->editMobile, QStringLiteral("1391234567899"));
    QCOMPARE(w->editMobile->text(), QStringLiteral("13912345678"));
    QTest::keyClicks(w->editQQ, QStringLiteral("556677"));
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    QCOMPARE(m_dialogs.warnTexts(),
             QStringList{QStringLiteral("申请成功!帐号密码已经发到你的手机上面了")});
    QVERIFY(w->btnApply->isEnabled());
    QVERIFY(w->isVisible());

    // A second application with the same numbers quotes the contact number.
    QTest::mouseClick(w->btnApply, Qt::LeftButton);
    QCOMPARE(m_dialogs.warnTexts().value(1),
             QStringLiteral("申请失败!可能已经申请过了,请与QQ:800044111联系"));
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 2);
    // The QQ number goes out as UserName and comes before Mobile in the query string.
    QCOMPARE(requests.at(0).value(QStringLiteral("query")).toString(),
             QStringLiteral("UserName=556677&Mobile=13912345678"));
}

VELMORA_TEST(TFTestWindowTest)
#include "tst_TFTest.moc"
