#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class Dialogs;
class NumberTool;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The number processing tool ("号码处理"): the work list on the left, the result list on the
// right, and the commands of NumberTool between and under them. The window only moves the two
// lists between its editors and the tool; every command is the tool's. "添加发送" hands the
// result list to `addToQueue` (the send window's AddNumbersToQueue) and closes the window.
//
// The tool (and so both lists) outlives the window's openings; the send window also runs the
// clipboard pipeline on the same tool without showing the window.
class TFSetText : public QDialog {
    Q_OBJECT
public:
    using AddToQueue = std::function<void(const QStringList&)>;

    TFSetText(NumberTool& tool, Dialogs& dialogs, AddToQueue addToQueue,
              QWidget* parent = nullptr);

    QPlainTextEdit* workEditor() const { return m_work; }
    QPlainTextEdit* resultEditor() const { return m_result; }
    QLineEdit* searchBox() const { return m_search; }
    QLineEdit* replaceBox() const { return m_replace; }
    QCheckBox* lineBreakBox() const { return m_lineBreak; }
    // A command button by its caption (">>", "去重复", "添加发送", ...); null when none.
    QPushButton* button(const QString& caption) const;
    // The work list's context menu commands: "取得重复的", "取没有重复的".
    void runContextCommand(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the editors into the tool, runs the command, and shows the lists again.
    void Run(const std::function<void()>& command, QPushButton* busyButton = nullptr);
    void PullLists();
    void PushLists();
    QPushButton* AddButton(const QString& caption, const std::function<void()>& command,
                           bool disableWhileRunning = false);

    NumberTool& m_tool;
    Dialogs& m_dialogs;
    AddToQueue m_addToQueue;
    QPlainTextEdit* m_work;
    QPlainTextEdit* m_result;
    QLineEdit* m_search;
    QLineEdit* m_replace;
    QCheckBox* m_lineBreak;
    QList<QPushButton*> m_buttons;
    bool m_running = false;
};
