#include "ui/tools/TfBillSearch.h"

#include "core/base/AppState.h"
#include "core/base/SendActivity.h"
#include "core/gateway/GatewayClient.h"
#include "core/tools/AccountTools.h"
#include "core/base/ResponsiveCall.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TfBillSearch::TfBillSearch(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfBillSearch"));

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("余额查询"));

    auto* before = new QLabel(QStringLiteral("目前您帐户的余额为："), page);
    m_balance = new QLineEdit(page);
    m_balance->setObjectName(QStringLiteral("EditBalance"));
    m_balance->setReadOnly(true);
    m_balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_balance->setFixedWidth(140);
    auto* after = new QLabel(QStringLiteral("条"), page);
    m_query = new QPushButton(QStringLiteral("执行余额查询"), page);
    m_query->setObjectName(QStringLiteral("suiQuery"));

    auto* line = new QHBoxLayout;
    line->addStretch();
    line->addWidget(before);
    line->addWidget(m_balance);
    line->addWidget(after);
    line->addStretch();
    auto* button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(m_query);
    button->addStretch();
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 32, 24, 24);
    pageLayout->setSpacing(16);
    pageLayout->addLayout(line);
    pageLayout->addLayout(button);
    pageLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);

    connect(m_query, &QPushButton::clicked, this, [this] { suiQueryClick(); });
    // A send that ends while the window is open has spent messages: the balance shown is from
    // before it. (A closed window asks again when it is shown.)
    connect(SendActivity::Instance(), &SendActivity::sendEnded, this, [this] {
        if (!isVisible() || !TheAppState().balanceStale)
            return;
        if (m_busy)
            m_queryAgain = true;
        else
            suiQueryClick();
    });
}

void TfBillSearch::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the program's own showing counts (docking closes and shows the window again); a
    // restore of the minimised main window is no reason to ask the gateway.
    if (!event->spontaneous())
        FormShow();
}

void TfBillSearch::FormShow()
{
    const AppState& app = TheAppState();
    if (app.balanceStale) {
        suiQueryClick();
        return;
    }
    if (!m_busy)
        m_balance->setText(QString::number(app.balance));
}

void TfBillSearch::suiQueryClick()
{
    if (m_busy)
        return;
    m_busy = true;
    m_query->setEnabled(false);
    AppState& app = TheAppState();
    BeginBalanceQuery(app);
    const QString code = app.enterpriseCode;
    const QString user = app.userId;
    const QString password = app.password;
    const GatewayClient client(GatewayServer::Current());
    RunInBackground(
        this, [client, code, user, password] { return client.QueryBalance(code, user, password); },
        [this](int result) {
            ApplyBalanceResult(TheAppState(), result);
            m_balance->setText(QString::number(result));
            m_busy = false;
            m_query->setEnabled(true);
            emit queryFinished(result);
            // The query that ran while a send ended may have answered from before its end.
            if (m_queryAgain) {
                m_queryAgain = false;
                suiQueryClick();
            }
        });
}
