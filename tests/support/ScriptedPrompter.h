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
#pragma once

#include "platform/Prompter.h"

#include <QDialog>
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

    const QList<Message>& messages() const { return m_messages; }
    const QList<FileRequest>& fileRequests() const { return m_fileRequests; }
    QStringList questions() const { return m_questions; }  // every question, in order
    QStringList unexpected() const { return m_unexpected; }
    bool allAnswersUsed() const { return m_answers.empty() && m_modalHandlers.empty() && m_menuHandlers.empty(); }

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
    std::optional<QVariant> next(const QString& question);

    std::deque<QVariant> m_answers;
    std::deque<std::function<int(QDialog&)>> m_modalHandlers;
    std::deque<std::function<QAction*(QMenu&)>> m_menuHandlers;
    QStringList m_lastMenu;
    QList<Message> m_messages;
    QList<FileRequest> m_fileRequests;
    QStringList m_questions;
    QStringList m_unexpected;
};
