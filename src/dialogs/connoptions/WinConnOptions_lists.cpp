// The dialog's edited lists: keyword rules, transmit macros and their three choices, the
// forwarding targets and the toolbar items, with their shared key handler and their look.
#include "dialogs/connoptions/WinConnOptions.h"

#include "controls/Appearance.h"
#include "controls/BetterToolBarModule.h"
#include "controls/BetterToolbarButton.h"
#include "controls/NewBevelButton.h"
#include "controls/OptionsWidgets.h"
#include "controls/Picture.h"
#include "dialogs/connoptions/OptionsSubDialogs.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "terminal/settings/TerminalSettings.h"
#include "ui/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPainter>

namespace {

QColor connoptLineColour(const QWidget* w)
{
    return Appearance::isDark(w) ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9);
}

void connoptBottomLine(QPainter* g, const QRect& cell, const QColor& colour)
{
    // The bottom of a QRect is its last row of pixels, so the line stays inside the cell: with top
    // 20 and height 24 it is drawn at 43. The painter keeps this pen afterwards.
    g->setPen(colour);
    g->drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
}

}  // namespace

// ---- the shared key handler of the four editable lists ----

bool WinConnOptions::lKeywords_KeyDown(QWidget* sender, const QString& key)
{
    // The two characters are Backspace and Delete. Any other key is reported as not handled.
    if (key != QLatin1String("\x08") && key != QLatin1String("\x7f"))
        return false;
    // The list comes from sender because several lists share this handler. Only rows are removed
    // here; the settings follow when the matching get function reads the remaining rows on OK.
    Globals::DeleteSelectedRows(static_cast<OptionsList*>(sender), true);
    return true;
}

// ---- keyword rules ----

void WinConnOptions::lKeywords_Open(QWidget* sender)
{
    auto* list = static_cast<OptionsList*>(sender);
    // The factor leaves room around the text: a row height of 20 becomes 28. The same number is
    // the width of the second column, so the cell for the bullet is square.
    const int height = int(list->rowHeight() * 1.4);
    list->setDefaultRowHeight(height);
    list->setColumnWidths(QStringLiteral("*,") + QString::number(height));
}

void WinConnOptions::setKeywords()
{
    OptionsList* list = lKeywords();
    for (const KeywordFormatRef& rule : mWinTerm().settings().KeywordFormats) {
        // The cells start empty because UpdateKeywordsList fills them from the tags. The tag is
        // what counts afterwards: the painter, the editor and getKeywords all read the rule from
        // it and not from the text.
        list->insertRow(-1, {QString(), QString()});
        list->setRowTag(list->RowCount() - 1, QVariant::fromValue(rule));
    }
    UpdateKeywordsList();
}

bool WinConnOptions::getKeywords(TerminalSettings& s)
{
    OptionsList* list = lKeywords();
    QList<KeywordFormatRef>& rules = s.KeywordFormats;
    // The copy already holds the terminal's rules, so without clearing it three unchanged rules
    // would be stored as six. The rules are appended in row order, and a row without a rule is
    // passed over.
    rules.clear();
    for (int row = 0; row < list->RowCount(); ++row)
        if (KeywordFormatRef rule = list->rowTag(row).value<KeywordFormatRef>())
            rules.append(rule);
    return true;
}

void WinConnOptions::UpdateKeywordsList()
{
    OptionsList* list = lKeywords();
    for (int row = 0; row < list->RowCount(); ++row) {
        const KeywordFormatRef rule = list->rowTag(row).value<KeywordFormatRef>();
        if (!rule)
            continue;
        list->setCell(row, 0, rule->Text);
        // The bullet marks a rule that formats the whole line.
        list->setCell(row, 1, rule->FormatLine ? QStringLiteral("\u2022") : QString());
        list->setCellAlignment(row, 1, Qt::AlignRight);
    }
    // Colour, bold, italic and underline are read from the rule while painting. A change to these
    // alone leaves the cell text the same, so the list is repainted explicitly.
    list->viewport()->update();
}

