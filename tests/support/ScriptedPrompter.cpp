/*
 * Answers the program's questions from queues that a test fills beforehand. Messages and the file,
 * folder, color and font choosers share one answer queue through next(), while modal dialogs and
 * menus each have a queue of handlers. All of them pass through runNested(), which plays one
 * queued event loop, if there is one, and tells whether the object it watched survived. An answer
 * or handler leaves its queue before that loop runs, so a dismissed question has used up its entry
 * too.
 */
#include "ScriptedPrompter.h"

#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>

void ScriptedPrompter::whileAsking(std::function<void()> during, std::function<bool()> until, int timeoutMs)
{
    // Not tied to a kind of question: the next one asked takes it, be it a message, a chooser, a
    // modal dialog or a menu.
    m_nested.push_back({std::move(during), std::move(until), timeoutMs});
}

bool ScriptedPrompter::runNested(const QString& question, QObject* watched)
{
    if (m_nested.empty())
        return true;
    // Off the queue before the loop starts, so a question asked from inside `during` gets the next
    // entry, or none, and not this one again.
    const Nested nested = std::move(m_nested.front());
    m_nested.pop_front();
    ++m_nestedLoops;
    // Becomes null when the object is destroyed inside the loop; `watched` itself would then
    // dangle.
    const QPointer<QObject> target(watched);
    QEventLoop loop;
    bool timedOut = false;
    QTimer poll;
    poll.setInterval(5);
    // The loop is the context object of the callbacks here, so one still pending when the guard
    // ends the loop is dropped with it and never runs on dead locals.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (nested.until())
            loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Posted, as `during` has to run inside loop.exec(), where deferred deletes and nested
    // questions behave as under a real dialog.
    QTimer::singleShot(0, &loop, [&] {
        if (nested.during)
            nested.during();
        if (nested.until) {
            poll.start();
            return;
        }
        // Two more rounds, so what `during` queued (a deferred delete, say) runs in here.
        QTimer::singleShot(0, &loop, [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
    });
    guard.start(nested.timeoutMs);
    loop.exec();
    if (timedOut)
        m_unexpected << QStringLiteral("nested loop timed out: ") + question;
    // A question asked without a parent can't be dismissed. A timeout alone doesn't dismiss
    // either: the question still takes its answer.
    const bool present = !watched || target;
    if (!present)
        ++m_dismissed;
    return present;
}

std::optional<QVariant> ScriptedPrompter::next(const QString& question, QObject* watched, bool& gone)
{
    m_questions << question;
    // Taken before the nested loop: answers are queued in the order the questions are asked,
    // even when one is asked while another is still on screen.
    std::optional<QVariant> answer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // From here on a parent that went must not be touched; callers learn of it by `gone`, and a
    // dismissed question isn't noted as unexpected.
    gone = !runNested(question, watched);
    if (gone)
        return std::nullopt;
    if (!answer)
        m_unexpected << question;
    return answer;
}

int ScriptedPrompter::message(const Message& m)
{
    m_messages << m;
    bool gone = false;
    const auto answer = next(QStringLiteral("message: ") + m.text, m.parent, gone);
    if (gone)
        return -1;
    if (!answer)
        return m.defaultButton;
    // The type tells answerIndex() from answerButton(); an index is returned as queued, without a
    // check against the buttons.
    if (answer->typeId() == QMetaType::Int)
        return answer->toInt();
    // The caption must match exactly. An unknown one gives -1, as a dismissal does, but is noted.
    const int index = int(m.buttons.indexOf(answer->toString()));
    if (index < 0)
        m_unexpected << QStringLiteral("no button \"%1\" in: %2").arg(answer->toString(), m.text);
    return index;
}

QString ScriptedPrompter::openFile(const FileRequest& r)
{
    m_fileRequests << r;
    bool gone = false;
    return next(QStringLiteral("open file: ") + r.title, r.parent, gone).value_or(QVariant()).toString();
}

QStringList ScriptedPrompter::openFiles(const FileRequest& r)
{
    m_fileRequests << r;
    bool gone = false;
    const QVariant v = next(QStringLiteral("open files: ") + r.title, r.parent, gone).value_or(QVariant());
    if (gone)
        return {};
    // A single path queued with answerFile() is taken too, as a list of one.
    return v.typeId() == QMetaType::QStringList ? v.toStringList() : QStringList(v.toString());
}

QString ScriptedPrompter::saveFile(const FileRequest& r)
{
    m_fileRequests << r;
    bool gone = false;
    return next(QStringLiteral("save file: ") + r.title, r.parent, gone).value_or(QVariant()).toString();
}

QString ScriptedPrompter::selectFolder(const FileRequest& r)
{
    m_fileRequests << r;
    bool gone = false;
    return next(QStringLiteral("select folder: ") + r.title, r.parent, gone).value_or(QVariant()).toString();
}

std::optional<QColor> ScriptedPrompter::selectColor(const QColor&, const QString& title, QWidget* parent)
{
    bool gone = false;
    const QVariant v = next(QStringLiteral("select color: ") + title, parent, gone).value_or(QVariant());
    // Invalid for a dismissal, for an empty queue and for a queued cancel; the last holds an
    // invalid QVariant, so next() counts it as an answer and notes nothing.
    if (!v.isValid())
        return std::nullopt;
    return v.value<QColor>();
}

std::optional<QFont> ScriptedPrompter::selectFont(const QFont&, const QString& title, QWidget* parent)
{
    bool gone = false;
    const QVariant v = next(QStringLiteral("select font: ") + title, parent, gone).value_or(QVariant());
    if (!v.isValid())
        return std::nullopt;
    return v.value<QFont>();
}

int ScriptedPrompter::runModal(QDialog& dialog)
{
    // Built before the loop runs, since the dialog may be gone afterwards.
    const QString question = QStringLiteral("modal: ") + dialog.objectName();
    m_questions << question;
    std::function<int(QDialog&)> handler;
    if (!m_modalHandlers.empty()) {
        handler = std::move(m_modalHandlers.front());
        m_modalHandlers.pop_front();
    }
    // The dialog goes with its parent.
    if (!runNested(question, &dialog))
        return QDialog::Rejected;
    if (!handler) {
        m_unexpected << question;
        return QDialog::Rejected;
    }
    return handler(dialog);
}

namespace {

// Recurses into submenus, two blanks deeper each time. A disabled, checked entry "Log" in a
// submenu gives "  (off) [x] Log".
void describeMenu(const QMenu& menu, const QString& indent, QStringList& out)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent;
        if (!a->isEnabled())
            line += QStringLiteral("(off) ");
        if (a->isChecked())
            line += QStringLiteral("[x] ");
        out << line + a->text();
        if (QMenu* sub = a->menu())
            describeMenu(*sub, indent + QStringLiteral("  "), out);
    }
}

// Follows one caption per level: for Port, COM3 it finds "Port", enters its submenu and returns
// "COM3" there. Captions are compared whole, with any "&" in them, and the last of several equal
// ones wins. The final entry may itself have a submenu.
QAction* findMenuEntry(const QMenu& menu, const QStringList& path)
{
    const QMenu* at = &menu;
    for (qsizetype i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (!a->isSeparator() && a->text() == path.at(i))
                found = a;
        if (!found)
            return nullptr;
        if (i == path.size() - 1)
            return found;
        at = found->menu();
        if (!at)
            return nullptr;
    }
    return nullptr;
}

}  // namespace

