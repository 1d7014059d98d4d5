#include "db/SegmentDatabase.h"

#include "db/TDMData.h"

bool BuildSegmentDatabase(const QString& path, QString* error)
{
    Q_UNUSED(path);
    if (error)
        *error = QStringLiteral("not available");
    return false;
}

bool FindSegment(QSqlDatabase db, const QString& number, SegmentRecord* out)
{
    Q_UNUSED(db);
    Q_UNUSED(number);
    Q_UNUSED(out);
    return false;
}

SegmentLookupNotifier* SegmentLookupNotifier::Instance()
{
    static SegmentLookupNotifier notifier;
    return &notifier;
}

QString LookupSegment(const QString& number)
{
    TDMData* dm = TDMData::Instance();
    if (!dm)
        return {};
    SegmentRecord rec;
    if (!FindSegment(dm->ADOConnection1(), number, &rec))
        return {};
    emit SegmentLookupNotifier::Instance()->found(rec);
    return rec.city;
}
