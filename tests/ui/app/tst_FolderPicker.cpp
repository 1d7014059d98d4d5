/*
 * Tests the folder picker TFPath on temporary folders. Its title follows the selected path in
 * native separators. OK accepts the dialog and returns that path, a reject leaves the result
 * empty, and its tree model lists folders but not files.
 */
#include "TestRegistry.h"

#include "ui/app/TFPath.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class TestFolderPicker : public QObject {
    Q_OBJECT
private slots:
    void titleFollowsSelectionAndOkReturnsIt()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("备份/2026"));
        TFPath picker(dir.path());
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择目录"));
        const QString target = QDir(dir.path()).filePath("备份/2026");
        picker.selectPath(target);
        QCOMPARE(picker.windowTitle(), QDir::toNativeSeparators(target));
        // exec() blocks in a modal loop, so the click is queued with a zero timer and runs only
        // once that loop is running.
        QTimer::singleShot(0, &picker, [&] { picker.okButton()->click(); });
        QCOMPARE(picker.exec(), int(QDialog::Accepted));
        QCOMPARE(picker.result(), QDir::toNativeSeparators(target));
    }

    void otherCloseLeavesResultEmpty()
    {
        QTemporaryDir dir;
        TFPath picker(dir.path());
        // Queued like the OK click above, so reject() reaches the dialog after exec() has started.
        QTimer::singleShot(0, &picker, [&] { picker.reject(); });
        picker.exec();
        QVERIFY(picker.result().isEmpty());
    }

    void treeHoldsFoldersOnly()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QFile file(QDir(dir.path()).filePath("Data.mdb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TFPath picker(dir.path());
        auto* model = qobject_cast<QFileSystemModel*>(picker.tree()->model());
        QVERIFY(model);
        const QModelIndex folder = model->index(dir.path());
        // QFileSystemModel fills in its rows later, so this waits. One row means Data.mdb was left
        // out and only the folder "sub" is shown.
        QTRY_COMPARE(model->rowCount(folder), 1);
        QCOMPARE(model->fileName(model->index(0, 0, folder)), QStringLiteral("sub"));
    }
};

VELMORA_TEST(TestFolderPicker)
#include "tst_FolderPicker.moc"
