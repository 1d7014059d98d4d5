#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;

// The program's message box: borderless, always on top, 400 x 206, centred on the screen, drawn
// on a background that drags the window. Returns 1 (accepted) only when OK closed it.
class TfWarnBox : public QDialog {
    Q_OBJECT
public:
    TfWarnBox(const QString& text, bool withCancel, const QString& caption,
              QWidget* parent = nullptr);

    QLabel* captionLabel() const { return m_caption; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_caption;
    QLabel* m_message;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_close;
    QPoint m_dragOffset;
};
