// TxMacroMenuItem: one item of a macro menu. It carries the macro text of one record and the
// terminal window that runs it; choosing it starts the macro on that window, or aborts the
// running macro when its label is "Abort current macro". The placeholder "No Macros defined"
// has no window and does nothing.
#pragma once

#include <QAction>
#include <QPointer>
#include <QString>
#include <QWidget>

class TxMacroMenuItem : public QAction {
    Q_OBJECT
public:
    // A plain item with this text and no macro (the placeholder).
    TxMacroMenuItem(const QString& text, QObject* parent);
    // The item of a macro record of `term`: its label (shortened past 40 characters) as text.
    TxMacroMenuItem(const QString& macroRecord, QWidget* term, QObject* parent);
    ~TxMacroMenuItem() override;

    QString mMacro;
    QPointer<QWidget> mWinTerm;  // the terminal window (a MacroTarget)
    QString label() const { return m_label; }

    // The choose handler; never handles the choice (false).
    bool Event_Action();

private:
    QString m_label;  // the label as shown, without the mnemonic escaping of the text
};