void WinConnOptions::btnAddKeyword_Action(QWidget*)
{
    OptionsList* list = lKeywords();
    auto rule = std::make_shared<KeywordFormatSet>();
    const int selected = list->ListIndex();
    list->insertRow(selected, {QString(), QString()});
    // The new row goes in at the selected one and pushes it down; without a selection it goes to
    // the end. With five rows, selection 2 gives row 2, and no selection gives 6 - 1 = 5.
    const int row = selected < 0 ? list->RowCount() - 1 : selected;
    if (selected >= 0)
        list->setListIndex(-1);
    // The tag is set before the editor opens, so that UpdateKeywordsList can find the rule and
    // fill in the row once the rule has its text.
    list->setRowTag(row, QVariant::fromValue(rule));
    optionsSubDialogs().editKeywordFormat(*this, rule);
}

void WinConnOptions::btnDeleteKeyword_Action(QWidget*)
{
    Globals::DeleteSelectedRows(lKeywords(), true);
}

bool WinConnOptions::lKeywords_MouseDown(QWidget* sender, int, int y)
{
    const int row = static_cast<OptionsList*>(sender)->rowAt(y);
    // A press below the last row finds no row and disables the Delete button. The false result
    // leaves the press itself to the list.
    btnDeleteKeyword()->setEnabled(row >= 0);
    return false;
}

void WinConnOptions::lKeywords_DoubleClick(QWidget* sender)
{
    auto* list = static_cast<OptionsList*>(sender);
    // The selected row is used, not the position of the click. Without a selection, or for a row
    // without a rule, no editor opens.
    const int row = list->ListIndex();
    if (row < 0)
        return;
    if (const KeywordFormatRef rule = list->rowTag(row).value<KeywordFormatRef>())
        optionsSubDialogs().editKeywordFormat(*this, rule);
}

void WinConnOptions::lKeywords_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int, const QRect& cell)
{
    // The empty space below the last row gets no line.
    if (row >= 0 && row < static_cast<OptionsList*>(sender)->RowCount())
        connoptBottomLine(g, cell, connoptLineColour(sender));
}

void WinConnOptions::lKeywords_CellTextPaint(QWidget* sender, QPainter*, int row, int column, const QRect&,
                                             OptionsCellStyle& style)
{
    // Only the keyword is shown in the rule's own style, as a sample of it; the bullet in the
    // second column keeps the list's normal look.
    if (column != 0 || row < 0)
        return;
    if (const KeywordFormatRef rule = static_cast<OptionsList*>(sender)->rowTag(row).value<KeywordFormatRef>()) {
        style.color = rule->TextColor;
        style.bold = rule->Bold;
        style.italic = rule->Italic;
        style.underline = rule->Underline;
    }
}

// ---- transmit macros ----

void WinConnOptions::UpdateMacrosList()
{
    const TerminalSettings& x = mWinTerm().settings();
    const QStringList labels = OptionsRules::macroLabels(x.TxMacros);
    OptionsList* list = lTxMacros();
    // The method can run again while the dialog is open, so the old rows go first; otherwise each
    // macro would be listed twice.
    list->clear();
    for (const QString& label : labels)
        list->insertRow(-1, {label});
    // Two rows come before the macros in each of the three pop-ups, so the first label stands at
    // row 2 and label i at row i + 2. The index set below must count them too.
    QStringList rows{QStringLiteral("None"), QStringLiteral("-")};
    rows += labels;
    const std::pair<QComboBox*, QString> choices[] = {{popAutoStartTxMacro(), x.AutoRunMacro},
                                                      {popAutoPrefixTxMacro(), x.AutoPrefixMacro},
                                                      {popAutoPostfixTxMacro(), x.AutoPostfixMacro}};
    // The rows have to be in place before a choice can be selected, as an index into an empty
    // pop-up selects nothing.
    for (const auto& [popup, stored] : choices)
        setRows(popup, rows);
    for (const auto& [popup, stored] : choices)
        popup->setCurrentIndex(OptionsRules::macroChoiceRow(labels, stored));
}

