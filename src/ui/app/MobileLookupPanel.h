#pragma once

#include <QFrame>

#include <array>

class Dialogs;
class QLabel;
class QLineEdit;
class QToolButton;
struct SegmentRecord;

// The main window's home-location lookup "手机归属地查询": the number box EditMobile (digits,
// Backspace and paste only; at most 11 characters), its search button and six result lines. The
// lines show every record the segment lookup finds, whoever asked for it (the send window's
// queue asks too).
class MobileLookupPanel : public QFrame {
    Q_OBJECT
public:
    explicit MobileLookupPanel(Dialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* searchButton() const { return m_search; }
    // The six values, in the order of the lines: number, province, city, postcode, area code,
    // type.
    QStringList values() const;

    void ClearValues();
    // The search of the button (and of the eleventh digit).
    void Search();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRecord(const SegmentRecord& record);
    void OnTextChanged(const QString& text);

    Dialogs& m_dialogs;
    QLineEdit* m_edit;
    QToolButton* m_search;
    std::array<QLabel*, 6> m_values{};
    bool m_searching = false;
};
