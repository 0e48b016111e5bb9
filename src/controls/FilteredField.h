// FilteredField: what the numeric and hex fields share. A one-line field that asks its
// subclass whether a typed key or a pasted text is refused, then passes the key to the
// owner's KeyDown handler (true from it refuses the key too). Paste by shortcut or context
// menu goes through the same check, and the field selects its text when it gets the focus
// (again once the click that gave it has placed the caret, or at the first key if sooner).
#pragma once

#include <QLineEdit>
#include <functional>

class FilteredField : public QLineEdit {
    Q_OBJECT
public:
    std::function<bool(const QString& key)> KeyDown;

    bool Event_KeyDown(const QString& key);
    // True when the clipboard's text was refused (nothing pasted).
    bool _EditPaste_Action();

protected:
    explicit FilteredField(QWidget* parent);

    virtual bool fieldRefusesKey(const QString& text, int selStart, int selLength, const QString& key) const = 0;
    virtual bool fieldRefusesPaste(const QString& clipboardText) const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The selection the focus made, again, while it is still owed.
    void takeFocusSelection();
    bool m_selectAgain = false;
};
