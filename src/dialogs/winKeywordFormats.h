// winKeywordFormats: the modeless "Keyword Format" dialog in which the connection options
// dialog's user edits one keyword-highlighting rule. It edits the very rule object the
// options dialog's list row holds (shared with the terminal's rules), not a copy: OK writes
// the controls into it and asks the options dialog to refresh its list; Cancel writes
// nothing. Both are refused while the colour well's picker is open. A preview label shows
// the keyword in the chosen colour and styles.
//
// The dialog belongs to the options dialog's terminal window, not to the options dialog:
// it may outlive the options dialog, and its OK then still writes the rule and touches the
// closed dialog no more. It deletes itself when it closes.
//
//   auto* d = new winKeywordFormats(options, rule);
//   options->ShowLocalModalWindow(d, false);
#pragma once

#include "dialogs/SettingsSubDialog.h"

#include <memory>

class KeywordFormatSet;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SmartColorWell;

class winKeywordFormats final : public SettingsSubDialog {
    Q_OBJECT
public:
    winKeywordFormats(WinConnOptions* opener, std::shared_ptr<KeywordFormatSet> rule);

    const std::shared_ptr<KeywordFormatSet> mKeywordFormat;

    QPushButton* btnCancel() const;
    QPushButton* btnOK() const;
    QLabel* labText() const;
    QLineEdit* txtText() const;
    QLabel* labColor() const;
    SmartColorWell* cColor() const;
    QCheckBox* chkBold() const;
    QLabel* labPreview() const;
    QCheckBox* chkItalic() const;
    QCheckBox* chkUnderline() const;
    QCheckBox* chkFormatLine() const;
    QCheckBox* chkCaseSensitive() const;

    void UpdatePreview();

private:
    void Event_Open();
    bool refusedWhilePicking();
    void btnOK_Action();
    void btnCancel_Action();
};
