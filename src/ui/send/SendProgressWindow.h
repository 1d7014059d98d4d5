#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a send run: borderless, on top, centred, "正在准备发送短信..." over a
// smooth bar (PBar1), and "停止", which ends the run once the request in flight is answered.
// While an answer is slow to come it says so, with the seconds left of the time limit; then
// "停止" can be pressed a second time to give up waiting (that request's result stays unknown).
// It never blocks: the main window keeps repainting behind it.
class SendProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit SendProgressWindow(QWidget* parent = nullptr);

    void Start(int rows);
    void Step(int step);
    // The gateway has not answered yet; secondsLeft of the time limit remain.
    void ShowWaiting(int secondsLeft);

    QString captionText() const;

    QProgressBar* bar() const { return m_bar; }
    QPushButton* stopButton() const { return m_stop; }

signals:
    void stopRequested();
    // The window now says that it waits for the gateway.
    void waitingShown(int secondsLeft);

private:
    QLabel* m_caption;
    QProgressBar* m_bar;
    QPushButton* m_stop;
    int m_stopPresses = 0;
    bool m_waiting = false;

    void UpdateStopButton();
};