void WinConnOptions::lTxMacros_Open(QWidget* sender)
{
    auto* list = static_cast<OptionsList*>(sender);
    list->setDefaultRowHeight(int(list->rowHeight() * 1.4));
}

void WinConnOptions::lTerminals_Open(QWidget* sender)
{
    auto* list = static_cast<OptionsList*>(sender);
    list->setDefaultRowHeight(int(list->rowHeight() * 1.4));
    list->header()->setDefaultAlignment(Qt::AlignCenter);
}

bool WinConnOptions::lTxMacros_MouseDown(QWidget*, int, int)
{
    return false;
}

void WinConnOptions::lTxMacros_CellBackgroundPaint(QWidget* sender, QPainter* g, int row, int column,
                                                   const QRect& cell)
{
    auto* list = static_cast<OptionsList*>(sender);
    const QColor colour = connoptLineColour(sender);
    g->setPen(colour);
    // The column lines are drawn without a check on the row, so they may continue through the
    // empty space, while the bottom line is kept to real rows. The last column has no line at its
    // right.
    if (column < list->columnCount() - 1)
        g->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    if (row >= 0 && row < list->RowCount())
        connoptBottomLine(g, cell, colour);
}

bool WinConnOptions::lTxMacros_HeaderBackgroundPaint(QWidget* sender, QPainter* g, int, const QRect& cell)
{
    const QColor fill = Appearance::isDark(sender) ? QColor(0x33, 0x33, 0x33) : QColor(0xE1, 0xE1, 0xE1);
    // One pixel stays free at the right and the bottom, which separates neighbouring header cells:
    // of a cell of 100 by 20, an area of 99 by 19 is filled.
    g->fillRect(cell.adjusted(0, 0, -1, -1), fill);
    return true;
}

void WinConnOptions::btnManageMacros_Action(QWidget*)
{
    optionsSubDialogs().manageMacros(*this);
}

// ---- forwarding ----

void WinConnOptions::setForwarding()
{
    const TerminalSettings& w = mWinTerm().settings();
    OptionsList* list = lTerminals();
    // The three stored lists become one row for each entry. Columns 0 and 1 are the source boxes R
    // and T, column 2 the terminal's name, columns 3 and 4 the destination boxes R and T.
    // getForwarding and btnAddTerm_MenuSelected rely on the same numbers.
    for (const OptionsRules::ForwardRow& f :
         OptionsRules::forwardRows(w.ForwardTerminals, w.ForwardSources, w.ForwardDestinations)) {
        list->insertRow(-1, {QString(), QString(), f.terminal, QString(), QString()});
        const int row = list->RowCount() - 1;
        list->setCellCheck(row, 0, f.sourceR);
        list->setCellCheck(row, 1, f.sourceT);
        list->setCellAlignment(row, 2, Qt::AlignLeft);
        list->setCellCheck(row, 3, f.destinationR);
        list->setCellCheck(row, 4, f.destinationT);
    }
}

bool WinConnOptions::getForwarding(TerminalSettings& w)
{
    OptionsList* list = lTerminals();
    QList<OptionsRules::ForwardRow> rows;
    // The values are given in the order of ForwardRow's fields, which is also the column order.
    // Swapping two of them would still compile where both are boxes, and would exchange their
    // meaning.
    for (int row = 0; row < list->RowCount(); ++row)
        rows.append({list->cellCheck(row, 0), list->cellCheck(row, 1), list->cell(row, 2), list->cellCheck(row, 3),
                     list->cellCheck(row, 4)});
    const OptionsRules::ForwardLists lists = OptionsRules::forwardLists(rows);
    // All three lists are replaced together, so a row deleted in the dialog disappears from each
    // of them.
    w.ForwardTerminals = lists.terminals;
    w.ForwardSources = lists.sources;
    w.ForwardDestinations = lists.destinations;
    return true;
}

