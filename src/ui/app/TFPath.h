#pragma once

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

// The folder picker: a modal dialog titled "选择目录" with a tree of the file system's folders
// (folders only) and the button "确定". While the user moves through the tree the title shows the
// selected folder's full path. "确定" makes that path the result and closes; any other close
// leaves the result empty.
class TFPath : public QDialog {
    Q_OBJECT
public:
    // startFolder is selected and opened at first; the desktop (or the home folder) otherwise.
    explicit TFPath(const QString& startFolder = QString(), QWidget* parent = nullptr);

    // Shows the picker modally; the chosen folder, or the empty text.
    static QString Choose(QWidget* parent = nullptr, const QString& startFolder = QString());

    QString result() const { return m_result; }
    QString selectedPath() const;
    void selectPath(const QString& path);

    QTreeView* tree() const { return m_tree; }
    QPushButton* okButton() const { return m_ok; }

private:
    void onCurrentChanged();

    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QPushButton* m_ok;
    QString m_result;
};
