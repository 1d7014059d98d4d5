/*
 * Runs a CSV import into ContactInfo behind a cancellable progress window and reports the outcome
 * through the dialogs. The return value tells the caller whether anything may have changed.
 */
#include "ui/contacts/CsvImportAction.h"

#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/contacts/CsvImport.h"

#include <QCoreApplication>
#include <QProgressDialog>

bool RunCsvImport(QWidget* parent, QSqlDatabase db, Dialogs& dialogs)
{
    const QString file =
        dialogs.OpenFileName(QString(), QStringLiteral("CSV文本文件(*.csv)"));
    // A cancelled file dialog gives an empty name: nothing was imported, so the caller has nothing
    // to reload.
    if (file.isEmpty())
        return false;
    // The range starts as 0..1 and the callback replaces it with the real total once the import
    // reports one.
    QProgressDialog progress(QStringLiteral("正在导入..."), QStringLiteral("取消"), 0, 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    // An import that finishes within half a second never shows the window.
    progress.setMinimumDuration(500);
    const CsvImportResult result =
        ImportCsvFile(db, file, QStringLiteral("ContactInfo"), SystemTime(),
                      [&progress](int done, int total) {
                          progress.setMaximum(total);
                          progress.setValue(done);
                          // Processing events keeps the window painted and lets the cancel button
                          // register. Returning false asks the import to stop.
                          QCoreApplication::processEvents();
                          return !progress.wasCanceled();
                      });
    progress.close();
    if (!result.ok) {
        dialogs.ShowWarn(QStringLiteral("导入失败: %1").arg(result.error), false);
        return false;
    }
    if (result.cancelled) {
        dialogs.ShowWarn(QStringLiteral("导入已中断, 已导入 %1 条").arg(result.stored), false);
        // A cancelled import still stored some rows, so true lets the book reload them.
        return true;
    }
    dialogs.ShowWarn(QStringLiteral("导入成功!"), false);
    return true;
}
