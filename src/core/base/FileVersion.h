#pragma once

#include <QString>

struct FileVersionInfo {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
    QString text; // "major.minor.release.build"; empty when the file carries no version
};

// The version block of a program file. Velmora's executables carry a marker with the
// four numbers CMake gives the build ("VelmoraFileVersion=" followed by the dotted
// version and a zero byte); a file without one reports 0.0.0.0 and an empty text.
FileVersionInfo FileVersion(const QString& path);

// The version of the running build.
FileVersionInfo BuildFileVersion();
