/*
 * Adds the contact book to the main window's registry. The factory builds the book, gives it one
 * browser window for its pages, and links its send-list request to a navigation entry found by
 * caption.
 */
#include "ui/contacts/ContactWindows.h"

#include "core/app/MainNavigation.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/TfMain.h"
#include "ui/contacts/TFWeb.h"
#include "ui/contacts/TfMainContact.h"

#include <QDesktopServices>

void RegisterContactWindows(MainWindowRegistry& registry)
{
    registry.Register(NavWindow::MainContact, [](TfMain& main) {
        // The book takes the main window's dialogs. The browser window is created with the book as
        // its parent, so it lives and dies with the book.
        auto* book = new TfMainContact(main.dialogs());
        // One browser window for the mail and messenger pages, shown modally by each action.
        auto* web = new TFWeb(main.dialogs(), book);
        book->setPageShower([web](const QString& html) { web->ShowPage(html); });
        // Passing main as the context object ends the connection if the main window goes away
        // first.
        QObject::connect(book, &TfMainContact::sendListRequested, &main, [&main] {
            // A linear search by caption. The first matching entry runs. If no caption matches,
            // nothing happens and nothing is reported.
            const QVector<NavEntry>& entries = MainNavigationEntries();
            for (int i = 0; i < entries.size(); ++i) {
                if (entries[i].caption == QStringLiteral("通讯录发送")) {
                    main.RunEntry(i);
                    return;
                }
            }
        });
        // The registry receives the book as the widget for this navigation window.
        return book;
    });
}
