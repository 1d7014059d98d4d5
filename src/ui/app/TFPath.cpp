/*
 * Implements a modal folder picker over a QFileSystemModel that shows folders and drives in a
 * single-column tree. The constructor selects the start folder first and connects the selection
 * signal afterwards, so only later moves change the title. The OK button copies selectedPath into
 * m_result before accepting, and Choose returns that result after exec.
 */
#include "ui/app/TFPath.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
QString DefaultStartFolder()
{
    // Falls back to the home folder when the platform reports no desktop location or the folder
    // does not exist on disk.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return desktop;
    return QDir::homePath();
}
} // namespace

TFPath::TFPath(const QString& startFolder, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFPath"));
    setWindowTitle(QStringLiteral("选择目录"));
    setModal(true);
    resize(420, 480);

    m_model = new QFileSystemModel(this);
    // AllDirs without Files lists folders only, and NoDotAndDotDot drops the . and .. entries.
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    // An empty root path makes the model start at the top of the file system, so the drives
    // appear.
    m_model->setRootPath(QString());

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Column 0 is the name; the other columns of the model are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setAnimated(false);
    // A double-click only expands the folder; choosing it still needs the OK button.
    connect(m_tree, &QTreeView::doubleClicked, m_tree,
            [this](const QModelIndex& index) { m_tree->expand(index); });

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // selectedPath is read at the moment of the click, so m_result is empty when no item is
        // current.
        m_result = selectedPath();
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);

    // The title reads "选择目录" until the user moves through the tree.
    selectPath(startFolder.isEmpty() ? DefaultStartFolder() : startFolder);
    // Connected after selectPath, so selecting the start folder leaves the title as set above.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFPath::onCurrentChanged);
}

QString TFPath::selectedPath() const
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return {};
    return QDir::toNativeSeparators(m_model->filePath(current));
}

void TFPath::selectPath(const QString& path)
{
    // For a path the model does not know, index returns an invalid index, and the selection stays
    // as it was.
    const QModelIndex index = m_model->index(QDir::cleanPath(path));
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->expand(index);
    m_tree->scrollTo(index);
}

void TFPath::onCurrentChanged()
{
    const QString path = selectedPath();
    setWindowTitle(path.isEmpty() ? QStringLiteral("选择目录") : path);
}

QString TFPath::Choose(QWidget* parent, const QString& startFolder)
{
    TFPath picker(startFolder, parent);
    // The return value of exec is ignored: any close other than OK leaves m_result empty.
    picker.exec();
    return picker.result();
}
