#include "platform/Prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcPrompter, "quillmar.prompter", QtWarningMsg)

namespace {

QMessageBox::Icon toQt(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::None: return QMessageBox::NoIcon;
    case Prompter::Icon::Note: return QMessageBox::Information;
    case Prompter::Icon::Caution: return QMessageBox::Warning;
    case Prompter::Icon::Stop: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString startPath(const Prompter::FileRequest& r)
{
    if (r.suggestedName.isEmpty())
        return r.directory;
    if (r.directory.isEmpty())
        return r.suggestedName;
    return r.directory + QLatin1Char('/') + r.suggestedName;
}

// Puts the prompt above everything else of a chooser laid out on a grid.
void addPrompt(QFileDialog& dialog, const QString& prompt)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid || prompt.isEmpty() || dialog.findChild<QLabel*>(QStringLiteral("prompt")))
        return;
    struct Placed {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    QList<Placed> placed;
    const int width = grid->columnCount();
    while (grid->count() > 0) {
        Placed p{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
        p.item = grid->takeAt(0);
        placed << p;
    }
    auto* label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("prompt"));
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, width);
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rows, p.columns);
}

// Adds the prompt as the chooser shows, once Qt has decided between the desktop's chooser
// and its own (it falls back to its own when the desktop's fails to show). The desktop's
// chooser has no place for it.
class PromptAdder final : public QObject {
public:
    PromptAdder(QFileDialog* dialog, QString prompt) : QObject(dialog), m_prompt(std::move(prompt))
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            addPrompt(*static_cast<QFileDialog*>(watched), m_prompt);
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_prompt;
};

constexpr char kUsersOwn[] = "quillmarUsersOwn";

std::function<bool()>& answeringHook()
{
    static std::function<bool()> hook;
    return hook;
}

// Shown in answer to the user's own input: the user's window, not one of the program's
// questions.
void markIfUsers(QWidget& window)
{
    if (Prompter::answeringUser())
        window.setProperty(kUsersOwn, true);
}

// The desktop's chooser where its platform theme offers one (GTK, KDE, the portal), with
// its bookmarks, recent files and network places; else Qt's own, with the prompt above the
// files. The title and the choosing button's caption reach either.
QStringList runFileDialog(const Prompter::FileRequest& r, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    // On the heap and watched, as a message box: the parent may go while it runs.
    const QPointer<QFileDialog> dialog = new QFileDialog(r.parent, r.title, mode == QFileDialog::Directory ? r.directory : startPath(r),
                                                         mode == QFileDialog::Directory ? QString() : r.filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!r.acceptCaption.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, r.acceptCaption);
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
    new PromptAdder(dialog, r.prompt);
    markIfUsers(*dialog);
    qCInfo(lcPrompter) << "choosing:" << r.title;
    const int result = dialog->exec();
    if (!dialog)
        return {};
    const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    delete dialog.data();
    return chosen;
}

// A colour or font chooser: on the heap and watched, as a message box, since the parent may
// go while it runs. The choice, or none when cancelled.
template <class Picker, class Value>
std::optional<Value> runPicker(const Value& initial, const QString& title, QWidget* parent, Value (Picker::*chosen)() const)
{
    const QPointer<Picker> dialog = new Picker(initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    markIfUsers(*dialog);
    const int result = dialog->exec();
    if (!dialog)
        return std::nullopt;
    std::optional<Value> choice;
    if (result == QDialog::Accepted)
        choice = (dialog.data()->*chosen)();
    delete dialog.data();
    return choice;
}

} // namespace

int RealPrompter::message(const Message& m)
{
    // On the heap and watched: the parent may be deleted while the box runs its event
    // loop, and takes the box with it.
    const QPointer<QMessageBox> box = new QMessageBox(toQt(m.icon), m.title, m.text, QMessageBox::NoButton, m.parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    if (m.withinParent && m.parent)
        box->setWindowModality(Qt::WindowModal);
    box->setInformativeText(m.explanation);
    QList<QPushButton*> buttons;
    for (const QString& caption : m.buttons)
        buttons << box->addButton(caption, QMessageBox::ActionRole);
    if (m.defaultButton >= 0 && m.defaultButton < buttons.size())
        box->setDefaultButton(buttons[m.defaultButton]);
    if (m.cancelButton >= 0 && m.cancelButton < buttons.size())
        box->setEscapeButton(buttons[m.cancelButton]);
    if (m.selectable)  // both the message and the explanation under it
        for (QLabel* label : box->findChildren<QLabel*>())
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    qCInfo(lcPrompter) << "asking:" << m.text;
    box->exec();
    if (!box)
        return -1;
    const int pressed = int(buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton())));
    delete box.data();
    return pressed;
}

QString RealPrompter::openFile(const FileRequest& r)
{
    return runFileDialog(r, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList RealPrompter::openFiles(const FileRequest& r)
{
    return runFileDialog(r, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString RealPrompter::saveFile(const FileRequest& r)
{
    return runFileDialog(r, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}

QString RealPrompter::selectFolder(const FileRequest& r)
{
    return runFileDialog(r, QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}

std::optional<QColor> RealPrompter::selectColor(const QColor& initial, const QString& title, QWidget* parent)
{
    const std::optional<QColor> c = runPicker<QColorDialog>(initial, title, parent, &QColorDialog::selectedColor);
    if (c && !c->isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> RealPrompter::selectFont(const QFont& initial, const QString& title, QWidget* parent)
{
    return runPicker<QFontDialog>(initial, title, parent, &QFontDialog::selectedFont);
}

int RealPrompter::runModal(QDialog& dialog)
{
    markIfUsers(dialog);
    return dialog.exec();
}

QAction* Prompter::popupMenu(QMenu& menu, const QPoint& at)
{
    return menu.exec(at);
}

void Prompter::markAsQuestion(QWidget& dialog)
{
    dialog.setProperty("quillmarQuestion", true);
}

bool Prompter::isQuestion(const QWidget* window)
{
    if (!window)
        return false;
    if (openedByUser(window))
        return false;
    if (window->property("quillmarQuestion").toBool())
        return true;
    for (const char* kind : {"QMessageBox", "QFileDialog", "QColorDialog", "QFontDialog", "QMenu"})
        if (window->inherits(kind))
            return true;
    return false;
}

bool Prompter::openedByUser(const QWidget* window)
{
    return window && window->property(kUsersOwn).toBool();
}

void Prompter::setAnsweringUser(std::function<bool()> answering)
{
    answeringHook() = std::move(answering);
}

bool Prompter::answeringUser()
{
    return answeringHook() && answeringHook()();
}

bool Prompter::askedOver(const QWidget* question, const QList<QWidget*>& windows)
{
    for (const QWidget* over = question->parentWidget(); over; over = over->window()->parentWidget())
        if (windows.contains(over->window()))
            return true;
    return false;
}

void Prompter::cancelQuestions(const QList<QWidget*>& kept)
{
    QList<QPointer<QWidget>> questions;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && isQuestion(w) && !askedOver(w, kept))
            questions << w;
    for (const QPointer<QWidget>& w : std::as_const(questions)) {
        if (!w || !w->isVisible())
            continue;  // gone with one cancelled before it
        qCInfo(lcPrompter) << "cancelled:" << w->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(w.data()); box && box->escapeButton())
            box->escapeButton()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(w.data()))
            dialog->reject();
        // A question without a way to cancel is closed without an answer.
        if (w && w->isVisible())
            w->close();
    }
}
