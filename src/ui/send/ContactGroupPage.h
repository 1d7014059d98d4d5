#pragma once

#include "ui/send/NotePage.h"

// The tab "通讯录发送" of the send window: the numbers of the chosen contact groups join the queue.
// Until its commands are built it shows a note.
class ContactGroupPage : public NotePage {
    Q_OBJECT
public:
    explicit ContactGroupPage(QWidget* parent = nullptr)
        : NotePage(QStringLiteral("TabSheet2"),
                   QStringLiteral("按通讯录分组发送短信：选择分组后，组内联系人的号码加入发送列表。此功能即将提供。"),
                   parent)
    {
    }
};
