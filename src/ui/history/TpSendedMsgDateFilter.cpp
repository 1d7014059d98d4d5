/*
 * A small modal dialog with two date pickers. AskRange returns their range once the find button
 * accepts the dialog, and showEvent resets the pickers before each showing.
 */
#include "ui/history/TpSendedMsgDateFilter.h"

#include "core/base/Clock.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TpSendedMsgDateFilter::TpSendedMsgDateFilter(const Clock& clock, QWidget* parent)
    : QDialog(parent)
    , m_clock(clock)
{
    setWindowTitle(QStringLiteral("按照日期过滤"));
    setObjectName(QStringLiteral("TpSendedMsgDateFilter"));
    auto* grid = new QGridLayout(this);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    grid->addWidget(new QLabel(QStringLiteral("从"), this), 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到"), this), 1, 0);
    grid->addWidget(m_to, 1, 1);
    m_find = new QPushButton(QStringLiteral("按照日期过滤查找"), this);
    // As the default button, it is pressed by Enter in the dialog, which accepts it.
    m_find->setDefault(true);
    grid->addWidget(m_find, 2, 0, 1, 2);
    connect(m_find, &QPushButton::clicked, this, &QDialog::accept);
}

void TpSendedMsgDateFilter::showEvent(QShowEvent* event)
{
    const QDate today = m_clock.today();
    // The pickers are reset on each showing, so a range chosen earlier is not offered again.
    m_from->setDate(today.addDays(-30));
    m_to->setDate(today);
    QDialog::showEvent(event);
}

SendDateRange TpSendedMsgDateFilter::range() const
{
    QDate from = m_from->date();
    QDate to = m_to->date();
    // Example: from the 10th to the 3rd of a month gives the 3rd to the 10th.
    if (to < from)
        std::swap(from, to);
    return {from, to};
}

std::optional<SendDateRange> TpSendedMsgDateFilter::AskRange()
{
    // exec blocks until the dialog closes; only accept, which is wired to the find button, yields
    // a range.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return range();
}
