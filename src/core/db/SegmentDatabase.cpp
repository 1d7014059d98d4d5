// The phone-number library's headers come first: they pull in Abseil and ICU, which must not see
// Qt's keyword macros.
#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include "core/db/SegmentDatabase.h"

#include "core/db/TDMData.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <cstdint>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

// ---------------------------------------------------------------------------------------------
// Area names

struct ProvinceName {
    const char* official;
    const char* shortName;
    bool ownCity; // municipalities and the special administrative regions are their own city
};

const ProvinceName kProvinces[] = {
    {"北京市", "北京", true},
    {"天津市", "天津", true},
    {"上海市", "上海", true},
    {"重庆市", "重庆", true},
    {"河北省", "河北", false},
    {"山西省", "山西", false},
    {"辽宁省", "辽宁", false},
    {"吉林省", "吉林", false},
    {"黑龙江省", "黑龙江", false},
    {"江苏省", "江苏", false},
    {"浙江省", "浙江", false},
    {"安徽省", "安徽", false},
    {"福建省", "福建", false},
    {"江西省", "江西", false},
    {"山东省", "山东", false},
    {"河南省", "河南", false},
    {"湖北省", "湖北", false},
    {"湖南省", "湖南", false},
    {"广东省", "广东", false},
    {"海南省", "海南", false},
    {"四川省", "四川", false},
    {"贵州省", "贵州", false},
    {"云南省", "云南", false},
    {"陕西省", "陕西", false},
    {"甘肃省", "甘肃", false},
    {"青海省", "青海", false},
    {"台湾省", "台湾", false},
    {"内蒙古自治区", "内蒙古", false},
    {"广西壮族自治区", "广西", false},
    {"西藏自治区", "西藏", false},
    {"宁夏回族自治区", "宁夏", false},
    {"新疆维吾尔自治区", "新疆", false},
    {"香港特别行政区", "香港", true},
    {"澳门特别行政区", "澳门", true},
};

// Autonomous prefectures are called by their place name alone ("延边", "伊犁", "黔东南"); the
// peoples in the official name follow the place name.
const char* const kPeoples[] = {
    "蒙古", "哈萨克", "柯尔克孜", "维吾尔", "塔吉克", "朝鲜族", "土家族", "布依族", "哈尼族",
    "景颇族", "傈僳族", "纳西族", "拉祜族", "仫佬族", "毛南族", "仡佬族", "撒拉族", "东乡族",
    "保安族", "裕固族", "锡伯族", "达斡尔族", "鄂伦春族", "鄂温克族", "回族", "藏族", "羌族",
    "苗族", "侗族", "彝族", "白族", "傣族", "壮族", "瑶族", "黎族", "佤族", "土族", "满族",
    "畲族", "水族", "怒族", "京族",
};

// Misspellings in the library's data, so that the same city has one name in both its mobile and
// its fixed-line entries (and so finds its area code).
const char* const kCityAliases[][2] = {
    {"株州", "株洲"},
};

const int kMaxShortName = 10; // Sec and city are Text(10)

QString ShortCityName(QString name)
{
    name = name.trimmed();
    if (name.endsWith(QStringLiteral("自治州"))) {
        name.chop(3);
        int cut = int(name.size());
        for (const char* people : kPeoples) {
            const int i = int(name.indexOf(QString::fromUtf8(people)));
            if (i >= 2 && i < cut)
                cut = i;
        }
        name.truncate(cut);
    } else if ((name.endsWith(QStringLiteral("地区")) || name.endsWith(QStringLiteral("林区")))
               && name.size() > 3) {
        name.chop(2);
    } else if (name.endsWith(QStringLiteral("市")) && name.size() > 2) {
        name.chop(1);
    }
    // Leagues ("兴安盟") and counties ("索县") keep their suffix: without it the name is
    // ambiguous or a single character.
    for (const auto& alias : kCityAliases) {
        if (name == QString::fromUtf8(alias[0]))
            name = QString::fromUtf8(alias[1]);
    }
    return name.left(kMaxShortName);
}

