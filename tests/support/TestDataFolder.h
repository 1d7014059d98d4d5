#pragma once

// A program data folder of a test's own: the program state is reset and appDir points at a fresh
// temporary folder, which goes away with the object.

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Writes a small number-segment database (the program's myid.dll) to file, so that opening the
// databases never has to build the full one. Two segment ranges: 1380013-1380014 (Beijing) and
// 1390000-1390999 (Shenzhen). False, with a warning, when it could not be written.
bool MakeSegmentDatabase(const QString& file);

class TestDataFolder {
public:
    // Resets the program state (ResetAppState) and sets appDir to the new folder.
    TestDataFolder();
    TestDataFolder(const TestDataFolder&) = delete;
    TestDataFolder& operator=(const TestDataFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The folder with a trailing '/', as appDir holds it.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString filePath(const QString& name) const { return path() + name; }
    // The folder without the trailing '/'.
    QString dirPath() const { return m_dir.path(); }

    // myid.dll in the folder (see MakeSegmentDatabase).
    bool addSegmentDatabase() const
    {
        return MakeSegmentDatabase(filePath(QStringLiteral("myid.dll")));
    }
    // VendorServiceUrl and VendorWebUrl of config.ini: where the notice reader, the update check
    // and the account application go.
    bool setVendorUrls(const QString& base) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
