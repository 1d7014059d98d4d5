#pragma once

#include "core/base/ConfigIni.h"
#include "core/gateway/HttpClient.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Requests to the vendor's own hosts (not the gateway): the notice, the version file, the
// updater download and the test-account application. Like the gateway calls they keep nothing
// between calls and may run on any thread; the settings file to take the proxy keys from is
// passed in, so a worker thread never touches AppState.
//
// serviceBase is the vendor's service host (string 1001), webBase its web host (string 1002);
// both end in '/'.

// The notice by SOAP: noticeInfoNew(user, "") of SOAProxyServicePortType at serviceBase +
// "service/SOAProxyService". No proxy. False when the call failed in any way.
bool FetchNoticeSoap(const QString& serviceBase, const QString& noticeUser, QString* notice);

// The notice by HTTP: GET webBase + "noticeinfo.do?UserName=" + user, proxy applied, answer
// read as UTF-8. False on any failure.
bool FetchNoticeHttp(const QString& webBase, const QString& noticeUser, const ConfigIni& config,
                     QString* notice);

// The notice the reader shows: SOAP first, then the HTTP request, and "欢迎使用" when both fail.
QString ReadNotice(const QString& serviceBase, const QString& webBase, const QString& noticeUser,
                   const ConfigIni& config);

// GET serviceBase + "ver.txt" with the proxy applied; the answer exactly as received (a line
// break included). False on any failure.
bool FetchVersionText(const QString& serviceBase, const ConfigIni& config, QString* version);

// GET serviceBase + updaterFile into out, without the proxy and without a total time limit
// (a stalled transfer is still given up). progress gets the bytes received and the announced
// size after every piece; returning false cancels. False on failure or cancel; what was
// written so far stays in out.
bool DownloadUpdater(const QString& serviceBase, const QString& updaterFile, QIODevice& out,
                     const HttpClient::Progress& progress = {});

// The test-account application: GET webBase + "autoadduser.do?UserName=" + messenger number +
// "&Mobile=" + mobile number, proxy applied. *answer is the answer text ("0"/"1" created, "-1"
// already applied, anything else quota full). False when the request failed (nothing to show).
bool ApplyTestAccount(const QString& webBase, const QString& messenger, const QString& mobile,
                      const ConfigIni& config, QString* answer);

// The addresses, for the checks of their encoding.
QByteArray NoticeHttpUrl(const QString& webBase, const QString& noticeUser);
QByteArray TestAccountUrl(const QString& webBase, const QString& messenger,
                          const QString& mobile);
