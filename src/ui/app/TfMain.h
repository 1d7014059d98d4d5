#pragma once

#include <QMainWindow>

class TDMData;

// The main window that hosts every working window.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(TDMData* data, QWidget* parent = nullptr);

    // The head title: appTitle + " V" + the program's version.
    static QString HeadTitle();

private:
    TDMData* m_data;
};
