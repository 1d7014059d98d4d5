#pragma once

#include "ui/send/NotePage.h"

// The tab "个性短信" of the send window: one message per row of a sheet, with that row's fields
// in the text.
// Until its commands are built it shows a note.
class PersonalisedPage : public NotePage {
    Q_OBJECT
public:
    explicit PersonalisedPage(QWidget* parent = nullptr)
        : NotePage(QStringLiteral("TabSheet4"),
                   QStringLiteral("个性短信：每一行表格数据生成一条单独的短信。此功能即将提供。"),
                   parent)
    {
    }
};
