/*
 * Decides the caption and label geometry of the message box from the program title and the
 * message's GBK length.
 */
#include "core/base/Dialogs.h"

#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/GbkText.h"

QString WarnCaption(const QString& caption)
{
    const QString& title = TheAppState().appTitle;
    if (title.isEmpty() || title == QLatin1String("OEM"))
        return caption;
    if (caption == BrandingString(kProductTitle) || caption == QLatin1String("Velmora"))
        return title;
    return caption;
}

WarnLabelPlacement WarnLabelPlacementFor(const QString& text)
{
    WarnLabelPlacement p;
    // Counts GBK bytes, so 51 Chinese characters (102 bytes) already get the tall label.
    if (GbkLength(text) > 100) {
        p.top = 30;
        p.height = 120;
    }
    return p;
}
