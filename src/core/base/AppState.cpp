/*
 * Builds the process-wide AppState, whose branding fields come from BrandingString, and derives
 * its spreadsheet column names.
 */
#include "core/base/AppState.h"

#include "core/base/Branding.h"

AppState::AppState()
    : fullTitle(BrandingString(kFullTitle))
    , appTitle(BrandingString(kProductTitle))
    , vendorPhone1(BrandingString(kVendorPhone1))
    , vendorPhone2(BrandingString(kVendorPhone2))
    , vendorMessenger1(BrandingString(kVendorMessenger1))
    , vendorMessenger2(BrandingString(kVendorMessenger2))
{
}

QStringList AppState::MakeColumnLetters()
{
    QStringList letters;
    // 3 prefixes times 26 letters give 78 names, from "A" to "BZ".
    for (QString prefix : {QString(), QStringLiteral("A"), QStringLiteral("B")}) {
        for (char c = 'A'; c <= 'Z'; ++c)
            letters << prefix + QLatin1Char(c);
    }
    return letters;
}

AppState& TheAppState()
{
    static AppState state;
    return state;
}

void ResetAppState()
{
    // Assigns a newly constructed record, so branding fields are read from BrandingString again.
    TheAppState() = AppState();
}
