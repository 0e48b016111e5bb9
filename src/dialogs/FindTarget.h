// FindTarget: a window the find dialog searches in (a terminal window, the help window). The
// dialog shows the last search text and hands the new one back.
#pragma once

#include <QString>
#include <QWidget>

class FindTarget {
public:
    static FindTarget* of(QWidget* window) { return dynamic_cast<FindTarget*>(window); }

    virtual QString searchText() = 0;
    // Keeps `text` as the search text and finds it (a terminal from the top of its view).
    virtual void findText(const QString& text) = 0;

protected:
    ~FindTarget() = default;
};
