// Qt's own texts (standard buttons, file dialogs) in Chinese once the program has installed Qt's
// translations, as it does at start.

#include "TestRegistry.h"

#include "ui/app/AppLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void standardButtonsInChinese()
    {
        QTranslator* translator = InstallQtTranslations(*qApp);
        QVERIFY2(translator, "qt6-translations-l10n provides qtbase_zh_CN.qm");
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                             | QDialogButtonBox::Open);
        const QString cancel = box.button(QDialogButtonBox::Cancel)->text();
        const QString open = box.button(QDialogButtonBox::Open)->text();
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QVERIFY2(cancel.contains(QStringLiteral("取消")), qPrintable(cancel));
        QVERIFY2(open.contains(QStringLiteral("打开")), qPrintable(open));
    }
};

VELMORA_TEST(TestQtTranslations)
#include "tst_QtTranslations.moc"
