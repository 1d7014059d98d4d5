#include "ui/app/AppLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleFactory>

static void InitLookResources()
{
    // The resources live in a static library, so they are registered by hand, once.
    static const bool registered = [] {
        Q_INIT_RESOURCE(velmora);
        return true;
    }();
    Q_UNUSED(registered);
}

void ApplyAppLook(QApplication& app)
{
    InitLookResources();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QFont font = app.font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"),
                      QStringLiteral("Source Han Sans SC")});
    font.setPointSizeF(9.5);
    app.setFont(font);

    QFile sheet(QStringLiteral(":/velmora/velmora.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

QIcon AppIcon(const QString& name)
{
    InitLookResources();
    return QIcon(QStringLiteral(":/velmora/icons/%1.svg").arg(name));
}

QFrame* NewPanelCaption(const QString& text, const QString& icon, QWidget* parent)
{
    auto* caption = new QFrame(parent);
    caption->setObjectName(QStringLiteral("panelCaption"));
    auto* layout = new QHBoxLayout(caption);
    layout->setContentsMargins(8, 0, 2, 0);
    layout->setSpacing(6);
    if (!icon.isEmpty()) {
        auto* pic = new QLabel(caption);
        pic->setObjectName(QStringLiteral("panelCaptionIcon"));
        pic->setPixmap(AppIcon(icon).pixmap(QSize(14, 14)));
        layout->addWidget(pic);
    }
    auto* label = new QLabel(text, caption);
    label->setObjectName(QStringLiteral("panelCaptionText"));
    layout->addWidget(label, 1);
    return caption;
}