// ---------------------------------------------------------------------------------------------
// Carriers

// The carriers' prefix lists, as the number processing tool knows them.
const char kMobileList[] = "134;135;136;137;138;139;147;148;150;151;152;157;158;159;155;172;178;"
                           "182;183;183;184;187;188;195;197;198;1703;1705;1706;";
const char kUnicomList[] = "130;131;132;145;155;156;166;167;171;175;176;185;186;196;"
                           "1704;1707;1708;1709;";
const char kTelecomList[] = "133;149;153;162;173;177;180;181;189;190;191;193;199;"
                            "1700;1701;1702;17400;17401;17402;17403;17404;17405;";

enum Carrier { NoCarrier = 0, Mobile, Unicom, Telecom };

QString CarrierName(int carrier)
{
    switch (carrier) {
    case Mobile:
        return QStringLiteral("中国移动");
    case Unicom:
        return QStringLiteral("中国联通");
    case Telecom:
        return QStringLiteral("中国电信");
    default:
        return QString();
    }
}

// Carrier of each seven-digit prefix 1300000..1999999 by the longest matching list entry.
class CarrierTable {
public:
    CarrierTable()
    {
        // The lists are applied in this order, a later list overriding an earlier one for the
        // same entry. 155 stands in both the Mobile and the Unicom list; it is a Unicom segment,
        // so a segment database (one carrier per range) gives it to China Unicom.
        Add(kMobileList, Mobile);
        Add(kUnicomList, Unicom);
        Add(kTelecomList, Telecom);
    }

    int Of(int prefix7) const
    {
        for (int digits = 7; digits >= 3; --digits) {
            int p = prefix7;
            for (int i = digits; i < 7; ++i)
                p /= 10;
            auto it = m_entries.find(std::make_pair(digits, p));
            if (it != m_entries.end())
                return it->second;
        }
        return NoCarrier;
    }

private:
    void Add(const char* list, int carrier)
    {
        const QStringList entries = QString::fromLatin1(list).split(QLatin1Char(';'),
                                                                    Qt::SkipEmptyParts);
        for (const QString& e : entries)
            m_entries[std::make_pair(int(e.size()), e.toInt())] = carrier;
    }

    std::map<std::pair<int, int>, int> m_entries; // (digits, prefix) -> carrier
};

// ---------------------------------------------------------------------------------------------
// Geocoder

// Answers like PhoneNumberOfflineGeocoder::GetDescriptionForNumber, as far as it matters for the
// segment table (an area description, or nothing). That call checks the number's validity with
// the library's patterns first, which costs more than the description itself; more than half of
// the prefixes have no area data at all, so the check is made only for those that have. The
// answers are the same as asking GetDescriptionForNumber for every prefix.
class AreaDescriber {
public:
    AreaDescriber()
        : m_util(PhoneNumberUtil::GetInstance())
        , m_locale("zh", "CN")
    {
    }

    // Index into regions() of the number's area, or -1 when the library knows no area for it.
    int RegionOf(uint64_t nationalNumber)
    {
        PhoneNumber number;
        number.set_country_code(86);
        number.set_national_number(nationalNumber);
        const std::string text = m_geocoder.GetDescriptionForValidNumber(number, m_locale);
        int region;
        auto it = m_known.find(text);
        if (it != m_known.end()) {
            region = it->second;
        } else {
            SegmentRegion parsed;
            region = -1;
            if (SplitRegionDescription(QString::fromStdString(text), &parsed)) {
                region = int(m_regions.size());
                m_regions.push_back(parsed);
            }
            m_known.emplace(text, region);
        }
        if (region < 0)
            return -1;
        const PhoneNumberUtil::PhoneNumberType type = m_util->GetNumberType(number);
        if (type == PhoneNumberUtil::UNKNOWN || !m_util->IsNumberGeographical(type, 86))
            return -1;
        return region;
    }

