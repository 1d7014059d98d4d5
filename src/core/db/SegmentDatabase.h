#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One record of the number-segment table vinfo as the lookup panel shows it.
struct SegmentRecord {
    QString number; // the number as passed in
    QString sec;    // province (Sec)
    QString city;
    QString post;   // postcode
    QString zip;    // long-distance area code
    QString type;   // carrier ("中国移动", "中国联通", "中国电信")
};

// Province and cities named by one of the phone-number library's Chinese area descriptions
// ("广东省深圳市", "北京市", "新疆伊犁哈萨克自治州", "辽宁省沈阳市、铁岭市、抚顺市").
struct SegmentRegion {
    QString sec;               // short province name as users write it: "广东", "内蒙古", "北京"
    QString province;          // official province name: "广东省", "内蒙古自治区", "北京市"
    QStringList cities;        // short city names in the order described: "深圳", "伊犁"
    QStringList cityFullNames; // the same cities as described: "深圳市", "伊犁哈萨克自治州"
};

// Splits a description into province and cities. False when it names no province (the
// library's fallback "中国", an empty text). A municipality is its own city ("北京市" gives
// 北京/北京); a description naming only a province gives no city.
bool SplitRegionDescription(const QString& description, SegmentRegion* out);

// Builds the number-segment database (table vinfo) at path from the phone-number library's
// offline data for every seven-digit mobile prefix from 1300000 to 1999999, runs of equal rows
// merged into HB..HE ranges.
bool BuildSegmentDatabase(const QString& path, QString* error);

// Finds the range containing the number's first seven digits (bounds inclusive) on an open
// segment connection. False when none contains it or the lookup failed, and when the number does
// not begin with seven ASCII digits. The prepared lookup is kept with the connection.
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
