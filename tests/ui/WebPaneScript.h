#pragma once

// Reading the browser panes of the ui tests. Include by relative path ("../WebPaneScript.h").

#include "ui/app/WebPane.h"

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

namespace uitest {

// Runs a script in the pane and waits for its result; "<no answer>" when none came in 20 s.
inline QVariant RunScript(WebPane* pane, const QString& script)
{
    QVariant result;
    bool done = false;
    pane->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return QStringLiteral("<no answer>");
    return result;
}

// The text the pane's document shows.
inline QString ShownText(WebPane* pane)
{
    return RunScript(pane, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

} // namespace uitest
