#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// One record of the number-segment table vinfo as the lookup panel shows it.
struct SegmentRecord {
    QString number; // the number as passed in
    QString sec;    // province (Sec)
    QString city;
    QString post;   // postcode
    QString zip;    // long-distance area code
    QString type;   // carrier ("中国移动", "中国联通", "中国电信")
};

// Builds the number-segment database (table vinfo) at path from the phone-number library's
// offline data for every seven-digit mobile prefix from 1300000 to 1999999, runs of equal rows
// merged into HB..HE ranges.
bool BuildSegmentDatabase(const QString& path, QString* error);

// Finds the range containing the number's first seven digits (bounds inclusive) on an open
// segment connection. False when none contains it or the lookup failed.
bool FindSegment(QSqlDatabase db, const QString& number, SegmentRecord* out);

// Reports each record LookupSegment finds, so that the main window's lookup panel can show it.
class SegmentLookupNotifier : public QObject {
    Q_OBJECT
public:
    static SegmentLookupNotifier* Instance();
signals:
    void found(const SegmentRecord& record);
};

// The home-location lookup on the segment database of the data module: the city of the number's
// segment, or the empty text when none is found or the lookup fails (errors are swallowed).
QString LookupSegment(const QString& number);