    bool IsFixedLine(uint64_t nationalNumber) const
    {
        PhoneNumber number;
        number.set_country_code(86);
        number.set_national_number(nationalNumber);
        const PhoneNumberUtil::PhoneNumberType type = m_util->GetNumberType(number);
        return type == PhoneNumberUtil::FIXED_LINE
            || type == PhoneNumberUtil::FIXED_LINE_OR_MOBILE;
    }

    const std::vector<SegmentRegion>& regions() const { return m_regions; }

private:
    const PhoneNumberUtil* m_util;
    PhoneNumberOfflineGeocoder m_geocoder;
    icu::Locale m_locale;
    std::unordered_map<std::string, int> m_known; // description -> region index or -1
    std::vector<SegmentRegion> m_regions;
};

QString CityKey(const QString& sec, const QString& city)
{
    return sec + QLatin1Char('/') + city;
}

// Long-distance area code of every city the fixed-line data names: each area code is probed
// with fixed-line numbers of seven and eight digits. A city named by several codes keeps the
// one whose description names it alone, then the one that names it first ("辽宁省沈阳市、
// 铁岭市、抚顺市" is Shenyang's code; Tieling has its own), then the smallest code.
QHash<QString, int> CityAreaCodes(AreaDescriber& describer)
{
    std::vector<int> codes{10};
    for (int c = 20; c <= 29; ++c)
        codes.push_back(c);
    for (int c = 310; c <= 999; ++c)
        codes.push_back(c);

    struct Choice {
        int rank;
        int code;
    };
    QHash<QString, Choice> best;
    for (int code : codes) {
        std::vector<int> seen;
        for (uint64_t scale : {uint64_t(1000000), uint64_t(10000000)}) {
            for (uint64_t first = 2; first <= 8; ++first) {
                const uint64_t national = uint64_t(code) * scale * 10 + first * scale;
                if (!describer.IsFixedLine(national))
                    continue;
                const int region = describer.RegionOf(national);
                if (region < 0 || std::find(seen.begin(), seen.end(), region) != seen.end())
                    continue;
                seen.push_back(region);
                const SegmentRegion& r = describer.regions()[size_t(region)];
                const QStringList& cities = r.cities;
                if (cities.isEmpty())
                    continue;
                for (int i = 0; i < cities.size(); ++i) {
                    const int rank = cities.size() == 1 ? 0 : (i == 0 ? 1 : 2);
                    const QString key = CityKey(r.sec, cities.at(i));
                    auto it = best.find(key);
                    if (it == best.end() || rank < it->rank
                        || (rank == it->rank && code < it->code))
                        best.insert(key, Choice{rank, code});
                }
            }
        }
    }
    QHash<QString, int> result;
    for (auto it = best.cbegin(); it != best.cend(); ++it)
        result.insert(it.key(), it.value().code);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Writing the table

const char kCreateVinfo[] = R"(CREATE TABLE vinfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT, HB INTEGER, HE INTEGER, Sec VARCHAR(10),
    city VARCHAR(10), Quhao INTEGER, Type VARCHAR(50), theDate DATETIME,
    city_county VARCHAR(255), province VARCHAR(255), zip VARCHAR(255), post VARCHAR(255)))";

// The range lookup walks this index from the greatest HB not above the prefix.
const char kCreateVinfoIndex[] = "CREATE INDEX IF NOT EXISTS vinfo_HB ON vinfo(HB)";

// What one row says about its prefixes; consecutive prefixes saying the same share a row.
struct RowValues {
    QString sec, city, type, cityCounty, province, zip;
    int quhao = 0; // 0: no area code known

    bool operator==(const RowValues& o) const
    {
        return sec == o.sec && city == o.city && type == o.type && cityCounty == o.cityCounty
            && province == o.province && zip == o.zip && quhao == o.quhao;
    }
};

