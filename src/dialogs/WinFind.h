// WinFind and WinFindHex: the modal "Find..." dialogs. WinFind asks for the text to find in
// a terminal's plain-text view (or the help window); WinFindHex for the text or bytes to
// find in a terminal's hex view, with the plain/hex entry of the send-string window. Find
// writes the search into the opener (SearchString, FindPos 0 and, for the hex dialog,
// SearchFormat), runs the opener's DoFind and closes; Cancel changes nothing.
//
//   auto* d = new WinFindHex(terminal);
//   terminal->showOverTerminal(d, true);
#pragma once

#include "dialogs/SettingsSubDialog.h"

class HexEntryField;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class WinFind : public SettingsSubDialog {
    Q_OBJECT
public:
    explicit WinFind(QWidget* opener);

    QLineEdit* txtFind() const;
    QPushButton* btnCancel() const;
    QPushButton* btnFind() const;

    void btnFind_Action();
    void btnCancel_Action();

private:
    void Event_Open();
};

class WinFindHex : public SettingsSubDialog {
    Q_OBJECT
public:
    explicit WinFindHex(QWidget* opener);

    QPlainTextEdit* txtFind() const { return m_field; }
    QPushButton* btnCancel() const;
    QPushButton* btnFind() const;
    QRadioButton* radioStringFormat(int index) const;
    HexEntryField* entry() const { return m_entry; }

    void btnFind_Action();
    void btnCancel_Action();

private:
    void Event_Open();

    QPlainTextEdit* m_field = nullptr;
    HexEntryField* m_entry = nullptr;
};
