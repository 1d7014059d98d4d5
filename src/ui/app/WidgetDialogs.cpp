#include "ui/app/WidgetDialogs.h"

#include "ui/app/TFPath.h"
#include "ui/app/TfWarnBox.h"
#include "ui/tools/TfInputBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>

int WidgetDialogs::ShowWarn(const QString& text, bool withCancel, const QString& caption)
{
    TfWarnBox box(text, withCancel, caption, m_parent);
    return box.exec() == QDialog::Accepted ? 1 : 0;
}

QString WidgetDialogs::ShowInputBox(const QString& defaultText)
{
    return TfInputBox::Ask(defaultText, m_parent);
}

void WidgetDialogs::ShowInfo(const QString& text, const QString& caption)
{
    // The same box as every other message of the program, with OK alone; it shows the text as
    // written, never as markup.
    TfWarnBox box(text, false, caption, m_parent);
    box.exec();
}

QString WidgetDialogs::OpenFileName(const QString& title, const QString& filter, const QString& dir)
{
    return QFileDialog::getOpenFileName(m_parent, title, dir, filter);
}

QString WidgetDialogs::SaveFileName(const QString& title, const QString& filter,
                                    const QString& suggested)
{
    return QFileDialog::getSaveFileName(m_parent, title, suggested, filter);
}

QString WidgetDialogs::PickFolder(const QString&, const QString& dir)
{
    // The program's own folder picker, whose title is fixed ("选择目录") and then follows the
    // selected folder.
    return TFPath::Choose(m_parent, dir);
}

QString WidgetDialogs::ClipboardText()
{
    return QApplication::clipboard()->text();
}

void WidgetDialogs::SetClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

WidgetDialogs& AppDialogs()
{
    static WidgetDialogs dialogs;
    return dialogs;
}
