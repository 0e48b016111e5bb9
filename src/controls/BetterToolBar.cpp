/*
 * Keeps two parallel lists, the items and the action that stands for each on the Qt bar, so one
 * index must mean the same entry in both. InitializeButtons empties the bar through
 * RemoveButtonAt, then resolves each listed word to a filler or a window button and hands it to
 * AddButton. Clicks and menu choices both arrive at onTriggered, which turns them into this
 * class's own signals.
 */
#include "controls/BetterToolBar.h"

#include "controls/BetterToolBarModule.h"
#include "controls/BetterToolbarButton.h"

#include <QEvent>
#include <QMenu>
#include <QToolButton>

namespace {

struct Filler {
    const char* word;
    int style;
};
constexpr Filler kFillers[] = {{"Separator", 1}, {"Space", 5}, {"FlexSpace", 6}};

}  // namespace

BetterToolBar::BetterToolBar(QWidget* parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolBar::actionTriggered, this, &BetterToolBar::onTriggered);
}

void BetterToolBar::AddButton(BetterToolbarButton* button)
{
    QAction* shown = button;
    // The two spaces are blank widgets; the action addWidget returns for one goes into m_shown,
    // because the item itself is not put on the bar.
    if (button->ButtonStyle() == 5 || button->ButtonStyle() == 6) {
        auto* spacer = new QWidget(this);
        if (button->ButtonStyle() == 5)
            spacer->setFixedWidth(12);
        else
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        shown = addWidget(spacer);
    } else {
        addAction(button);
        if (auto* tool = qobject_cast<QToolButton*>(widgetForAction(button))) {
            if (button->ButtonStyle() == 3)
                tool->setPopupMode(QToolButton::MenuButtonPopup);
            // Lets eventFilter see the tool tip events. A separator has no QToolButton, so the
            // cast skips it.
            tool->installEventFilter(this);
        }
    }
    m_items.append(button);
    m_shown.append(shown);
}

void BetterToolBar::RemoveButtonAt(int index)
{
    BetterToolbarButton* item = m_items.takeAt(index);
    QAction* shown = m_shown.takeAt(index);
    removeAction(shown);
    if (shown != item)
        delete shown;  // the spacer's widget action, with its widget
    // The set holds only items InitializeButtons made, so a window's button is taken off the bar
    // but not deleted.
    if (m_fillers.remove(item))
        delete item;
}

void BetterToolBar::UpdateButtons(bool showLabels)
{
    for (int i = 0; i < Count(); ++i)
        ButtonAt(i)->Update(showLabels);
}

void BetterToolBar::InitializeButtons(const QString& list, const QList<BetterToolbarButton*>& buttons)
{
    // Backwards, so that a removal does not shift the indices still to come.
    for (int i = Count() - 1; i >= 0; --i)
        RemoveButtonAt(i);
    // An empty list holds no entry, not one empty entry.
    const QStringList entries = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
    for (int i = 0; i < entries.size(); ++i) {
        QString entry = entries.at(i);
        BetterToolbarButton* item = nullptr;
        for (const Filler& filler : kFillers) {
            if (entry.compare(QLatin1String(filler.word), Qt::CaseInsensitive) == 0) {
                // The position keeps filler names apart, or HasButton would drop the second one:
                // "New,Separator,Open,Separator" makes Separator1 and Separator3.
                item = new BetterToolbarButton(QLatin1String(filler.word) + QString::number(i), this);
                item->setButtonStyle(filler.style);
                m_fillers.insert(item);
                break;
            }
        }
        if (!item) {
            if (entry.compare(QLatin1String("SendFile"), Qt::CaseInsensitive) == 0)
                entry = QStringLiteral("SendFiles");
            item = BetterToolBarModule::GetToolButton(entry, buttons);
        }
        if (item && !HasButton(item))
            AddButton(item);
    }
}

bool BetterToolBar::HasButton(const BetterToolbarButton* button) const
{
    if (!button)
        return false;
    // Compares names, not pointers, so two different buttons whose names differ only in letter
    // case count as the same.
    for (const BetterToolbarButton* item : m_items) {
        if (item->Name().compare(button->Name(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void BetterToolBar::onTriggered(QAction* action)
{
    for (BetterToolbarButton* item : m_items) {
        if (item == action) {
            emit Action(item);
            return;
        }
    }
    // An action that is no item may be an entry of an item's menu. Only direct entries are
    // compared, so one from a submenu emits nothing.
    for (BetterToolbarButton* item : m_items) {
        if (QMenu* menu = item->menu<QMenu*>(); menu && menu->actions().contains(action)) {
            emit DropDownMenuAction(item, action);
            return;
        }
    }
}

bool BetterToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Qt falls back to the caption as tool tip; an empty HelpTag means no tool tip at all.
    if (event->type() == QEvent::ToolTip) {
        if (auto* tool = qobject_cast<QToolButton*>(watched)) {
            auto* button = qobject_cast<BetterToolbarButton*>(tool->defaultAction());
            // Returning true ends the event here, before the tool button can show its tip.
            if (button && button->HelpTag().isEmpty())
                return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
