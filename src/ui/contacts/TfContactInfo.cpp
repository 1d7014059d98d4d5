/*
 * Edits one ContactRow. The text fields are indexed by ContactText, and the sex, group and score
 * widgets sit beside them. SetGroups fills the group list and SetRow loads the widgets; row()
 * rebuilds a row from them over the stored m_row, so fields without a widget are kept. Checks
 * guards both buttons. "确定" closes the dialog with the row left for the caller. "保存后新增" stores the
 * row through the save step and clears the form for the next contact.
 */
#include "ui/contacts/TfContactInfo.h"

#include "core/base/Dialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>

namespace {

// Column widths of ContactInfo: the editor takes no more than the table keeps.
int MaxLength(ContactText f)
{
    // Any field not listed here takes 50 characters.
    switch (f) {
    case ContactText::Name:
    case ContactText::BirthDay:
    case ContactText::Mobile:
    case ContactText::Tel:
    case ContactText::Fax:
    case ContactText::QQ:
    case ContactText::theDate:
        return 20;
    case ContactText::Sex:
        return 6;
    case ContactText::Dep:
    case ContactText::job:
        return 30;
    default:
        return 50;
    }
}

} // namespace

TfContactInfo::TfContactInfo(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("fContactInfo"));
    setWindowTitle(QStringLiteral("联系人"));
    setModal(true);

    // The field widgets are built in ContactText order, so m_fields[i] belongs to ContactText i.
    // The sex entry also gets a line edit here, but row() never reads it.
    for (int i = 0; i < kContactTextCount; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ContactTextFieldName(static_cast<ContactText>(i)));
        edit->setMaxLength(MaxLength(static_cast<ContactText>(i)));
        m_fields[i] = edit;
    }
    // The birthday is free text and may be longer than the other short fields.
    field(ContactText::BirthDay)->setMaxLength(40);
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("Sex"));
    m_sex->addItems({QStringLiteral("未知"), QStringLiteral("男"), QStringLiteral("女")});
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("cbGroup"));
    m_score = new QDoubleSpinBox(this);
    m_score->setObjectName(QStringLiteral("Score"));
    // The whole double range is allowed, shown with two decimals.
    m_score->setRange(-DBL_MAX, DBL_MAX);
    m_score->setDecimals(2);
    m_counter = new QLabel(QStringLiteral("0"), this);
    m_counter->setObjectName(QStringLiteral("lbMobileCount"));
    m_counter->setStyleSheet(QStringLiteral("color: red;"));
    m_counter->setMinimumWidth(24);
    // Shows the mobile number's length in characters as it is typed. For example, "13800001111"
    // shows 11.
    connect(field(ContactText::Mobile), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_counter->setText(QString::number(text.size())); });

    auto* grid = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    // Each logical column takes two grid columns, label then widget. Example: put(1, 2, …) places
    // the label in grid column 4 and the widget in column 5; span widens only the widget.
    auto put = [&](int row, int col, const char* text, QWidget* w, int span = 1) {
        grid->addWidget(label(text), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span);
    };
    put(0, 0, "姓名", field(ContactText::Name));
    put(0, 1, "性别", m_sex);
    put(0, 2, "生日", field(ContactText::BirthDay));
    auto* mobileRow = new QWidget(this);
    auto* mobileLayout = new QHBoxLayout(mobileRow);
    mobileLayout->setContentsMargins(0, 0, 0, 0);
    mobileLayout->addWidget(field(ContactText::Mobile), 1);
    mobileLayout->addWidget(m_counter);
    put(1, 0, "手机", mobileRow);
    put(1, 1, "电话", field(ContactText::Tel));
    put(1, 2, "传真", field(ContactText::Fax));
    put(2, 0, "QQ", field(ContactText::QQ));
    put(2, 1, "MSN", field(ContactText::MSN));
    put(2, 2, "EMail", field(ContactText::EMail));
    put(3, 0, "单位名称", field(ContactText::CompanyName));
    put(3, 1, "部门", field(ContactText::Dep));
    put(3, 2, "职位", field(ContactText::job));
    put(4, 0, "积分", m_score);
    put(4, 1, "分组", m_group, 3);
    put(5, 0, "通讯地址1", field(ContactText::Addr1), 5);
    put(6, 0, "通讯地址2", field(ContactText::Addr2), 5);
    put(7, 0, "备注", field(ContactText::Remark), 5);
    put(8, 0, "其它一", field(ContactText::Other1));
    put(8, 1, "其它二", field(ContactText::Other2), 3);
    put(9, 0, "其它三", field(ContactText::Other3));
    put(9, 1, "其它四", field(ContactText::Other4), 3);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_saveNew = new QPushButton(QStringLiteral("保存后新增"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TfContactInfo::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveNew, &QPushButton::clicked, this, &TfContactInfo::btnSaveNewClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_saveNew);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TfContactInfo::SetGroups(const QVector<ContactGroup>& groups, qint64 preselect)
{
    m_group->clear();
    // The placeholder carries id 0. Checks refuses it and row() ignores it.
    m_group->addItem(QStringLiteral("请选择分组"), qint64(0));
    int chosen = 0;
    for (const ContactGroup& g : groups) {
        // count() before addItem is the index the new entry will get. Example: groups 5 and 7 with
        // preselect 7 give index 2. Only the first match is chosen.
        if (chosen == 0 && g.CatID == preselect)
            chosen = m_group->count();
        m_group->addItem(g.CatName, g.CatID);
    }
    m_group->setCurrentIndex(chosen);
}

void TfContactInfo::SetRow(const ContactRow& row)
{
    // The whole row is kept, so row() can return the fields that no widget shows.
    m_row = row;
    for (int i = 0; i < kContactTextCount; ++i)
        m_fields[i]->setText(row.text.at(i));
    const int sex = m_sex->findText(row[ContactText::Sex]);
    // A sex text that is not in the list shows as the first entry, "未知".
    m_sex->setCurrentIndex(sex < 0 ? 0 : sex);
    // A row without a score shows 0.
    m_score->setValue(row.hasScore ? row.Score : 0);
    // Set explicitly here, as well as through the textChanged handler, so the counter is correct
    // right after loading.
    m_counter->setText(QString::number(row[ContactText::Mobile].size()));
}

ContactRow TfContactInfo::row() const
{
    ContactRow r = m_row;
    for (int i = 0; i < kContactTextCount; ++i) {
        if (i != int(ContactText::Sex))
            r.text.set(i, m_fields[i]->text());
    }
    // Sex is read from the combo box, never from its line edit.
    r.Set(ContactText::Sex, m_sex->currentText());
    // A contact without points stays without them unless some are typed.
    r.hasScore = m_row.hasScore || m_score->value() != 0;
    r.Score = m_score->value();
    // With the placeholder chosen, CatID and hasCatID stay as they were in m_row.
    if (m_group->currentIndex() > 0) {
        r.CatID = m_group->currentData().toLongLong();
        r.hasCatID = true;
    }
    return r;
}

bool TfContactInfo::Checks()
{
    if (field(ContactText::Name)->text().isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("姓名不能为空"), false);
        return false;
    }
    if (field(ContactText::Mobile)->text().isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("手机不能为空"), false);
        return false;
    }
    // Index 0 is the placeholder, so only a real group passes.
    if (m_group->currentIndex() <= 0) {
        m_dialogs.ShowWarn(QStringLiteral("组别不能为空"), false);
        return false;
    }
    return true;
}

void TfContactInfo::btnOKClick()
{
    // A refused close keeps the dialog open with everything typed.
    if (Checks())
        accept();
}

void TfContactInfo::btnSaveNewClick()
{
    // Without a save step the form is still cleared, but nothing is stored.
    if (!Checks())
        return;
    ContactRow r = row();
    QString error;
    // On failure the warning shows the error and the typed row stays in the form.
    if (m_save && !m_save(&r, &error)) {
        m_dialogs.ShowWarn(error, false);
        return;
    }
    // The next contact starts empty, in the same group.
    SetRow(ContactRow());
    field(ContactText::Name)->setFocus();
}