QVariant TextValue(const QString& s)
{
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

const int kFirstPrefix = 1300000;
const int kLastPrefix = 1999999;

// The area of every seven-digit mobile prefix.
struct MobileAreas {
    std::vector<SegmentRegion> regions;
    std::vector<int> regionOf; // per prefix from kFirstPrefix: index into regions, or -1
};

// The geocoder takes most of the build's time, so the prefixes are split over the processor's
// cores, each part with its own geocoder (the library's number utility is thread-safe).
MobileAreas ProbeMobilePrefixes()
{
    const int count = kLastPrefix - kFirstPrefix + 1;
    const int parts = int(qBound(1u, std::thread::hardware_concurrency(), 4u));
    auto begin = [&](int part) { return int(qint64(count) * part / parts); };

    MobileAreas result;
    result.regionOf.assign(size_t(count), -1);
    std::vector<std::unique_ptr<AreaDescriber>> describers;
    for (int part = 0; part < parts; ++part)
        describers.push_back(std::make_unique<AreaDescriber>());
    auto probe = [&](int part) {
        AreaDescriber& describer = *describers[size_t(part)];
        for (int i = begin(part); i < begin(part + 1); ++i)
            result.regionOf[size_t(i)] = describer.RegionOf(uint64_t(kFirstPrefix + i) * 10000);
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < parts; ++part) {
        try {
            workers.emplace_back(probe, part);
        } catch (const std::system_error&) {
            probe(part); // no thread to be had: the part is probed here
        }
    }
    probe(0);
    for (std::thread& worker : workers)
        worker.join();

    // One list of regions: the indices of a part move up by the regions of the parts before it.
    int offset = 0;
    for (int part = 0; part < parts; ++part) {
        for (int i = begin(part); offset > 0 && i < begin(part + 1); ++i) {
            if (result.regionOf[size_t(i)] >= 0)
                result.regionOf[size_t(i)] += offset;
        }
        const std::vector<SegmentRegion>& regions = describers[size_t(part)]->regions();
        result.regions.insert(result.regions.end(), regions.begin(), regions.end());
        offset += int(regions.size());
    }
    return result;
}

bool WriteSegments(QSqlDatabase db, QString* error)
{
    QHash<QString, int> areaCodes;
    {
        AreaDescriber fixedLine;
        areaCodes = CityAreaCodes(fixedLine);
    }
    const MobileAreas areas = ProbeMobilePrefixes();
    const CarrierTable carriers;

    // Values per (region, carrier), computed once: a region recurs in thousands of prefixes.
    std::vector<std::vector<RowValues>> valuesOf(areas.regions.size());
    auto valuesFor = [&](int region, int carrier) -> const RowValues& {
        std::vector<RowValues>& perCarrier = valuesOf[size_t(region)];
        if (perCarrier.empty()) {
            const SegmentRegion& r = areas.regions[size_t(region)];
            RowValues base;
            base.sec = r.sec;
            base.province = r.province;
            if (!r.cities.isEmpty()) {
                base.city = r.cities.first();
                base.cityCounty = r.cityFullNames.first();
                const int code = areaCodes.value(CityKey(r.sec, base.city), 0);
                if (code > 0) {
                    base.quhao = code;
                    base.zip = QLatin1Char('0') + QString::number(code);
                }
            }
            for (int c = NoCarrier; c <= Telecom; ++c) {
                RowValues v = base;
                v.type = CarrierName(c);
                perCarrier.push_back(v);
            }
        }
        return perCarrier[size_t(carrier)];
    };

    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kCreateVinfo)))
        return Fail(error, q.lastError().text());
    if (!q.prepare(QStringLiteral(
            "INSERT INTO vinfo (HB, HE, Sec, city, Quhao, Type, theDate, city_county, province, "
            "zip, post) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return Fail(error, q.lastError().text());
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    const RowValues* run = nullptr;
    int runStart = 0;
    int previous = 0;
    auto flush = [&]() -> bool {
        if (!run)
            return true;
        q.bindValue(0, runStart);
        q.bindValue(1, previous);
        q.bindValue(2, TextValue(run->sec));
        q.bindValue(3, TextValue(run->city));
        q.bindValue(4, run->quhao > 0 ? QVariant(run->quhao) : QVariant());
        q.bindValue(5, TextValue(run->type));
        q.bindValue(6, today);
        q.bindValue(7, TextValue(run->cityCounty));
        q.bindValue(8, TextValue(run->province));
        q.bindValue(9, TextValue(run->zip));
        q.bindValue(10, QString(QLatin1String("")));
        if (!q.exec())
            return Fail(error, q.lastError().text());
        run = nullptr;
        return true;
    };

    // The library's mobile data is keyed by the first seven digits; the rest of the number does
    // not change the answer, so each prefix was probed with the number ending in 0000.
    for (int prefix = kFirstPrefix; prefix <= kLastPrefix; ++prefix) {
        const int region = areas.regionOf[size_t(prefix - kFirstPrefix)];
        const RowValues* values = region < 0 ? nullptr : &valuesFor(region, carriers.Of(prefix));
        if (run && (!values || !(*values == *run) || previous != prefix - 1)) {
            if (!flush())
                return false;
        }
        if (values && !run) {
            run = values;
            runStart = prefix;
        }
        previous = prefix;
    }
    if (!flush())
        return false;

    if (!q.exec(QString::fromLatin1(kCreateVinfoIndex)))
        return Fail(error, q.lastError().text());
    return true;
}

// Moves the finished file to its name. A file already there is kept aside until the new one is in
// place, so that a failing rename loses neither.
bool PutInPlace(const QString& tempPath, const QString& path, QString* error)
{
    // A journal left beside the name belongs to whatever database had the name before; SQLite
    // would replay it into the new file on opening and corrupt it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString stale = path + QLatin1String(suffix);
        if (QFileInfo::exists(stale) && !QFile::remove(stale))
            return Fail(error, QStringLiteral("cannot remove %1").arg(stale));
    }
    if (!QFileInfo::exists(path)) {
        if (QFile::rename(tempPath, path))
            return true;
        return Fail(error, QStringLiteral("cannot rename %1 to %2").arg(tempPath, path));
    }
    const QString aside = tempPath + QStringLiteral(".old");
    if (!QFile::rename(path, aside))
        return Fail(error, QStringLiteral("cannot replace %1").arg(path));
    if (!QFile::rename(tempPath, path)) {
        QFile::rename(aside, path);
        return Fail(error, QStringLiteral("cannot rename %1 to %2").arg(tempPath, path));
    }
    QFile::remove(aside);
    return true;
}

QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("velmora-segment-build-%1").arg(counter.fetchAndAddRelaxed(1));
}

