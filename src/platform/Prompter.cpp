#include "platform/Prompter.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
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

} // namespace

int RealPrompter::message(const Message& m)
{
    // On the heap and watched: the parent may be deleted while the box runs its event
    // loop, and takes the box with it.
    const QPointer<QMessageBox> box = new QMessageBox(toQt(m.icon), m.title, m.text, QMessageBox::NoButton, m.parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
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
    return QFileDialog::getOpenFileName(r.parent, r.title, startPath(r), r.filter);
}

QStringList RealPrompter::openFiles(const FileRequest& r)
{
    return QFileDialog::getOpenFileNames(r.parent, r.title, startPath(r), r.filter);
}

QString RealPrompter::saveFile(const FileRequest& r)
{
    return QFileDialog::getSaveFileName(r.parent, r.title, startPath(r), r.filter);
}

QString RealPrompter::selectFolder(const FileRequest& r)
{
    return QFileDialog::getExistingDirectory(r.parent, r.title, r.directory);
}

std::optional<QColor> RealPrompter::selectColor(const QColor& initial, const QString& title, QWidget* parent)
{
    const QColor c = QColorDialog::getColor(initial, parent, title);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> RealPrompter::selectFont(const QFont& initial, const QString& title, QWidget* parent)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, title);
    if (!ok)
        return std::nullopt;
    return f;
}

int RealPrompter::runModal(QDialog& dialog)
{
    return dialog.exec();
}

QAction* Prompter::popupMenu(QMenu& menu, const QPoint& at)
{
    return menu.exec(at);
}
