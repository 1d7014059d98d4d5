#pragma once

#include "core/contacts/ContactStore.h"
#include "core/send/ContactSend.h"

#include <QWidget>

#include <functional>

class Clock;
class ContactGrid;
class ContactGridFooter;
class ContactGridModel;
class Dialogs;
class GroupTree;
class QCheckBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidgetItem;
class SendQueue;

// The tab "通讯录发送" of the send window: the contact groups as a tree, the contacts of the chosen
// group (with every group below it) as a grid, and the commands that take their numbers into the
// queue or send each marked contact a text of its own. The rows and marks are the contact book's
// grid model over its store; the rules are in ContactSend.
class ContactGroupPage : public QWidget {
    Q_OBJECT
public:
    ContactGroupPage(const SendQueue& queue, Dialogs& dialogs, QWidget* parent = nullptr);

    // The handlers, as the controls call them.
    void eInputEditKeyPress(); // Enter in the search box
    void suiButton30Click();   // "全选"
    void suiButton31Click();   // "全否"
    void suiButton32Click();   // "反选"
    void suiButton19Click();   // "添加选中组"
    void suiButton10Click();   // "添加手机号码"
    void suiButton11Click();   // "添加小灵通号码"
    void N1Click();            // "添加电话号码"
    void N2Click();            // "添加电话那列的手机号码"
    void N3Click();            // "本日生日"
    void suiButton25Click();   // "发带姓名短信"
    void N8Click();            // "发送邮件"
    void QQ1Click();           // "QQ聊天"
    void QQ2Click();           // "查看选择的客户QQ在线情况"

    // Reads the groups again and shows the current contact group (what showing the window does).
    void Reopen();
    // Shows a group's contacts (every contact for the root group); what choosing a group in the
    // tree does. A click also makes it the program's current contact group.
    void ShowGroup(qint64 catId);
    bool LoadView(const ContactView& view);

    // While a send runs, nothing on the page may change the listed contacts or their marks.
    void setSendRunning(bool running);

    // How pages of the browser window are shown; the send window sets the real one.
    using PageShower = std::function<void(const QString& html)>;
    void setPageShower(PageShower shower) { m_showPage = std::move(shower); }
    void setClock(const Clock* clock) { m_clock = clock; }

    GroupTree* groupTree() const { return m_tree; }
    ContactGrid* grid() const { return m_grid; }
    ContactGridModel* model() const { return m_model; }
    ContactGridFooter* footer() const { return m_footer; }
    QLineEdit* searchEdit() const { return m_search; }
    QCheckBox* skipDuplicatesBox() const { return m_skipDuplicates; }
    QProgressBar* progress() const { return m_progress; }
    QMenu* gridMenu() const { return m_menu; }
    QPushButton* button(const QString& caption) const;
    const ContactView& currentView() const { return m_view; }

signals:
    void numbersCollected(const QStringList& numbers);
    // "发带姓名短信": the window runs the named send with its message and send mode.
    void namedSendRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddNumbers(ContactNumberSource source, bool progress);
    void Show(const QString& page);
    ContactStore Store() const;

    const SendQueue& m_queue;
    Dialogs& m_dialogs;
    const Clock* m_clock = nullptr;
    ContactGridModel* m_model;
    ContactView m_view;
    GroupNames m_groupNames;
    PageShower m_showPage;
    quint64 m_loadGeneration = 0;

    GroupTree* m_tree = nullptr;
    ContactGrid* m_grid = nullptr;
    ContactGridFooter* m_footer = nullptr;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_skipDuplicates = nullptr;
    QProgressBar* m_progress = nullptr;
    QMenu* m_menu = nullptr;
    QVector<QPushButton*> m_buttons;
};
