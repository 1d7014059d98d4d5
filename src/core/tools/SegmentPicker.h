#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The queries of the segment picker ("输入地区", "联通", "移动", "查询") on the number-segment table
// vinfo. The area is a bound value matched as a plain substring, so a quote, '%' or '_' typed
// into the box is looked for as it is and never breaks the statement.

struct SegmentPickerFilter {
    QString area;        // "输入地区"; empty: no area filter
    bool unicom = false; // "联通"
    bool mobile = true;  // "移动"
};

enum class SegmentPickerForm {
    OnShow, // at most 100 rows, the area matched against city only
    Search, // "查询": every matching row, the area matched against city or city_county
};

// One vinfo row as the picker grid shows it.
struct SegmentPickerRow {
    qint64 ID = 0;
    QVariant HB; // null when the row has no start segment
    QVariant HE;
    QString Sec;
    QString city;
    QString Type;
    QString city_county;
    QString zip;
    QString post;
};

// The picker grid's titles in column order: "开始号码", "结束号码", "地区", "城市", "类型", "县市",
// "区号", "邮编".
QStringList SegmentPickerTitles();
// The value of a row for a grid column (index into SegmentPickerTitles()).
QVariant SegmentPickerValue(const SegmentPickerRow& row, int column);

// Runs the picker query. On failure returns false with the driver's message in *error and leaves
// *rows empty.
bool QuerySegmentPicker(QSqlDatabase db, const SegmentPickerFilter& filter, SegmentPickerForm form,
                        QVector<SegmentPickerRow>* rows, QString* error = nullptr);

// What a click on a row puts into the picker: the segment box gets HB in decimal and the
// description city followed by Type. False (nothing changes) when the row has no HB.
bool SegmentPickerChoice(const SegmentPickerRow& row, QString* segment, QString* description);
