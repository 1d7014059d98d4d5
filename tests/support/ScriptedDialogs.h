#pragma once

#include "core/base/Dialogs.h"

#include <QQueue>
#include <QStringList>

// The Dialogs of the tests: records every message and answers from queues. An empty answer
// queue gives the default answer (OK for ShowWarn, the empty text elsewhere).
class ScriptedDialogs : public Dialogs {
public:
    struct Warn {
        QString text;
        bool withCancel = false;
        QString caption;
    };

    int ShowWarn(const QString& text, bool withCancel, const QString& caption) override;
    QString ShowInputBox(const QString& defaultText) override;
    void ShowInfo(const QString& text, const QString& caption) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& dir) override;
    QString SaveFileName(const QString& title, const QString& filter,
                         const QString& suggested) override;
    QString PickFolder(const QString& title, const QString& dir) override;
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }

    // Texts of the recorded warnings, in order.
    QStringList warnTexts() const;

    // Every file chooser asked for, in order: its title, filter and proposed name or folder.
    struct FileRequest {
        QString title;
        QString filter;
        QString proposal;
    };
    QList<FileRequest> fileRequests;

    QList<Warn> warns;
    QStringList infos;
    QQueue<int> warnAnswers;
    QQueue<QString> inputAnswers;
    QQueue<QString> fileAnswers; // open, save and folder choosers share one queue
    QString clipboard;
};
