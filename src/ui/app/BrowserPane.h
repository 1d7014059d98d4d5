#pragma once

#include <QString>

class QTextBrowser;
class QWidget;

// The program's embedded browser panes show HTML fragments (notices, the vendor contact pane,
// the generated mail and messenger pages). They are text browsers: a link opens in the system
// browser, never inside the pane.

// A pane as the program uses them: no frame, no scroll bars, links handed to the system browser.
QTextBrowser* NewBrowserPane(const QString& objectName, QWidget* parent);

// Replaces the pane's content by the HTML fragment. Any problem with the fragment is ignored; the
// pane then shows what it could make of it.
void ShowHtml(QTextBrowser* pane, const QString& html);
