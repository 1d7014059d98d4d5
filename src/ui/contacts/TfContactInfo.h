#pragma once

#include "core/contacts/ContactStore.h"

#include <QDialog>

#include <array>
#include <functional>

class Dialogs;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The contact editor: one contact typed in or changed, modal. The contact book fills the group
// list and hands over the row; after "确定" it stores the row it gets back, after any other close
// it drops it. "保存后新增" stores the row at once (through the store callback) and goes on with
// a new, empty contact in the same group.
class TfContactInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfContactInfo(Dialogs& dialogs, QWidget* parent = nullptr);

    // The group list: "请选择分组" (id 0) and then the given groups; the entry of preselect is
    // chosen, the first entry when preselect is not among them.
    void SetGroups(const QVector<ContactGroup>& groups, qint64 preselect);
    // The row the fields show; its ID says whether it is stored already.
    void SetRow(const ContactRow& row);
    // The row as typed, with the chosen group's id in CatID.
    ContactRow row() const;

    // Stores a row for "保存后新增"; returns false with the reason, the row then stays.
    using SaveStep = std::function<bool(ContactRow* row, QString* error)>;
    void SetSaveStep(SaveStep step) { m_save = std::move(step); }

    // The buttons.
    void btnOKClick();
    void btnSaveNewClick();

    QLineEdit* field(ContactText f) const { return m_fields[static_cast<int>(f)]; }
    QComboBox* sexBox() const { return m_sex; }
    QComboBox* groupBox() const { return m_group; }
    QDoubleSpinBox* scoreBox() const { return m_score; }
    QLabel* mobileCounter() const { return m_counter; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveNewButton() const { return m_saveNew; }

private:
    // The three required entries; the first that fails is reported.
    bool Checks();

    Dialogs& m_dialogs;
    SaveStep m_save;
    ContactRow m_row; // what is not shown in a field (ID, Sel) travels here
    std::array<QLineEdit*, kContactTextCount> m_fields{};
    QComboBox* m_sex = nullptr;
    QComboBox* m_group = nullptr;
    QDoubleSpinBox* m_score = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_saveNew = nullptr;
};
