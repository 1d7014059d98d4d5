#pragma once

#include <QDialog>

class QTextBrowser;

// The user guide that comes with the program ("Velmora 使用指南"): logging in, sending from a
// file, the number tool, the segment lookup, backup, with pictures of the windows. "帮助" shows it
// whenever no help file of the installation opens, so the entry never does nothing.
class UserGuide : public QDialog {
    Q_OBJECT
public:
    explicit UserGuide(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return m_browser; }

    // Where the guide's page lies among the program's resources.
    static QUrl PageUrl();

private:
    QTextBrowser* m_browser;
};