bool WinConnOptions::lTerminals_MouseDown(QWidget* sender, int, int y)
{
    btnDeleteTerm()->setEnabled(static_cast<OptionsList*>(sender)->rowAt(y) >= 0);
    return false;
}

void WinConnOptions::btnDeleteTerm_Action(QWidget*)
{
    Globals::DeleteSelectedRows(lTerminals(), true);
}

bool WinConnOptions::btnAddTerm_MouseDown(QWidget* sender, int, int)
{
    auto* button = static_cast<NewBevelButton*>(sender);
    OptionsList* list = lTerminals();
    QStringList listed;
    for (int row = 0; row < list->RowCount(); ++row)
        listed << list->cell(row, 2);
    // The menu is built anew at each press, so it reflects the rows and windows of that moment.
    // This terminal's own window is left out whatever the case of its name, and so are the names
    // already listed.
    const QString own = mWinTerm().windowName();
    auto* menu = new QMenu(button);
    for (const QString& name : mWinTerm().terminalNames()) {
        if (name.compare(own, Qt::CaseInsensitive) == 0 || OptionsRules::indexOfText(listed, name) >= 0)
            continue;
        menu->addAction(name);
    }
    // The previous menu is fetched before it is replaced, and deleted only when control is back in
    // the event loop, in case it is still in use. As a child of the button it would otherwise stay
    // until the button goes, one more for each press.
    QMenu* old = button->Menu();
    button->setMenu(menu);
    if (old)
        old->deleteLater();
    return false;
}

void WinConnOptions::btnAddTerm_MenuSelected(QWidget*, QAction* item)
{
    if (!item)
        return;
    OptionsList* list = lTerminals();
    const int selected = list->ListIndex();
    list->insertRow(selected, {QString(), QString(), item->text(), QString(), QString()});
    const int row = selected < 0 ? list->RowCount() - 1 : selected;
    // The four boxes of a new row start cleared, so the user decides the directions. The name in
    // column 2 is skipped, as it has no box.
    for (int column : {0, 1, 3, 4})
        list->setCellCheck(row, column, false);
    list->setCellAlignment(row, 2, Qt::AlignLeft);
}

// ---- toolbar items ----

void WinConnOptions::setToolbarItems()
{
    OptionsTerminal& t = mWinTerm();
    // While the dialog is open the buttons show no tool tips; closing gives them back.
    BetterToolBarModule::ShowToolTips(t.toolbarButtons(), false);
    OptionsList* list = lToolbarButtons();
    list->setDefaultRowHeight(32);
    for (BetterToolbarButton* item : t.toolbarItems()) {
        if (!item)
            continue;
        // The row's text is also its entry in the stored configuration, which getToolbarItems
        // reads back from column 0. The tag set below carries the button itself, for the icon and
        // for leaving it out of the Add menu.
        list->insertRow(-1, {OptionsRules::toolbarRowText(item->ButtonStyle(), item->Name())});
        list->setRowTag(list->RowCount() - 1, QVariant::fromValue(item));
    }
}

bool WinConnOptions::getToolbarItems(TerminalSettings& s)
{
    OptionsList* list = lToolbarButtons();
    QStringList entries;
    for (int row = 0; row < list->RowCount(); ++row)
        entries << list->cell(row, 0);
    // Rows Connect, Space and Clear become "Connect,Space,Clear", in the order shown; an empty
    // list gives an empty text. The comma separates the entries, so a row's text must not contain
    // one.
    s.ToolbarConfig = entries.join(QLatin1Char(','));
    return true;
}