// ---------------------------------------------------------------------------------------------
// Lookup

// The ranges of one connection's vinfo table, read into memory at the first lookup and kept as a
// child of the connection's driver so that they live exactly as long as the connection (and in
// its thread). The send window looks up every row it queues, and a query per lookup costs far
// more than a binary search. The program never writes the table while it is open; a connection
// closed and opened again (perhaps on another file) reads the table again.
class SegmentLookupCache : public QObject {
public:
    explicit SegmentLookupCache(QSqlDriver* driver)
        : QObject(driver)
    {
        setObjectName(Name());
    }

    static QString Name() { return QStringLiteral("velmora-segment-lookup"); }

    static SegmentLookupCache* Of(QSqlDriver* driver)
    {
        for (QObject* child : driver->children()) {
            if (child->objectName() == Name())
                if (auto* cache = dynamic_cast<SegmentLookupCache*>(child))
                    return cache;
        }
        return new SegmentLookupCache(driver);
    }

    // True while the ranges read belong to the connection as it is open now: closing the
    // connection finalizes every statement of it, the open marker below included.
    bool isCurrent() const { return m_loaded && Statement(); }
    // The cheaper check for a connection that is closed only by being removed (the data
    // module's): loaded, and the connection still open.
    bool isLoadedAndOpen() const
    {
        return m_loaded && static_cast<const QSqlDriver*>(parent())->isOpen();
    }

