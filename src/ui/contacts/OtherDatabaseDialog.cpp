/*
 * Lets the user name an outside import source, as a kind plus a connection string or file, and
 * keeps one shared choice for the whole run. The constructor starts from a given choice. choice()
 * reads the current widgets, and UpdateKind and Browse adjust the dialog whenever the kind or file
 * changes.
 */
#include "ui/contacts/OtherDatabaseDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OtherDatabaseChoice& RememberedOtherDatabase()
{
    // A function-local static: created on the first call and starting as ODBC with an empty text.
    // Every caller shares and edits the same object.
    static OtherDatabaseChoice choice;
    return choice;
}

OtherDatabaseDialog::OtherDatabaseDialog(const OtherDatabaseChoice& start, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("其它数据库"));
    m_kind = new QComboBox(this);
    m_kind->addItem(QStringLiteral("ODBC 连接字符串"), int(ImportSource::Kind::Odbc));
    m_kind->addItem(QStringLiteral("SQLite 数据库文件"), int(ImportSource::Kind::SqliteFile));
    m_kind->addItem(QStringLiteral("Access 数据库文件(*.mdb)"), int(ImportSource::Kind::AccessFile));
    m_text = new QLineEdit(this);
    m_text->setMinimumWidth(360);
    m_browse = new QPushButton(QStringLiteral("浏览..."), this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_text, 1);
    row->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("数据源类型"), m_kind);
    form->addRow(QStringLiteral("数据源"), row);
    auto* hint = new QLabel(
        QStringLiteral("ODBC 例: DRIVER={SQLite3};Database=/home/user/客户.db 或 DSN=客户库"), this);
    // Plain text, so the braces and slashes of the example are shown exactly as written.
    hint->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);

    const int at = m_kind->findData(int(start.kind));
    // A kind that is not in the list falls back to the first entry, ODBC.
    m_kind->setCurrentIndex(at < 0 ? 0 : at);
    m_text->setText(start.text);
    // Called once before the signal is connected, so the browse button already matches the
    // starting kind.
    UpdateKind();
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { UpdateKind(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

OtherDatabaseChoice OtherDatabaseDialog::choice() const
{
    // The text is trimmed, so spaces around a pasted path or connection string are dropped.
    return {ImportSource::Kind(m_kind->currentData().toInt()), m_text->text().trimmed()};
}

void OtherDatabaseDialog::UpdateKind()
{
    // A connection string cannot be picked from disk, so browsing is disabled only for ODBC.
    m_browse->setEnabled(choice().kind != ImportSource::Kind::Odbc);
}

void OtherDatabaseDialog::Browse()
{
    const QString filter = choice().kind == ImportSource::Kind::AccessFile
        ? QStringLiteral("access(*.mdb *.accdb);;所有文件(*)")
        : QStringLiteral("SQLite 数据库(*.db *.sqlite *.mdb);;所有文件(*)");
    // The current text serves as the starting path. A cancelled dialog returns an empty name and
    // leaves the field as it was.
    const QString file = QFileDialog::getOpenFileName(this, QString(), m_text->text(), filter);
    if (!file.isEmpty())
        m_text->setText(file);
}