void WinConnOptions::lToolbarButtons_CellTextPaint(QWidget* sender, QPainter* g, int row, int, const QRect& cell,
                                                   OptionsCellStyle& style)
{
    auto* list = static_cast<OptionsList*>(sender);
    if (row < 0 || row >= list->RowCount())
        return;
    // The text starts 42 in from the left. An icon 16 wide is then drawn at (42 - 16) / 2 = 13,
    // and one 16 high in a row of 32 at 8 from the top. For an icon 48 wide the result would be
    // -3, so the minimum of 2 applies.
    style.textOffset = 42;
    // The icon sits in the middle of the room left of the text, clear of the list's edge.
    if (auto* button = list->rowTag(row).value<BetterToolbarButton*>())
        if (const PicturePtr icon = button->Icon())
            icon->draw(*g, QPointF(cell.left() + qMax(2, (style.textOffset - icon->width()) / 2),
                                   cell.top() + qMax(0, (cell.height() - icon->height()) / 2)));
    connoptBottomLine(g, cell, connoptLineColour(sender));
}

bool WinConnOptions::lToolbarButtons_MouseDown(QWidget* sender, int, int y)
{
    btnDelete()->setEnabled(static_cast<OptionsList*>(sender)->rowAt(y) >= 0);
    return false;
}

bool WinConnOptions::btnAdd_MouseDown(QWidget* sender, int, int)
{
    auto* button = static_cast<NewBevelButton*>(sender);
    OptionsList* list = lToolbarButtons();
    // Buttons are compared by pointer, through the tags of the rows, so one that is already listed
    // is not offered again. The three spacers are added to the menu without this check and can be
    // chosen repeatedly.
    QList<BetterToolbarButton*> listed;
    for (int row = 0; row < list->RowCount(); ++row)
        listed << list->rowTag(row).value<BetterToolbarButton*>();
    auto* menu = new QMenu(button);
    for (BetterToolbarButton* b : mWinTerm().toolbarButtons()) {
        if (!b || listed.contains(b))
            continue;
        // The name is the only link from the menu item back to its button: btnAdd_MenuSelected
        // looks the button up by this text.
        QAction* a = menu->addAction(b->Name());
        if (const PicturePtr icon = b->Icon())
            a->setIcon(icon->toIcon());
    }
    for (const char* spacer : {"Separator", "Space", "FlexSpace"})
        menu->addAction(QString::fromLatin1(spacer));
    QMenu* old = button->Menu();
    button->setMenu(menu);
    if (old)
        old->deleteLater();
    return false;
}

void WinConnOptions::btnAdd_MenuSelected(QWidget*, QAction* item)
{
    if (!item)
        return;
    OptionsList* list = lToolbarButtons();
    const QString text = item->text();
    BetterToolbarButton* button = nullptr;
    // A style other than 0 means the text names a spacer; 0 means a real button, which is looked
    // up among the toolbar's own.
    if (const int style = OptionsRules::spacerStyle(text)) {
        // Only the row's tag: the toolbar makes its own spacers from the configuration text.
        button = new BetterToolbarButton(text, list);
        button->setButtonStyle(style);
    } else {
        button = BetterToolBarModule::GetToolButton(text, mWinTerm().toolbarButtons());
    }
    // A name that matches no button adds no row, so an entry without a button behind it does not
    // get into the configuration this way.
    if (!button)
        return;
    const int selected = list->ListIndex();
    list->insertRow(selected, {text});
    // The tag must go to the row just inserted: the selected index if there was one, otherwise the
    // last. With four rows and none selected, that is 5 - 1 = 4.
    list->setRowTag(selected < 0 ? list->RowCount() - 1 : selected, QVariant::fromValue(button));
}

void WinConnOptions::btnDelete_Action(QWidget*)
{
    // A real button whose row is removed is offered by the Add menu again, because its tag is no
    // longer in the list.
    Globals::DeleteSelectedRows(lToolbarButtons(), true);
}
