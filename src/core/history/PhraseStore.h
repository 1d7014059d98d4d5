#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// A phrase category: one MsgCat row. CatID 1 is the root of the tree, 0 means "no category".
struct PhraseCategory {
    int CatID = 0;
    QString CatName;
    int PCatID = 0;
};

// A prepared message text: one CommonMSG row.
struct Phrase {
    int MSGID = 0;
    int CatID = 0;
    QString Content;
};

// The phrase library: categories (MsgCat) and phrases (CommonMSG). The phrase window asks and
// changes them only through here. Every value is bound; the failures carry the driver's message.
class PhraseStore {
public:
    static constexpr int kRootCatID = 1;

    explicit PhraseStore(const QSqlDatabase& db);

    // Every category, in table order (the tree is built from the parent ids).
    QVector<PhraseCategory> Categories(QString* error = nullptr) const;

    // The phrases of one category, not those of its subcategories. The root lists every phrase
    // of every category, and so does "no category" (0), as the window treats a node without id.
    QVector<Phrase> PhrasesOf(int catId, QString* error = nullptr) const;

    // A new category under parentId with the next free id (largest + 1, or 1 in an empty
    // table); the new id, or 0 when it could not be written.
    int AddCategory(int parentId, const QString& name, QString* error = nullptr);
    bool RenameCategory(int catId, const QString& name, QString* error = nullptr);
    // Removes only the category's own row: its phrases and subcategories keep theirs, so the
    // phrases still show under the root. The root itself is never removed.
    bool DeleteCategory(int catId, QString* error = nullptr);

    // The new phrase's id, or 0 when it could not be written.
    int AddPhrase(int catId, const QString& content, QString* error = nullptr);
    bool UpdatePhrase(int msgId, const QString& content, QString* error = nullptr);
    bool DeletePhrase(int msgId, QString* error = nullptr);

private:
    QSqlDatabase m_db;
};

// The fixed sample the phrase window previews a text with.
struct PhraseSample {
    QString name = QStringLiteral("钟予衡");
    QString sex = QStringLiteral("男");
    QString points = QStringLiteral("100");
};

// The placeholders a phrase may hold, in the order of the window's "插入动态字段" list after its
// first entry "请选择": name, sex (as a form of address), points.
QString PhrasePlaceholderFor(int listIndex);

// The form of address for a sex: "女" -> "女士", "男" -> "先生", anything else nothing.
QString AddressForSex(const QString& sex);

// The text with every "<%=N%>", "<%=S%>" and "<%=I%>" replaced from the sample (plain,
// case-sensitive replacement of all occurrences).
QString PreviewPhrase(const QString& text, const PhraseSample& sample = PhraseSample());
