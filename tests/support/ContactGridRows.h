#pragma once

// What a contact grid model shows, for the tests of the windows and rules that walk its rows.

#include "core/contacts/ContactGridModel.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The names of the shown rows, in grid order.
inline QStringList GridNames(const ContactGridModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.row(i)[ContactText::Name];
    return out;
}

// The marks of the shown rows as one text, "YNY…", in grid order.
inline QString GridMarks(const ContactGridModel& model)
{
    QString out;
    for (int i = 0; i < model.rowCount(); ++i)
        out += model.row(i).Sel;
    return out;
}

} // namespace testsupport
