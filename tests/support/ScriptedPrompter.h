// ScriptedPrompter: answers the program's questions from a script and records them.
// Queue answers in the order the questions will come; a question with nothing queued is
// answered with its default (message: the default button; choosers: cancel) and noted in
// unexpected(), so a test can assert that nothing surprising was asked.
//
//   auto* p = TestSeams::prompter();
//   p->answerButton("Don't Save");
//   p->answerFile("/tmp/x/a.QuillmarSettings");
//   window->close();
//   QCOMPARE(p->messages().at(0).text, "Save changes?");
//
// By default a question is answered at once. whileAsking() makes the next question behave
// as a real dialog does: it runs a nested event loop, the test acts from inside it (closes
// or deletes the window, lets a remote client's command run), then the answer is given:
//
//   QPointer<winTerm> w = ...;
//   p->answerButton("Save");
//   p->whileAsking([&] { w->deleteLater(); }, [&] { return !w; });
//   w->close();   // the close question runs the loop, in which the window goes
#pragma once

#include "platform/Prompter.h"

#include <QDialog>
#include <QObject>
#include <QList>
#include <QVariant>
#include <deque>
#include <functional>

class ScriptedPrompter final : public Prompter {
public:
    // Message answers: by caption (must be one of the buttons) or by index.
    void answerButton(const QString& caption) { m_answers.push_back(caption); }
    void answerIndex(int index) { m_answers.push_back(index); }
    // File and folder answers; an empty string cancels.
    void answerFile(const QString& path) { m_answers.push_back(path); }
    void answerFiles(const QStringList& paths) { m_answers.push_back(paths); }
    void answerColor(const std::optional<QColor>& c) { m_answers.push_back(c ? QVariant(*c) : QVariant()); }
    void answerFont(const std::optional<QFont>& f) { m_answers.push_back(f ? QVariant(*f) : QVariant()); }
    // Modal sub-dialogs: the handler may fill the dialog's fields and returns exec()'s result.
    void answerModal(std::function<int(QDialog&)> handler) { m_modalHandlers.push_back(std::move(handler)); }
    // Pop-up menus: the entry at a path of captions ("Port/COM3"; "" dismisses the menu),
    // or a handler that looks at the menu and picks.
    void answerMenu(const QString& path);
    void answerMenu(std::function<QAction*(QMenu&)> handler) { m_menuHandlers.push_back(std::move(handler)); }
    // The last menu shown, as lines: captions, "-" for separators, submenus indented by two
    // blanks, "[x] " before a checked entry and "(off) " before a disabled one.
    QStringList lastMenu() const { return m_lastMenu; }

    // The next question runs a QEventLoop. `during` is called from inside it; the loop then
    // runs until `until` holds (no condition: two rounds after `during` returned, so what it
    // queued runs in there too) and the question takes its queued answer. A question whose parent widget (or, for a modal,
    // the dialog itself) went meanwhile is dismissed, as Qt's dialogs are: -1, an empty
    // choice, Rejected, no menu entry. A loop still waiting after `timeoutMs` ends and is
    // noted in unexpected(). The question takes its answer before the loop runs, so one
    // asked from inside the loop takes the answer queued after it.
    void whileAsking(std::function<void()> during, std::function<bool()> until = {}, int timeoutMs = 10000);
    // The questions asked so far with a nested loop, and those dismissed because their
    // parent went while it ran.
    int nestedLoops() const { return m_nestedLoops; }
    int dismissed() const { return m_dismissed; }

    const QList<Message>& messages() const { return m_messages; }
    const QList<FileRequest>& fileRequests() const { return m_fileRequests; }
    QStringList questions() const { return m_questions; }  // every question, in order
    QStringList unexpected() const { return m_unexpected; }
    bool allAnswersUsed() const
    {
        return m_answers.empty() && m_modalHandlers.empty() && m_menuHandlers.empty() && m_nested.empty();
    }

    int message(const Message& m) override;
    QString openFile(const FileRequest& r) override;
    QStringList openFiles(const FileRequest& r) override;
    QString saveFile(const FileRequest& r) override;
    QString selectFolder(const FileRequest& r) override;
    std::optional<QColor> selectColor(const QColor& initial, const QString& title, QWidget* parent) override;
    std::optional<QFont> selectFont(const QFont& initial, const QString& title, QWidget* parent) override;
    int runModal(QDialog& dialog) override;
    QAction* popupMenu(QMenu& menu, const QPoint& at) override;

private:
    struct Nested {
        std::function<void()> during;
        std::function<bool()> until;
        int timeoutMs = 0;
    };

    std::optional<QVariant> next(const QString& question, QObject* watched, bool& gone);
    // Runs the nested loop queued for this question, if any; false when `watched` was set
    // and went while it ran.
    bool runNested(const QString& question, QObject* watched);

    std::deque<QVariant> m_answers;
    std::deque<std::function<int(QDialog&)>> m_modalHandlers;
    std::deque<std::function<QAction*(QMenu&)>> m_menuHandlers;
    QStringList m_lastMenu;
    QList<Message> m_messages;
    QList<FileRequest> m_fileRequests;
    QStringList m_questions;
    QStringList m_unexpected;
    std::deque<Nested> m_nested;
    int m_nestedLoops = 0;
    int m_dismissed = 0;
};
