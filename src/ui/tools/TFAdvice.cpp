/*
 * A feedback form: a phone number, a text box, a line showing the cost, and a send button. Each
 * edit of the text recomputes the cost line. A send is checked and split into pieces by
 * CheckFeedback, confirmed by the user, and then sent piece by piece on a background thread.
 * m_busy and the disabled button keep a second send from starting until the callback reports the
 * result.
 */
#include "ui/tools/TFAdvice.h"

#include "ui/app/AppLook.h"
#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "ui/app/WidgetDialogs.h"
#include "core/gateway/GatewayClient.h"
#include "core/tools/AccountTools.h"
#include "core/base/ResponsiveCall.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Uses the application's shared dialogs; the second constructor takes them explicitly.
TFAdvice::TFAdvice(QWidget* parent)
    : TFAdvice(AppDialogs(), parent)
{
}

TFAdvice::TFAdvice(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFAdvice"));

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("意见反馈"));

    auto* phoneLabel = new QLabel(QStringLiteral("你的手机号码"), page);
    m_phone = new QLineEdit(page);
    m_phone->setObjectName(QStringLiteral("EditMobile"));
    // The entry accepts at most 13 characters.
    m_phone->setMaxLength(13);
    m_phone->setFixedWidth(160);
    phoneLabel->setBuddy(m_phone);

    m_feedback = new QPlainTextEdit(page);
    m_feedback->setObjectName(QStringLiteral("TntMemo1"));
    m_feedback->setMinimumHeight(140);

    m_cost = new QLabel(FeedbackCostLineStart(), page);
    m_cost->setObjectName(QStringLiteral("LabelCost"));

    auto* thanks = new QLabel(
        QStringLiteral("感谢您提出的宝贵意见，或者通过微信公众号跟我们联系"), page);
    thanks->setWordWrap(true);
    auto* picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("ImageAdvice"));
    picture->setPixmap(AppIcon(QStringLiteral("advice")).pixmap(QSize(48, 48)));

    m_send = new QPushButton(QStringLiteral("发短信提意见"), page);
    m_send->setObjectName(QStringLiteral("suiSend"));

    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(phoneLabel);
    phoneRow->addWidget(m_phone);
    phoneRow->addStretch();
    auto* thanksRow = new QHBoxLayout;
    thanksRow->addWidget(thanks, 1);
    thanksRow->addWidget(picture);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_send);

    auto* column = new QWidget(page);
    column->setMaximumWidth(620);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(10);
    columnLayout->addLayout(phoneRow);
    columnLayout->addWidget(m_feedback, 1);
    columnLayout->addWidget(m_cost);
    columnLayout->addLayout(thanksRow);
    columnLayout->addLayout(buttonRow);

    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    pageLayout->addStretch();
    pageLayout->addWidget(column, 4);
    pageLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);

    connect(m_feedback, &QPlainTextEdit::textChanged, this, [this] { TntMemo1Change(); });
    connect(m_send, &QPushButton::clicked, this, [this] { suiSendClick(); });
}

void TFAdvice::TntMemo1Change()
{
    // Only connected to the feedback text, so changing the phone number does not update the cost
    // line until the text changes.
    m_cost->setText(FeedbackCostLine(m_feedback->toPlainText(), m_phone->text(),
                                     TheAppState().maxMessageChars));
}

void TFAdvice::suiSendClick()
{
    // A send already on its way ignores further clicks.
    if (m_busy)
        return;
    const AppState& app = TheAppState();
    QStringList pieces;
    // An empty refusal means the input passed, and pieces then holds the texts to send.
    const QString refusal = CheckFeedback(app, m_feedback->toPlainText(), m_phone->text(), &pieces);
    if (!refusal.isEmpty()) {
        m_dialogs.ShowWarn(refusal, false, QStringLiteral("Velmora"));
        return;
    }
    // Any answer other than 1 cancels, with no state changed.
    if (m_dialogs.ShowWarn(FeedbackQuestion(pieces.size()), true, QStringLiteral("Velmora")) != 1)
        return;

    m_busy = true;
    m_send->setEnabled(false);
    // Account data and the client are copied, and the worker captures these copies by value, so it
    // reads nothing shared while it runs.
    const QString code = app.enterpriseCode;
    const QString user = app.userId;
    const QString password = app.password;
    const QString recipient = FeedbackNumber();
    const GatewayClient client(GatewayServer::Current());
    RunInBackground(
        this,
        [client, code, user, password, recipient, pieces] {
            // In order, one message per piece. A refused piece ends the run: the pieces after
            // it would reach the vendor as fragments, and "发送成功" must not follow a loss.
            int result = 0;
            for (const QString& piece : pieces) {
                result = client.SendNow(code, user, password, recipient, piece);
                // A result of zero or less stops the loop. With no pieces at all the result stays
                // 0, which counts as not sent.
                if (result <= 0)
                    break;
            }
            return result;
        },
        [this](int result) {
            // Runs back on this window once the worker ends; the busy flag and the button are
            // restored whatever the result.
            m_busy = false;
            m_send->setEnabled(true);
            if (result > 0)
                m_dialogs.ShowWarn(QStringLiteral("发送成功"), false, QStringLiteral("Velmora"));
            // Emitted for every outcome, with the last piece's result, not only after a successful
            // send.
            emit sendFinished(result);
        });
}
