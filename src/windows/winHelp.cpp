#include "windows/winHelp.h"

#include "dialogs/WinFind.h"
#include "menus/ApplicationMenu.h"
#include "menus/MainMenuDefinition.h"
#include "menus/MenuUpdate.h"
#include "platform/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "platform/WindowPlacement.h"
#include "prefs/AppPrefs.h"
#include "prefs/PreferencesNew.h"
#include "ui/Globals.h"
#include "windows/HelpPages.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

QPointer<winHelp>& winHelpInstance()
{
    static QPointer<winHelp> window;
    return window;
}

struct HelpMenuHandler {
    const char* name;
    bool (winHelp::*handler)();
};

// Bound by item name, in this order; other commands go to the application.
const HelpMenuHandler kHelpMenuHandlers[] = {
    {"FileCloseWindow", &winHelp::_FileCloseWindow_Action},
    {"FilePrint", &winHelp::_FilePrint_Action},
    {"FindFind", &winHelp::_FindFind_Action},
    {"FindFindNext", &winHelp::_FindFindNext_Action},
    {"EditCopy", &winHelp::_EditCopy_Action},
    {"EditSelectAll", &winHelp::_EditSelectAll_Action},
};

// The characters around `position` in its block that link to `href`: the link's whole text,
// whatever formats cut it into pieces. Qt's HTML reader marks only the first character of a
// link that also names an anchor (<a id=... href=...>) as an anchor; the rest keeps the
// address alone.
QTextCursor linkAround(QTextDocument* document, int position, const QString& href)
{
    const QTextBlock block = document->findBlock(position);
    int start = -1;
    int end = -1;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment piece = it.fragment();
        const bool linked = piece.charFormat().anchorHref() == href;
        const bool holds = piece.position() <= position && position < piece.position() + piece.length();
        if (!linked) {
            if (end >= 0)
                break;  // past the link
            start = -1;
            continue;
        }
        if (start < 0)
            start = piece.position();
        if (holds || end >= 0)
            end = piece.position() + piece.length();
    }
    QTextCursor link(document);
    if (start < 0 || end < 0)
        return link;
    link.setPosition(start);
    link.setPosition(end, QTextCursor::KeepAnchor);
    return link;
}

// The help page. Tab and Shift+Tab move from link to link: the link reached is selected whole
// as the text area's cursor, which tells screen readers the caret and the selection moved
// onto its text (Qt's own step marks what it finds without telling anyone). Return follows it.
class HelpBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    bool focusNextPrevChild(bool next) override
    {
        if (!QTextBrowser::focusNextPrevChild(next))
            return false;
        if (hasFocus())
            showLink();
        return true;
    }

private:
    void showLink()
    {
        const QTextCursor at = textCursor();
        if (!at.hasSelection())
            return;
        // The format after the selection's first character.
        QTextCursor first(document());
        first.setPosition(at.selectionStart() + 1);
        const QString href = first.charFormat().anchorHref();
        if (href.isEmpty())
            return;
        QTextCursor link = linkAround(document(), at.selectionStart(), href);
        if (!link.hasSelection())
            return;
        // The caret at the link's start, its text selected: a reader speaks it from there.
        const int start = link.selectionStart();
        const int end = link.selectionEnd();
        link.setPosition(end);
        link.setPosition(start, QTextCursor::KeepAnchor);
        // As the text area's own cursor: it tells readers the caret and the selection moved.
        setTextCursor(link);
    }
};

// Never stored (-1 in every field) or no size at all.
bool neverStored(const WindowSettings& w)
{
    return w.Width <= 0 || w.Height <= 0;
}

} // namespace

winHelp* winHelp::instance()
{
    if (!winHelpInstance()) {
        winHelpInstance() = new winHelp;
        winHelpInstance()->Event_Open();
    }
    return winHelpInstance();
}

winHelp* winHelp::current()
{
    return winHelpInstance();
}

winHelp::winHelp()
{
    setObjectName(QStringLiteral("winHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Help"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(640, 480);

    m_viewer = new HelpBrowser(this);
    m_viewer->setObjectName(QStringLiteral("HelpViewer"));
    m_viewer->setAccessibleName(QStringLiteral("Help Page"));
    m_viewer->setOpenExternalLinks(true);
    m_viewer->setOpenLinks(true);
    setCentralWidget(m_viewer);
    connect(m_viewer, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_viewer->documentTitle();
        if (!title.isEmpty())
            HelpViewer_TitleChanged(title);
    });

    connect(m_viewer, &QTextBrowser::copyAvailable, this, [this](bool yes) { m_copyAvailable = yes; });

    // The reduced bar: File, Edit, Window and Help. Each update enables by the items' own
    // setting, then the application's enabling (the Window menu too), then this window's.
    buildHelpWindowMenu(menuBar());
    auto* updater = new MenuUpdater(menuBar(), [this] { Event_EnableMenuItems(); });
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
        if (action->menu() || action->isSeparator())
            continue;
        connect(action, &QAction::triggered, this, [this, action] { HandleMenuCommand(action->objectName()); });
    }
    menuBar()->setVisible(true);
    updater->update();
}

