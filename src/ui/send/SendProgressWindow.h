#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a send run: borderless, on top, centred, "正在准备发送短信..." over a
// smooth bar (PBar1), and "停止", which ends the run once the request in flight is answered.
// It never blocks: the main window keeps repainting behind it.
class SendProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit SendProgressWindow(QWidget* parent = nullptr);

    void Start(int rows);
    void Step(int step);

    QProgressBar* bar() const { return m_bar; }
    QPushButton* stopButton() const { return m_stop; }

signals:
    void stopRequested();

private:
    QLabel* m_caption;
    QProgressBar* m_bar;
    QPushButton* m_stop;
};
