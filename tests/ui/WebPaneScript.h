#pragma once

// Reading the browser panes of the ui tests. Include by relative path ("../WebPaneScript.h").

#include "ui/app/WebPane.h"

#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

namespace uitest {

// Runs a script in the pane and waits for its result; "<no answer>" when none came in 20 s.
inline QVariant RunScript(WebPane* pane, const QString& script)
{
    // The answer may come after the wait gave up (the engine answers every script when the
    // page goes), so it lands in memory of its own.
    struct Answer {
        QVariant value;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    pane->page()->runJavaScript(script, [answer](const QVariant& v) {
        answer->value = v;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, 20000))
        return QStringLiteral("<no answer>");
    return answer->value;
}

// The text the pane's document shows.
inline QString ShownText(WebPane* pane)
{
    return RunScript(pane, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

} // namespace uitest
