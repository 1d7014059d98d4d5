#include "app/TfMain.h"

#include "app/AppState.h"
#include "app/Branding.h"
#include "app/FileVersion.h"
#include "db/TDMData.h"

#include <QLabel>

QString TfMain::HeadTitle()
{
    return TheAppState().appTitle + QStringLiteral(" V") + BuildFileVersion().text;
}

TfMain::TfMain(TDMData* data, QWidget* parent)
    : QMainWindow(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("TfMain"));
    AppState& app = TheAppState();
    app.fullTitle = LoadBranding(kFullTitle);
    app.appTitle = LoadBranding(kProductTitle);
    app.vendorPhone1 = LoadBranding(kVendorPhone1);
    app.vendorPhone2 = LoadBranding(kVendorPhone2);
    app.vendorMessenger1 = LoadBranding(kVendorMessenger1);
    app.vendorMessenger2 = LoadBranding(kVendorMessenger2);
    app.updaterExe = LoadBranding(kUpdaterFile);
    app.res2Dir = app.appDir + QStringLiteral("Res2/");
    app.skinDir = app.appDir + QStringLiteral("skin/");

    setWindowTitle(HeadTitle());
    resize(1024, 700);
    auto* placeholder = new QLabel(HeadTitle(), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);

    // A database that cannot be opened ends the opening silently; every later database action
    // then fails on its own.
    if (m_data && m_data->Open())
        m_data->ApplySchemaChanges();
}
