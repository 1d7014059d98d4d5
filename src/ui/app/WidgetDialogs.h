/*
 * Implements the Dialogs interface with real widgets: the program's own warning, input and folder
 * boxes, the Qt file dialogs and the application clipboard. Each of them opens over the parent
 * widget held here.
 */
#pragma once

#include "core/base/Dialogs.h"

class QWidget;

// The real dialogs of the running program.
class WidgetDialogs : public Dialogs {
public:
    explicit WidgetDialogs(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }

    // AppDialogs' instance starts with no parent, so this is how it gets one later.
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    int ShowWarn(const QString& text, bool withCancel, const QString& caption) override;
    QString ShowInputBox(const QString& defaultText) override;
    void ShowInfo(const QString& text, const QString& caption) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& dir) override;
    QString SaveFileName(const QString& title, const QString& filter,
                         const QString& suggested) override;
    QString PickFolder(const QString& title, const QString& dir) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;

private:
    // May be null; the boxes and file dialogs then open with no owner widget.
    QWidget* m_parent;
};

// The program-wide real dialogs (parented to the main window once it exists).
WidgetDialogs& AppDialogs();
