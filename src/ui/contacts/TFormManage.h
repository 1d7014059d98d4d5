#pragma once

#include "core/contacts/ContactSearch.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The condition search dialog "查询条件设置": one text field per searchable column, each with its
// check box "模糊查询" (checked: the value anywhere in the column), and the group list. Created
// once, it keeps what was typed for the whole run.
class TFormManage : public QDialog {
    Q_OBJECT
public:
    explicit TFormManage(QWidget* parent = nullptr);

    // Refills the group list: an empty entry, then the names. The chosen name stays chosen while
    // it is still there.
    void SetGroupNames(const QStringList& names);
    // The conditions as typed, in field order.
    QVector<Condition> Conditions() const;

    // The text field and check box of a field (null for the group field).
    QLineEdit* edit(ConditionField f) const { return m_edits[static_cast<int>(f)]; }
    QCheckBox* fuzzyBox(ConditionField f) const { return m_fuzzy[static_cast<int>(f)]; }
    QComboBox* groupBox() const { return m_group; }

private:
    std::array<QLineEdit*, kConditionFieldCount> m_edits{};
    std::array<QCheckBox*, kConditionFieldCount> m_fuzzy{};
    QComboBox* m_group = nullptr;
};