    bool Load(QSqlDatabase db)
    {
        m_loaded = false;
        m_ranges.clear();
        m_records.clear();
        m_marker = QSqlQuery(db);
        if (!m_marker.prepare(QStringLiteral("SELECT 1")))
            return false;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT HB, HE, Sec, city, post, zip, Type FROM vinfo "
                                   "WHERE HB IS NOT NULL AND HE IS NOT NULL ORDER BY HB")))
            return false;
        while (q.next()) {
            SegmentRecord rec;
            rec.sec = q.value(2).toString();
            rec.city = q.value(3).toString();
            rec.post = q.value(4).toString();
            rec.zip = q.value(5).toString();
            rec.type = q.value(6).toString();
            m_ranges.push_back(
                {q.value(0).toLongLong(), q.value(1).toLongLong(), 0, int(m_records.size())});
            m_records.push_back(std::move(rec));
        }
        // The highest end among each range and those before it: the search below the prefix
        // stops where no earlier range can reach it.
        qint64 reach = std::numeric_limits<qint64>::min();
        for (Range& r : m_ranges) {
            reach = std::max(reach, r.he);
            r.reachBefore = reach;
        }
        // Where the ranges span few enough segments (the built database covers 1300000 to
        // 1999999), every segment gets its record directly: one memory access per lookup
        // instead of a search. Ranges come in order of their start, so of overlapping ones the
        // one that starts last is written last and wins, as in the search.
        m_direct.clear();
        if (!m_ranges.empty()) {
            const qint64 first = std::max<qint64>(m_ranges.front().hb, 0);
            const qint64 last = std::min<qint64>(reach, 9999999);
            if (last >= first && last - first < kMaxDirect) {
                m_directFirst = first;
                m_direct.assign(size_t(last - first + 1), -1);
                for (const Range& r : m_ranges) {
                    for (qint64 seg = std::max(r.hb, first); seg <= std::min(r.he, last); ++seg)
                        m_direct[size_t(seg - first)] = r.record;
                }
            }
        }
        m_loaded = true;
        return true;
    }

    // The range holding the segment; of overlapping ones, the one that starts last.
    const SegmentRecord* Find(int segment) const
    {
        if (!m_direct.empty()) {
            const qint64 at = qint64(segment) - m_directFirst;
            if (at < 0 || at >= qint64(m_direct.size()))
                return nullptr;
            const int record = m_direct[size_t(at)];
            return record < 0 ? nullptr : &m_records[size_t(record)];
        }
        auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), qint64(segment),
                                   [](qint64 s, const Range& r) { return s < r.hb; });
        while (it != m_ranges.begin()) {
            --it;
            if (it->reachBefore < segment)
                break;
            if (it->he >= segment)
                return &m_records[size_t(it->record)];
        }
        return nullptr;
    }

private:
    struct Range {
        qint64 hb;
        qint64 he;
        qint64 reachBefore;
        int record;
    };

    sqlite3_stmt* Statement() const
    {
        const QSqlResult* result = m_marker.result();
        if (!result)
            return nullptr;
        const QVariant handle = result->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
            return nullptr;
        return *static_cast<sqlite3_stmt* const*>(handle.constData());
    }

    // At most 4 MB of direct entries.
    static constexpr qint64 kMaxDirect = 1 << 20;

    QSqlQuery m_marker;
    bool m_loaded = false;
    std::vector<int> m_direct;
    qint64 m_directFirst = 0;
    std::vector<Range> m_ranges;
    std::vector<SegmentRecord> m_records;
};

} // namespace

bool SplitRegionDescription(const QString& description, SegmentRegion* out)
{
    const QString text = description.trimmed();
    const ProvinceName* province = nullptr;
    int matched = 0;
    for (const ProvinceName& p : kProvinces) {
        for (const char* form : {p.official, p.shortName}) {
            const QString f = QString::fromUtf8(form);
            if (f.size() > matched && text.startsWith(f)) {
                province = &p;
                matched = int(f.size());
            }
        }
    }
    if (!province)
        return false;

    SegmentRegion r;
    r.sec = QString::fromUtf8(province->shortName);
    r.province = QString::fromUtf8(province->official);
    if (province->ownCity) {
        r.cities << r.sec;
        r.cityFullNames << r.province;
    } else {
        const QStringList parts = text.mid(matched).split(QStringLiteral("、"), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            const QString name = ShortCityName(part);
            if (name.isEmpty() || r.cities.contains(name))
                continue;
            r.cities << name;
            r.cityFullNames << part.trimmed();
        }
    }
    if (out)
        *out = r;
    return true;
}

