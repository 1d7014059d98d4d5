#pragma once

#include "core/send/SegmentNumbers.h"

#include <QWidget>

#include <array>
#include <functional>

class Dialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStringListModel;
class SendQueue;
class TfMbNumberBand;

// The tab "手机号码段发送": the numbers of a number segment ("选择号段" or typed), generated into a
// list that can be sorted, saved, reopened and added to the queue. Generation goes in slices with
// the window's events handled in between, so the window repaints, the bar moves and "停止" works.
class SegmentPage : public QWidget {
    Q_OBJECT
public:
    SegmentPage(SendQueue& queue, Dialogs& dialogs, QWidget* parent = nullptr);

    // Chooses a segment: true with the segment and its description after OK. By default the
    // segment picker window, created at first use and kept (it keeps its boxes between openings).
    using SegmentChooser = std::function<bool(QString* segment, QString* description)>;
    void setSegmentChooser(SegmentChooser chooser) { m_chooser = std::move(chooser); }
    // Whether "添加号码" pulls the number out of surrounding text (the first tab's option).
    void setExtractOption(std::function<bool()> extract) { m_extract = std::move(extract); }
    // "处理号码": the number tool of the window.
    void setNumberTool(std::function<void()> open) { m_openTool = std::move(open); }

    // Handlers, callable as the controls call them.
    void suiButton24Click(); // "选择号段"
    void suiButton13Click(); // "生成"
    void suiButton20Click(); // "停止"
    void suiButton26Click(); // "号码排序"
    void suiButton28Click(); // "清空所有号码"
    void suiButton21Click(); // "保存号码"
    void suiButton22Click(); // "打开号码"
    void suiButton29Click(); // "添加号码"
    void suiButton27Click(); // "处理号码"

    // A send run walks the queue: nothing may add to it meanwhile.
    void setSendRunning(bool running);
    bool generating() const { return m_generating; }

    QStringList numbers() const;
    QLineEdit* segmentEdit() const { return m_segment; }
    QCheckBox* digitBox(int digit) const { return m_digits.at(size_t(digit)); }
    QSpinBox* fromSpin() const { return m_from; }
    QSpinBox* toSpin() const { return m_to; }
    QListView* numberList() const { return m_list; }
    QLabel* countLabel() const { return m_count; }
    QLabel* segmentLabel() const { return m_segmentLabel; }
    QProgressBar* progressBar() const { return m_progress; }
    QCheckBox* skipDuplicatesBox() const { return m_skipDuplicates; }

signals:
    void numbersCollected(const QStringList& numbers);
    // Each slice of a generation: how far it got (for tests and the status line).
    void generationProgress(int value);

private:
    QPushButton* NewButton(const QString& caption);
    void SetNumbers(QStringList numbers);
    void RefreshCount();
    void RefreshEnabled();

    SendQueue& m_queue;
    Dialogs& m_dialogs;
    SegmentChooser m_chooser;
    std::function<bool()> m_extract;
    std::function<void()> m_openTool;
    TfMbNumberBand* m_picker = nullptr;
    QStringListModel* m_model = nullptr;
    bool m_sorted = false;
    bool m_stop = false;
    bool m_generating = false;
    bool m_sendRunning = false;

    QPushButton* m_choose = nullptr;
    QPushButton* m_sort = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_tool = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_stopButton = nullptr;
    QCheckBox* m_skipDuplicates = nullptr;
    QLineEdit* m_segment = nullptr;
    std::array<QCheckBox*, 10> m_digits{};
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_segmentLabel = nullptr;
    QProgressBar* m_progress = nullptr;
};
