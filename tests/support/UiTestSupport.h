#pragma once

// Widget helpers for the ui tests. Header-only: the shared test support library links no
// QtWidgets. Include by relative path ("../UiTestSupport.h").

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace uitest {

// Runs action on the window of type T once it is shown: the check is queued, so it runs inside
// the exec() of the modal window that the test starts next. A test that opens no such window
// fails. context (may be null) ends the wait when it goes away first.
template <typename T>
void OnceShown(QObject* context, std::function<void(T*)> action)
{
    QTimer::singleShot(0, context ? context : qApp, [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<T*>(w); window && window->isVisible()) {
                action(window);
                return;
            }
        }
        QFAIL("the expected window was not shown");
    });
}

// The labels under root (root included) that show a text holding marker and would interpret it
// as rich text: markup from outside in them would be rendered, links and images followed.
inline QStringList LabelsInterpretingMarkup(QWidget* root, const QString& marker)
{
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(root))
        labels << self;
    QStringList found;
    for (QLabel* label : labels) {
        if (!label->text().contains(marker))
            continue;
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            found << (label->objectName().isEmpty() ? label->text() : label->objectName());
    }
    return found;
}

// Lets every pending layout run: a layout change posts further layout requests to the parents,
// so one round of events is not always enough on a busy machine.
inline void SettleLayouts()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// Whether a button is as wide as its caption needs. A button given a fixed width on purpose (a
// small "..." button beside a field) is taken as it is.
inline bool CaptionFits(const QAbstractButton* b)
{
    return b->minimumWidth() == b->maximumWidth() || b->width() >= b->sizeHint().width();
}

} // namespace uitest