void ScriptedPrompter::answerMenu(const QString& path)
{
    // The path is looked up only when the menu is shown. An entry that is absent or disabled gives
    // nullptr, as a dismissal does, and isn't noted in unexpected(). A caption that contains "/"
    // can't be reached this way; it needs the handler form.
    m_menuHandlers.push_back([path](QMenu& menu) -> QAction* {
        if (path.isEmpty())
            return nullptr;
        QAction* a = findMenuEntry(menu, path.split(QLatin1Char('/')));
        return a && a->isEnabled() ? a : nullptr;
    });
}

QAction* ScriptedPrompter::popupMenu(QMenu& menu, const QPoint&)
{
    // Described before the nested loop, so `during` can already read lastMenu(), and the text
    // outlives the menu.
    m_lastMenu.clear();
    describeMenu(menu, QString(), m_lastMenu);
    m_questions << QStringLiteral("menu");
    std::function<QAction*(QMenu&)> handler;
    if (!m_menuHandlers.empty()) {
        handler = std::move(m_menuHandlers.front());
        m_menuHandlers.pop_front();
    }
    if (!runNested(QStringLiteral("menu"), &menu))
        return nullptr;
    if (!handler) {
        m_unexpected << QStringLiteral("menu");
        return nullptr;
    }
    // The chosen action is only returned, not triggered here.
    return handler(menu);
}
