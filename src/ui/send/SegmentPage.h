#pragma once

#include "ui/send/NotePage.h"

// The tab "手机号码段发送" of the send window: the numbers of the chosen number segments join
// the queue.
// Until its commands are built it shows a note.
class SegmentPage : public NotePage {
    Q_OBJECT
public:
    explicit SegmentPage(QWidget* parent = nullptr)
        : NotePage(QStringLiteral("TabSheet3"),
                   QStringLiteral("按手机号码段发送短信：选择号码段后，段内号码加入发送列表。此功能即将提供。"),
                   parent)
    {
    }
};
