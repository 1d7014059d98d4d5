/*
 * Sets the program's look from its resources. InitLookResources registers them once, and every
 * function that reads them calls it first. ApplyAppLook layers the Fusion style, greyer disabled
 * colours, a CJK font list and the style sheet. InstallQtTranslations loads Qt's own Chinese
 * texts. AppIcon and NewPanelCaption take pictures from the resources and give the caption widgets
 * object names the style sheet can select.
 */
#include "ui/app/AppLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

void InitLookResources()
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
    // The style is set first because the palette below starts from that style's standard palette.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A field that cannot be edited must look so: grey ground and grey text, where Fusion's
    // own disabled colours are barely told apart from an empty enabled field.
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xec, 0xef, 0xf3));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8a, 0x96, 0xa3));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x96, 0xa3));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa6, 0xb1, 0xbd));
    app.setPalette(palette);

    QFont font = app.font();
    // Qt uses the first family in this list that the system has, falling back in order.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"),
                      QStringLiteral("Source Han Sans SC")});
    font.setPointSizeF(9.5);
    app.setFont(font);

    QFile sheet(QStringLiteral(":/velmora/velmora.qss"));
    // If the sheet cannot be opened, no style sheet is set, and the style, palette and font still
    // apply.
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

QTranslator* InstallQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // Looks for the qtbase file for the Chinese (China) locale, named with '_' before the locale,
    // in Qt's translations directory.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that loaded nothing is deleted, not installed.
        delete translator;
        return nullptr;
    }
    app.installTranslator(translator);
    return translator;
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
    // Margins are left, top, right, bottom: 8 pixels before the icon, 2 after the last widget.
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
    // Stretch 1 lets the text take the spare width, which pushes widgets added later to the right
    // end.
    layout->addWidget(label, 1);
    return caption;
}