void winHelp::Event_Open()
{
    const AppPrefs* app = AppPrefs::current();
    const WindowSettings stored = app ? app->Pref_WinHelp : WindowSettings{-1, -1, -1, -1};
    // Never stored: the window keeps its default size (640 x 480) and place.
    if (!neverStored(stored))
        PreferencesNew::ApplyWindowSettings(stored, this, true);
    loadPage(HelpPages::indexFile());
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void winHelp::loadPage(const QString& file)
{
    if (file.isEmpty())
        return;
    m_viewer->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

void winHelp::Show(const QString& topic)
{
    show();
    raise();
    activateWindow();
    mAnchor = topic;
    if (const QString page = HelpPages::topicFile(topic); !page.isEmpty())
        loadPage(page);
}

void winHelp::HelpViewer_TitleChanged(const QString& title)
{
    setWindowTitle(title);
}

void winHelp::keyPressEvent(QKeyEvent* event)
{
    // As a dialog's Escape, the help window's closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void winHelp::closeEvent(QCloseEvent* event)
{
    // The normal bounds, also for a maximised or minimised window.
    const QRect g = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
    if (AppPrefs* app = AppPrefs::current())
        app->Pref_WinHelp = WindowSettings{g.top(), g.left(), g.width(), g.height()};
    QMainWindow::closeEvent(event);
}

bool winHelp::HandleMenuCommand(const QString& name)
{
    for (const HelpMenuHandler& h : kHelpMenuHandlers)
        if (name.compare(QLatin1String(h.name), Qt::CaseInsensitive) == 0)
            return (this->*h.handler)();
    return ApplicationMenu::handle(name);
}

bool winHelp::_EditCopy_Action()
{
    m_viewer->copy();
    return true;
}

bool winHelp::_EditSelectAll_Action()
{
    m_viewer->selectAll();
    return true;
}

bool winHelp::_FileCloseWindow_Action()
{
    close();
    return true;
}

bool winHelp::_FilePrint_Action()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    QPointer<winHelp> self(this);
    if (seams().prompter().runModal(dialog) == QDialog::Accepted && self)
        m_viewer->print(&printer);
    return true;
}

QDialog* winHelp::makeFindDialog(winHelp* opener)
{
    return new WinFind(opener);
}

bool winHelp::_FindFind_Action()
{
    QPointer<winHelp> self(this);
    QPointer<QDialog> dialog = makeFindDialog(this);
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(dialog, true);
    ShowLocalModalWindow(dialog, true);
    if (self && dialog)
        dialog->deleteLater();
    return true;
}

bool winHelp::_FindFindNext_Action()
{
    if (SearchSuccessful && !SearchString.isEmpty())
        DoFind();
    return true;
}

void winHelp::findText(const QString& text)
{
    SearchString = text;
    DoFind();
}

void winHelp::DoFind()
{
    if (SearchString.isEmpty())
        return;
    bool found = m_viewer->find(SearchString);
    if (!found) {
        // Once more from the top.
        QTextCursor c = m_viewer->textCursor();
        c.movePosition(QTextCursor::Start);
        m_viewer->setTextCursor(c);
        found = m_viewer->find(SearchString);
    }
    SearchSuccessful = found;
    if (!found)
        seams().desktop().beep();
    Event_EnableMenuItems();
}

void winHelp::ShowLocalModalWindow(QDialog* dialog, bool modal)
{
    if (!dialog)
        return;
    const QRect g = geometry();
    placeWindow(dialog, QPoint(g.left() + (g.width() - dialog->width()) / 2, g.top() + 15));
    if (modal)
        seams().prompter().runModal(*dialog);
    else
        dialog->show();
}

void winHelp::Event_EnableMenuItems()
{
    const auto enable = [this](const char* name, bool on) {
        for (QAction* a : findChildren<QAction*>(QLatin1String(name)))
            a->setEnabled(on);
    };
    enable("FileCloseAll", !Globals::Windows().isEmpty());
    enable("FileCloseWindow", true);
    enable("EditCopy", m_copyAvailable);
    // Page search is offered here.
    enable("EditFind", true);
    enable("FindFind", true);
    enable("FindFindNext", SearchSuccessful);
    enable("FilePageSetup", false);
}