bool BuildSegmentDatabase(const QString& path, QString* error)
{
    const QFileInfo target(path);
    if (target.isDir())
        return Fail(error, QStringLiteral("%1 is a folder").arg(path));
    if (!QDir().mkpath(target.absolutePath()))
        return Fail(error, QStringLiteral("cannot create the folder of %1").arg(path));

    // The table is written into a file beside the target and renamed into place only when it is
    // complete, so a failed build never leaves a half database under the real name.
    // (QTemporaryFile would leave the database readable by its owner only.)
    QString tempPath;
    for (int attempt = 0; tempPath.isEmpty(); ++attempt) {
        const QString candidate = QStringLiteral("%1.%2-%3.building")
                                      .arg(target.absoluteFilePath())
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(attempt);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            tempPath = candidate;
        else if (!file.exists() || attempt >= 100)
            return Fail(error, QStringLiteral("cannot create %1: %2")
                                   .arg(candidate, file.errorString()));
    }

    const QString connection = NewConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(tempPath);
        if (!db.open()) {
            Fail(error, db.lastError().text());
        } else {
            QSqlQuery pragma(db);
            // One transaction; the journal can stay in memory because a failed build discards
            // the whole file. synchronous=FULL makes the commit reach the disk before the rename.
            ok = pragma.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"))
                && pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            if (!ok)
                Fail(error, pragma.lastError().text());
            pragma.finish();
            if (ok && !db.transaction()) {
                ok = Fail(error, db.lastError().text());
            }
            if (ok) {
                ok = WriteSegments(db, error);
                if (ok && !db.commit())
                    ok = Fail(error, db.lastError().text());
                if (!ok)
                    db.rollback();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);

    if (ok)
        ok = PutInPlace(tempPath, target.absoluteFilePath(), error);
    if (!ok)
        QFile::remove(tempPath);
    return ok;
}

namespace {

// The segment of a number: its first seven digits, or -1 when it does not begin with seven ASCII
// digits (such a number never reaches the ranges).
int SegmentOf(const QString& number)
{
    if (number.size() < 7)
        return -1;
    int segment = 0;
    for (int i = 0; i < 7; ++i) {
        const QChar c = number.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        segment = segment * 10 + (c.unicode() - '0');
    }
    return segment;
}

bool FindInCache(const SegmentLookupCache& cache, int segment, const QString& number,
                 SegmentRecord* out)
{
    const SegmentRecord* found = cache.Find(segment);
    if (!found)
        return false;
    if (out) {
        *out = *found;
        out->number = number;
    }
    return true;
}

} // namespace

bool FindSegment(QSqlDatabase db, const QString& number, SegmentRecord* out)
{
    const int segment = SegmentOf(number);
    if (segment < 0 || !db.isValid() || !db.isOpen() || !db.driver())
        return false;
    SegmentLookupCache* cache = SegmentLookupCache::Of(db.driver());
    if (!cache->isCurrent() && !cache->Load(db))
        return false;
    return FindInCache(*cache, segment, number, out);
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
    const int segment = SegmentOf(number);
    if (segment < 0)
        return {};
    // The send window looks up every row it queues: the ranges of the data module's connection
    // are used straight away while that connection stays open, without asking for the
    // connection again each time. The data module opens a segment file only on a new
    // connection, and a connection removed takes its ranges with it.
    static QPointer<SegmentLookupCache> current;
    SegmentRecord rec;
    bool found;
    if (current && current->isLoadedAndOpen()) {
        found = FindInCache(*current, segment, number, &rec);
    } else {
        const QSqlDatabase db = dm->ADOConnection1();
        found = FindSegment(db, number, &rec);
        current = db.isOpen() && db.driver() ? SegmentLookupCache::Of(db.driver()) : nullptr;
    }
    if (!found)
        return {};
    emit SegmentLookupNotifier::Instance()->found(rec);
    return rec.city;
}
