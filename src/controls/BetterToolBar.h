// BetterToolBar: the terminal window's toolbar. It shows a configurable subset of the
// window's own buttons in a configurable order, laid out from a comma-separated list of
// button names (letter case ignored; no blanks around the commas) with "Separator", "Space"
// and "FlexSpace" for fillers and "SendFile" read as "SendFiles". Names that match no button
// are skipped, and a name listed twice shows once. The window's buttons stay the window's;
// the bar makes and owns only the fillers, named by their word and position ("Separator3").
//
// Clicks come out as Action(button) and drop-down choices as DropDownMenuAction(button,
// entry); the window dispatches them by the button's Name.
//
//   bar->InitializeButtons(QStringLiteral("New,Open,Separator,PortMenu"), window->ToolBarButtons);
//   bar->UpdateButtons(showLabels);
#pragma once

#include <QList>
#include <QSet>
#include <QToolBar>

class BetterToolbarButton;

class BetterToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit BetterToolBar(QWidget* parent = nullptr);

    int Count() const { return int(m_items.size()); }
    BetterToolbarButton* ButtonAt(int index) const { return m_items.at(index); }
    void AddButton(BetterToolbarButton* button);
    void RemoveButtonAt(int index);

    void UpdateButtons(bool showLabels);
    void InitializeButtons(const QString& list, const QList<BetterToolbarButton*>& buttons);
    bool HasButton(const BetterToolbarButton* button) const;

signals:
    void Action(BetterToolbarButton* button);
    void DropDownMenuAction(BetterToolbarButton* button, QAction* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTriggered(QAction* action);

    QList<BetterToolbarButton*> m_items;
    QList<QAction*> m_shown;  // the action on the Qt bar for each item
    QSet<BetterToolbarButton*> m_fillers;  // made and owned by this bar
};
