/*
 * Drives the main window's maintenance entries (backup, restore and compaction) against a started
 * window and a temporary backup folder. ScriptedDialogs supplies the folder picker's answer from
 * fileAnswers and the question answers from warnAnswers; an empty fileAnswers queue means the
 * picker was closed. Each test starts from a fresh folder and database created in init, and
 * cleanup tears the window down before what it was built on.
 */
#include "AppTestFolder.h"
#include "ContactRows.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "ui/app/TfMain.h"
#include "core/db/Maintenance.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using testsupport::AddContact;
using testsupport::ContactNames;

// The maintenance entries of the main window, answered by scripted dialogs: the folder picker's
// answers come from the file-answer queue.
class TestMaintenanceMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<AppTestFolder> m_folder;
    // The folder given to the picker as the backup target and the restore source.
    std::unique_ptr<QTemporaryDir> m_backups;
    std::unique_ptr<TDMData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfMain> m_main;

    // The connection owned by m_data, opened by Start in init.
    QSqlDatabase db() const { return m_data->oCon(); }
    void Run(const QString& menuCaption) { m_main->menuAction(menuCaption)->trigger(); }
    // The path the messages must name: the backup folder plus the database file name, with native
    // separators.
    QString BackupFile() const
    {
        return QDir::toNativeSeparators(QDir(m_backups->path()).filePath(TheAppState().dbFileName));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<AppTestFolder>();
        m_backups = std::make_unique<QTemporaryDir>();
        m_data = std::make_unique<TDMData>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // A login result of 1 lets Start open the database, which init then requires.
        TfMain::SetLoginStep([] { return 1; });
        m_main = std::make_unique<TfMain>(m_data.get(), *m_dialogs);
        QCOMPARE(m_main->Start(), TfMain::StartResult::Started);
        QVERIFY(db().isOpen());
    }
    void cleanup()
    {
        // Skips the exit question while the window is destroyed, before the data and dialogs it
        // was built on are reset.
        m_main->setSkipExitConfirm(true);
        m_main.reset();
        TfMain::SetLoginStep({});
        m_data.reset();
        m_dialogs.reset();
        m_backups.reset();
        m_folder.reset();
    }

    void backupChangeRestore()
    {
        QVERIFY(AddContact(db(), "甲"));
        m_dialogs->fileAnswers.enqueue(m_backups->path());
        Run("数据备份");
        // A successful backup reports the full path in a single message without a cancel button.
        QCOMPARE(m_dialogs->warnTexts(), QStringList("备份成功:" + BackupFile()));
        QVERIFY(!m_dialogs->warns[0].withCancel);
        QCOMPARE(m_dialogs->warns[0].caption, QStringLiteral("Velmora"));
        // The status line shows the entry's caption even though the entry came from the menu.
        QCOMPARE(m_main->statusLabel()->text(), QStringLiteral("数据备份"));

        QVERIFY(AddContact(db(), "乙"));
        m_dialogs->fileAnswers.enqueue(m_backups->path());
        m_main->barButton("数据恢复")->click();
        // mid(1) skips the backup message. No answer is queued for the question, and the restore
        // still goes ahead and reports the same path.
        QCOMPARE(m_dialogs->warnTexts().mid(1),
                 QStringList({"恢复将覆盖现在的数据，确定吗?", "恢复成功:" + BackupFile()}));
        QVERIFY(m_dialogs->warns[1].withCancel);
        // The contact added after the backup is gone, so the restore replaced the data.
        QCOMPARE(ContactNames(db()), QStringList({"甲"}));
    }

    void declinedRestoreKeepsCurrentData()
    {
        QVERIFY(AddContact(db(), "甲"));
        m_dialogs->fileAnswers.enqueue(m_backups->path());
        Run("数据备份");
        QVERIFY(AddContact(db(), "乙"));
        m_dialogs->fileAnswers.enqueue(m_backups->path());
        m_dialogs->warnAnswers.enqueue(0); // cancel the question
        Run("数据恢复");
        QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("恢复将覆盖现在的数据，确定吗?"));
        // Both contacts remain because the question was cancelled.
        QCOMPARE(ContactNames(db()), QStringList({"甲", "乙"}));
    }

    void cancelledPickerDoesNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("backup") << "数据备份";
        QTest::newRow("restore") << "数据恢复";
    }
    void cancelledPickerDoesNothing()
    {
        QFETCH(QString, entry);
        QVERIFY(AddContact(db(), "甲"));
        Run(entry); // no folder answer: the picker was closed
        QVERIFY(m_dialogs->warns.isEmpty());
        QVERIFY(db().isOpen());
        QCOMPARE(ContactNames(db()), QStringList({"甲"}));
        // Nothing was written into the backup folder.
        QVERIFY(QDir(m_backups->path()).entryList(QDir::Files).isEmpty());
    }

    void restoreFromFolderWithoutDatabaseKeepsCurrent()
    {
        QVERIFY(AddContact(db(), "甲"));
        QFile other(QDir(m_backups->path()).filePath(TheAppState().dbFileName));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // A text file under the database's name, so the restore finds a file that is not a
        // database.
        other.write("这不是数据库\n");
        other.close();
        m_dialogs->fileAnswers.enqueue(m_backups->path());
        Run("数据恢复");
        // The confirmation first, then the refusal of the file that is no database.
        QCOMPARE(m_dialogs->warns.size(), 2);
        QCOMPARE(m_dialogs->warns[0].text, QStringLiteral("恢复将覆盖现在的数据，确定吗?"));
        QVERIFY(m_dialogs->warns[1].text.startsWith(QStringLiteral("恢复失败:")));
        QVERIFY(db().isOpen());
        QCOMPARE(ContactNames(db()), QStringList({"甲"}));
        // The database still accepts writes after the failed restore.
        QVERIFY(AddContact(db(), "乙"));
    }

    void compaction()
    {
        // One transaction around the 3000 inserts keeps setup quick.
        QVERIFY(db().transaction());
        for (int i = 0; i < 3000; ++i)
            QVERIFY(AddContact(db(), QString::number(i)));
        QVERIFY(db().commit());
        Run("压缩数据库");
        QCOMPARE(m_dialogs->warnTexts(), QStringList("处理完毕!"));
        // The menu-only entry leaves the status line alone.
        QVERIFY(m_main->statusLabel()->text().isEmpty());
        QCOMPARE(ContactNames(db()).size(), 3000);
    }

    void failedCompactionShowsWhyNotDone()
    {
        QVERIFY(AddContact(db(), "甲"));
        const QString path = TheAppState().appDir + TheAppState().dbFileName;
        // A directory at the compaction work path makes compaction fail.
        QVERIFY(QDir().mkpath(CompactionWorkPath(path)));
        Run("压缩数据库");
        QCOMPARE(m_dialogs->warns.size(), 1);
        // The message must give a reason rather than the success text, and the data is left
        // unchanged.
        QVERIFY(m_dialogs->warns[0].text != QStringLiteral("处理完毕!"));
        QVERIFY(!m_dialogs->warns[0].text.isEmpty());
        QCOMPARE(ContactNames(db()), QStringList({"甲"}));
    }
};

VELMORA_TEST(TestMaintenanceMenu)
#include "tst_MaintenanceMenu.moc"
