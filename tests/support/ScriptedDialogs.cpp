/*
 * Implements the test Dialogs: each call records what was asked and takes its answer from the
 * front of the matching queue. When a queue is empty the call falls back to 1 for warnings and to
 * an empty text elsewhere.
 */
#include "ScriptedDialogs.h"

int ScriptedDialogs::ShowWarn(const QString& text, bool withCancel, const QString& caption)
{
    warns.append({text, withCancel, WarnCaption(caption)});
    // An empty warnAnswers queue answers 1, which the header calls OK.
    return warnAnswers.isEmpty() ? 1 : warnAnswers.dequeue();
}

QString ScriptedDialogs::ShowInputBox(const QString&)
{
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

void ScriptedDialogs::ShowInfo(const QString& text, const QString&)
{
    infos << text;
}

QString ScriptedDialogs::OpenFileName(const QString& title, const QString& filter,
                                      const QString& dir)
{
    fileRequests.append({title, filter, dir});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::SaveFileName(const QString& title, const QString& filter,
                                      const QString& suggested)
{
    fileRequests.append({title, filter, suggested});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

// Takes its answer from the same fileAnswers queue as the file choosers but adds no entry to
// fileRequests.
QString ScriptedDialogs::PickFolder(const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList ScriptedDialogs::warnTexts() const
{
    QStringList texts;
    for (const Warn& w : warns)
        texts << w.text;
    return texts;
}
