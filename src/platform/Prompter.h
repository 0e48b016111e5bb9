// Prompter: every question the program puts to a person goes through this one interface:
// message boxes, three-button dialogs, file and folder choosers, colour and font pickers and
// modal sub-dialogs. The application installs a real one (RealPrompter); tests install a
// scripted one that answers from a queue and records every question.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

class Prompter {
public:
    enum class Icon { None, Note, Caution, Stop, Question };

    struct Message {
        QString title;
        QString text;         // the main message
        QString explanation;  // smaller text under it; may be empty
        QStringList buttons{QStringLiteral("OK")};
        int defaultButton = 0;
        int cancelButton = -1;  // the button Escape presses; -1: none
        Icon icon = Icon::Note;
        QWidget* parent = nullptr;
        // Modal over its parent window alone: the program's other windows stay usable (a
        // message about one terminal leaves the one being typed in alone).
        bool withinParent = false;
        bool selectable = false;  // the texts can be selected and copied (an address to copy)
    };

    struct FileRequest {
        QString title;
        QString prompt;         // shown above the chooser: what to pick
        QString acceptCaption;  // the choosing button; empty: the toolkit's own
        QString directory;
        QString suggestedName;
        QString filter;  // Qt filter text, e.g. "Settings (*.QuillmarSettings)"
        QWidget* parent = nullptr;
    };

    virtual ~Prompter() = default;

    // Shows a message and returns the index of the button pressed, or -1 when dismissed.
    virtual int message(const Message& m) = 0;

    // The choosers return an empty result when the person cancels.
    virtual QString openFile(const FileRequest& r) = 0;
    virtual QStringList openFiles(const FileRequest& r) = 0;
    virtual QString saveFile(const FileRequest& r) = 0;
    virtual QString selectFolder(const FileRequest& r) = 0;
    virtual std::optional<QColor> selectColor(const QColor& initial, const QString& title, QWidget* parent) = 0;
    virtual std::optional<QFont> selectFont(const QFont& initial, const QString& title, QWidget* parent) = 0;

    // Runs a modal sub-dialog and returns QDialog::exec()'s result.
    virtual int runModal(QDialog& dialog) = 0;

    // Shows a pop-up menu at a screen point and returns the chosen entry; null when the
    // menu was dismissed.
    virtual QAction* popupMenu(QMenu& menu, const QPoint& at);

    // Questions, as against the windows a user works in: what the prompter asks (message
    // boxes, file, colour and font choosers, pop-up menus) and the dialogs marked as asking
    // one thing (a capture file's name, a transfer's protocol). A quit nobody can be asked
    // about answers them as their Cancel would. A chooser or dialog shown in answer to the
    // user's own input (Open, a Save As with a name half typed) is the user's, as the windows
    // they open are: no question; message boxes and menus always are.
    static void markAsQuestion(QWidget& dialog);
    static bool isQuestion(const QWidget* window);
    static bool openedByUser(const QWidget* window);
    // Asked over one of `windows`, or over a window one of them opened.
    static bool askedOver(const QWidget* question, const QList<QWidget*>& windows);
    // Whether the code running now answers the user's own key, click or request; the
    // application tells (none: never).
    static void setAnsweringUser(std::function<bool()> answering);
    static bool answeringUser();
    // Ends every question on screen as its Cancel would (a message box's escape button, a
    // chooser or a sub-dialog rejected; one without a Cancel closed unanswered), except those
    // asked over a window in `kept` or a window one of them opened. Each question's loop
    // returns once the event loop is back in it, and its code goes on with that answer.
    static void cancelQuestions(const QList<QWidget*>& kept);
};

// The desktop implementation: Qt's standard dialogs.
class RealPrompter final : public Prompter {
public:
    int message(const Message& m) override;
    QString openFile(const FileRequest& r) override;
    QStringList openFiles(const FileRequest& r) override;
    QString saveFile(const FileRequest& r) override;
    QString selectFolder(const FileRequest& r) override;
    std::optional<QColor> selectColor(const QColor& initial, const QString& title, QWidget* parent) override;
    std::optional<QFont> selectFont(const QFont& initial, const QString& title, QWidget* parent) override;
    int runModal(QDialog& dialog) override;
};
