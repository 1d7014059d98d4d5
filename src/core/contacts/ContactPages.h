#pragma once

#include "core/contacts/ContactStore.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The small pages the contact book shows in its browser window (the mail form, the messenger
// chat link, the messenger presence table) and the addresses its actions hand to the desktop.
// Every contact value is escaped where it lands in a page, so a name holding "<" or a quote
// shows as typed and cannot break or script the page.

// The mail form: subject and body preset to the name + "你好!", the address, and the send link
// "IDsend" that the browser window intercepts.
QString MailPage(const QString& name, const QString& email);

// The pages of a grid's current contact: the mail form, or the chat page with the given messenger
// link. Empty when there is no contact, or it has no mail address or messenger number.
QString MailPageOf(const ContactRow* row);
QString ChatPageOf(const ContactRow* row, const std::function<QString(const QString&)>& link);

// The messenger link of number N: its presence picture, linking to a chat with N in a new
// window; site is the vendor's site name passed with the chat request.
QString MessengerLink(const QString& number, const QString& site);

// The presence table over the given rows (grid order): a title row, then name, mobile, telephone
// and messenger link of every row marked "Y" whose messenger number is longer than 5 characters.
// Stops after the row in hand once the interrupt flag is set (cleared as it starts).
QString PresencePage(const QVector<const ContactRow*>& rows, const QString& site,
                     InterruptFlag& interrupt, const RowYield& yield = {});

// The send window's contact pane has its own messenger link: the presence picture of N followed
// by a link to the messenger's web page for a message to N, with N as its text.
QString SendPaneMessengerLink(const QString& number);
// The presence table of the send window's contact pane: as PresencePage with that pane's link;
// it walks every row (that pane has no interrupt).
QString SendPanePresencePage(const QVector<const ContactRow*>& rows);

// The recipients of a mail address field: the whole text when it has no ","; otherwise every
// piece between commas in order, empty ones included, and the piece after the last comma only
// when it is not empty.
QStringList MailRecipients(const QString& email);

// The mailto: address that hands a mail to the desktop's mail program: every recipient, the
// subject and the body, percent-encoded.
QUrl MailtoAddress(const QStringList& recipients, const QString& subject, const QString& body);

// The web search of a field's text, the text encoded into the query.
QUrl WebSearchAddress(const QString& text);

// The frame around every page.
QString PageFrameStart();
QString PageFrameEnd();
