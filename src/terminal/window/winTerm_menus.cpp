// The window's menu items and menu commands: accessors that find each item of the
// window's menu bar by name, and the table that binds 42 item names to the window's
// _<name>_Action handlers, looked up without regard to letter case; the other commands go
// to the application's handlers, and a Select All that both leave to the focused text.
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "menus/MenuUpdate.h"
#include "menus/WinMenuItem.h"
#include "terminal/views/PlainView.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTextEdit>

namespace {

struct MenuHandlerRow {
    const char* name;
    bool (winTerm::*handler)();
};

const MenuHandlerRow kMenuHandlers[] = {
#define QM_MENU_HANDLER_ROW(name) {#name, &winTerm::_##name##_Action},
    QM_WINTERM_MENU_HANDLERS(QM_MENU_HANDLER_ROW)
#undef QM_MENU_HANDLER_ROW
};

}  // namespace

QAction* winTerm::menuItem(const char* name) const
{
    return menuBar()->findChild<QAction*>(QLatin1String(name));
}

#define QM_DEFINE_MENU_ITEM(name) \
    QAction* winTerm::name() const { return menuItem(#name); }
QM_WINTERM_MENU_ITEMS(QM_DEFINE_MENU_ITEM)
#undef QM_DEFINE_MENU_ITEM

WinMenuItem* winTerm::wNon() const
{
    return qobject_cast<WinMenuItem*>(menuItem("wNon"));
}

QAction* winTerm::UntitledSeparator(int index) const
{
    for (QAction* a : menuBar()->findChildren<QAction*>(QStringLiteral("UntitledSeparator")))
        if (controlIndex(a) == index)
            return a;
    return nullptr;
}

void winTerm::UpdateMenuBar()
{
    if (m_menuUpdater)
        m_menuUpdater->update();
}

void winTerm::AddMenuHandlers(winTerm* target)
{
    if (!target)
        return;
    for (const MenuHandlerRow& row : kMenuHandlers) {
        const QString name = QString::fromLatin1(row.name);
        target->m_menuHandlers.insert(name.toLower(), row.handler);
        target->m_menuHandlerNames.append(name);
    }
}

QStringList winTerm::menuHandlerNames() const
{
    return m_menuHandlerNames;
}

bool winTerm::HandleMenuCommand(const QString& name)
{
    // While a plain view has the focus, Paste sends the clipboard and Cut and Delete leave
    // the received text alone.
    QWidget* focus = focusWidget();
    if (focus && (focus->objectName() == QLatin1String("txtDataWrap") || focus->objectName() == QLatin1String("txtDataNoWrap"))) {
        if (name.compare(QLatin1String("EditPaste"), Qt::CaseInsensitive) == 0) {
            PasteText();
            return true;
        }
        if (name.compare(QLatin1String("EditCut"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("EditClear"), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (const auto handler = m_menuHandlers.value(name.toLower()))
        return (this->*handler)();
    return false;
}

bool winTerm::HandleStandardEditCommand(const QString& name)
{
    if (name.compare(QLatin1String("EditSelectAll"), Qt::CaseInsensitive) != 0)
        return false;
    QWidget* focus = focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->selectAll();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        text->selectAll();
        return true;
    }
    if (settings().ViewerMode != 0 || !txtData)
        return false;
    plainView().selectAll();
    return true;
}
