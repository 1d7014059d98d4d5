#pragma once

#include "core/base/ConfigIni.h"
#include "core/base/FileVersion.h"

#include <QString>
#include <QThread>

// The notice reader: once per run, right after the login, a thread of its own fetches the latest
// notice, the vendor's current version number and builds the vendor contact pane, so that a slow
// or dead vendor host never holds up the main window.

// The recharge address arrives from the gateway scrambled; "qzt" marks it as such. The steps, in
// this order: every "qzt" removed, every 'u' made 'y', then 'a' and 'o' trade places (a '*' or
// '~' already in the text ends up as 'o' or 'a', as the exchange passes through those two).
QString DescrambleAddress(const QString& text);

// A URL query value decoded: '+' is a space, '%' and two hexadecimal digits that byte, "%%" a
// single '%'; the bytes are read as GBK. False for a malformed escape.
bool DecodeQueryValue(const QString& text, QString* decoded);

// The messenger link of number N: its online-status picture, linking to a chat with N in a new
// window.
QString MessengerLink(const QString& number);

// The recharge link of the contact pane: "在线充值" pointing at "http://" + the descrambled and
// decoded address + "?UserName=" + the enterprise code. False when the address cannot be decoded.
bool RechargeLink(const QString& rechargeAddress, const QString& enterpriseCode, QString* html);

// The whole contact pane: a one-row table with the messenger link, followed by the recharge link
// when rechargeAddress holds the marker "qzt", else by "qq:" and the messenger number. False when
// the recharge link cannot be built (the pane then stays blank).
bool ContactPaneHtml(const QString& messengerNumber, const QString& rechargeAddress,
                     const QString& enterpriseCode, QString* html);

// major.minor.release of a program version, the form the vendor's "ver.txt" is compared with
// (the build number is left out).
QString VersionLocalText(const FileVersionInfo& version);

// The vendor's service host with the SOAP notice endpoint appended, surrounding blanks removed.
QString NoticeServiceAddress(const QString& serviceBase);

// The reader thread. Everything it needs is copied into its fields before it starts; it never
// touches AppState or a widget. Each result leaves through a signal; the receivers live on the
// user-interface thread, so the results are applied there (queued), in the order of the steps.
//
// The thread runs its three steps once and ends. Every step is guarded on its own: a failure
// ends only that step.
class TReadNet : public QThread {
    Q_OBJECT
public:
    explicit TReadNet(QObject* parent = nullptr);
    ~TReadNet() override;

    QString messengerNumber; // vendorMessenger1
    QString rechargeAddress; // rechargeUrl when rechargeLinkFlag is 1, else empty
    QString noticeUser;      // enterpriseCode, or empty when vendorMessenger2 is empty
    QString enterpriseCode;  // for the recharge link
    QString serviceBase;     // string 1001
    QString webBase;         // string 1002
    ConfigIni config{QString()}; // where the proxy keys are read for the plain HTTP requests

    // Copies of the current AppState and branding values, taken now (user-interface thread).
    void FillFromAppState(const QString& messenger, const QString& recharge,
                          const QString& user);

signals:
    // The notice memo's text.
    void ShowNotice(const QString& text);
    // The vendor's version text exactly as received.
    void CheckVersion(const QString& text);
    // The contact pane's HTML.
    void ShowContact(const QString& html);

protected:
    void run() override;
};

// The three values the main window starts the reader with, from AppState: vendorMessenger1;
// rechargeUrl when rechargeLinkFlag is 1, else empty; enterpriseCode, or empty when
// vendorMessenger2 is empty.
struct NoticeReaderValues {
    QString messengerNumber;
    QString rechargeAddress;
    QString noticeUser;
};
NoticeReaderValues NoticeReaderValuesFromAppState();
