/*
 * Builds the condition search form from ConditionLabels: one grid row per condition field. The
 * group field gets a combo box; every other field gets a text box and a fuzzy check box.
 * Conditions() turns the current widget values into one Condition per field, in field order.
 * Because the dialog keeps its widgets, the values survive between showings.
 */
#include "ui/contacts/TFormManage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormManage::TFormManage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormManage"));
    setWindowTitle(QStringLiteral("查询条件设置"));
    setModal(true);
    auto* grid = new QGridLayout;
    const QStringList& labels = ConditionLabels();
    // ConditionLabels must hold at least kConditionFieldCount entries, since at() is used with
    // each field index.
    for (int i = 0; i < kConditionFieldCount; ++i) {
        grid->addWidget(new QLabel(labels.at(i), this), i, 0);
        // The group field leaves its entries in m_edits and m_fuzzy null, as the array's
        // value-initialisation set them.
        if (static_cast<ConditionField>(i) == ConditionField::Group) {
            m_group = new QComboBox(this);
            m_group->setObjectName(QStringLiteral("cbGroup"));
            m_group->setFixedWidth(400);
            // The empty first entry stands for "no group condition".
            m_group->addItem(QString());
            grid->addWidget(m_group, i, 1);
            continue;
        }
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setFixedWidth(400);
        m_fuzzy[i] = new QCheckBox(QStringLiteral("模糊查询"), this);
        // Every text condition starts as a fuzzy match.
        m_fuzzy[i]->setChecked(true);
        grid->addWidget(m_edits[i], i, 1);
        grid->addWidget(m_fuzzy[i], i, 2);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void TFormManage::SetGroupNames(const QStringList& names)
{
    // The chosen name is matched by text after the refill. If it is gone, the empty entry is
    // chosen.
    const QString chosen = m_group->currentText();
    m_group->clear();
    m_group->addItem(QString());
    m_group->addItems(names);
    const int i = m_group->findText(chosen);
    m_group->setCurrentIndex(i < 0 ? 0 : i);
}

QVector<Condition> TFormManage::Conditions() const
{
    QVector<Condition> conditions;
    for (int i = 0; i < kConditionFieldCount; ++i) {
        const auto f = static_cast<ConditionField>(i);
        if (f == ConditionField::Group)
            conditions.push_back({f, m_group->currentText(), false});
        else
            conditions.push_back({f, m_edits[i]->text(), m_fuzzy[i]->isChecked()});
    }
    return conditions;
}
