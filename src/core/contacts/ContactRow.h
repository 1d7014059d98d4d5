#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// The contact grid's columns, in grid order. Seq and CatName are not stored: the row number and
// the name of the contact's group.
enum class ContactColumn {
    Seq,
    Sel,
    Name,
    Sex,
    BirthDay,
    Mobile,
    Tel,
    Fax,
    QQ,
    MSN,
    EMail,
    CompanyName,
    Dep,
    job,
    Addr1,
    Addr2,
    Score,
    Remark,
    Other1,
    Other2,
    Other3,
    ID,
    Other4,
    theDate,
    CatName,
    Count
};
constexpr int kContactColumnCount = static_cast<int>(ContactColumn::Count);

// The grid titles, in grid order ("序号" twice: the row number and Other4).
const QStringList& ContactColumnTitles();
// The ContactInfo column behind a grid column; empty for Seq and CatName.
QString ContactFieldName(ContactColumn column);

// The text columns of ContactInfo a contact carries, in grid order.
enum class ContactText {
    Name,
    Sex,
    BirthDay,
    Mobile,
    Tel,
    Fax,
    QQ,
    MSN,
    EMail,
    CompanyName,
    Dep,
    job,
    Addr1,
    Addr2,
    Remark,
    Other1,
    Other2,
    Other3,
    Other4,
    theDate,
    Count
};
constexpr int kContactTextCount = static_cast<int>(ContactText::Count);
QString ContactTextFieldName(ContactText field);

// One ContactInfo row as the program holds it. Missing values (NULL) are null texts.
struct ContactRow {
    qint64 ID = 0;     // 0: not stored yet
    qint64 CatID = 0;
    bool hasCatID = false;
    double Score = 0;
    bool hasScore = false;
    QChar Sel = QLatin1Char('N'); // the local selection mark, as loaded or as changed since
    std::array<QString, kContactTextCount> text;

    const QString& operator[](ContactText f) const { return text[static_cast<int>(f)]; }
    QString& operator[](ContactText f) { return text[static_cast<int>(f)]; }
};

using ContactRows = QVector<ContactRow>;

// A row holds only implicitly shared texts and plain values: a grid of 100,000 rows grows by
// moving memory, not by moving every text one by one.
Q_DECLARE_TYPEINFO(ContactRow, Q_RELOCATABLE_TYPE);
