#pragma once

#include "core/contacts/ImportSource.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// What "其它数据库" names: the kind of source and its connection string or file.
struct OtherDatabaseChoice {
    ImportSource::Kind kind = ImportSource::Kind::Odbc;
    QString text;
};

// The choice made last, kept for the rest of the run and offered again.
OtherDatabaseChoice& RememberedOtherDatabase();

// Names another data source: an ODBC connection string (for instance
// "DRIVER={SQLite3};Database=C:\客户.db" or a DSN), a SQLite database file, or an Access file.
class OtherDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit OtherDatabaseDialog(const OtherDatabaseChoice& start, QWidget* parent = nullptr);

    OtherDatabaseChoice choice() const;

    QComboBox* kindList() const { return m_kind; }
    QLineEdit* textField() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    void UpdateKind();
    void Browse();

    QComboBox* m_kind;
    QLineEdit* m_text;
    QPushButton* m_browse;
    QPushButton* m_ok;
};
