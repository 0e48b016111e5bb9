// AccessibleRemoval: a text area's removal told to screen readers with the text removed.
// Qt's text areas tell a removal (or a replacement) as blanks of its length. Made right
// before the edit ends (the removal, or the end of the edit block that holds it), this tells
// the area's next change, when it removes `removed` at `at`, with that text; it looks at that
// one event only.
//
//   AccessibleRemoval told(view, 0, textThatGoes);
//   cursor.endEditBlock();
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>

class QWidget;

class AccessibleRemoval {
public:
    AccessibleRemoval(QWidget* area, int at, QString removed);
    ~AccessibleRemoval();
    AccessibleRemoval(const AccessibleRemoval&) = delete;
    AccessibleRemoval& operator=(const AccessibleRemoval&) = delete;

private:
    static void tell(QAccessibleEvent* event);
    void uninstall();

    QPointer<QWidget> m_area;
    int m_at;
    QString m_removed;
    bool m_installed = false;
    QAccessible::UpdateHandler m_previous = nullptr;
};
