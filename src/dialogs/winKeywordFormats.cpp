/*
 * Edits one keyword rule through a set of controls and a live preview. Event_Open copies the rule
 * into the controls, UpdatePreview redraws the sample from the controls alone, and btnOK_Action
 * copies the controls back. Until OK the rule is only read, so the preview never affects the
 * terminal's highlighting. Both buttons first pass through refusedWhilePicking(), which can keep
 * the dialog open.
 */
#include "dialogs/winKeywordFormats.h"

#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/connoptions/WinConnOptions.h"
#include "dialogs/engine/DialogBinding.h"
#include "terminal/settings/KeywordFormatSet.h"
#include "ui/Globals.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace KF = DialogFlag;
using KK = DialogKind;

constexpr const char* kFormatLineTip =
    "Apply format to line ending\n\nIf checked, the keyword formatting will be applied to not only the keyword as well "
    "as the following text until the end of the line.";

constexpr DialogRow kKeywordControls[] = {
    {KK::Label, "labPreview", -1, "", 20, 20, 240, 20, -1, "Preview", KF::AlignCenter},
    {KK::Label, "labText", -1, "", 20, 59, 67, 20, -1, "Text:"},
    {KK::TextField, "txtText", -1, "", 100, 59, 160, 22, 2},
    {KK::Label, "labColor", -1, "", 20, 86, 67, 20, -1, "Color:"},
    {KK::ColorWell, "cColor", -1, "", 100, 87, 64, 22, 8},
    {KK::CheckBox, "chkBold", -1, "", 20, 114, 67, 20, 3, "Bold"},
    {KK::CheckBox, "chkItalic", -1, "", 100, 114, 72, 20, 4, "Italic"},
    {KK::CheckBox, "chkUnderline", -1, "", 180, 114, 80, 20, 5, "Underline"},
    {KK::CheckBox, "chkCaseSensitive", -1, "", 20, 146, 229, 20, 7, "Case Sensitive"},
    {KK::CheckBox, "chkFormatLine", -1, "", 20, 178, 229, 20, 6, "Apply format to line ending", 0, kFormatLineTip},
    {KK::PushButton, "btnCancel", -1, "", 88, 220, 80, 20, 0, "Cancel", KF::CancelButton},
    {KK::PushButton, "btnOK", -1, "", 180, 220, 80, 20, 1, "OK", KF::DefaultButton},
};
constexpr DialogDesign kKeywordDesign{"winKeywordFormats", "Keyword Format", 280, 260, kKeywordControls};

const QString kKeywordPickerOpen = QStringLiteral("Please close ColorPicker window first");

}  // namespace

// The two base arguments differ here: the opener is the options dialog, the second is its
// terminal's window. Neither opener nor rule may be null, since the opener is dereferenced in this
// list and the rule in Event_Open. The shared pointer keeps the rule alive for as long as the
// dialog exists, even if the list that held it drops it.
winKeywordFormats::winKeywordFormats(WinConnOptions* opener, std::shared_ptr<KeywordFormatSet> rule)
    : SettingsSubDialog(opener, opener->mWinTerm().widget()), mKeywordFormat(std::move(rule))
{
    setAttribute(Qt::WA_DeleteOnClose);
    build(kKeywordDesign);
    setWindowTitle(OptionsRules::titleFor(windowTitle(), opener->mWinTerm().windowName()));
    cColor()->EnableColorDrag = false;
    using W = winKeywordFormats;
    // chkCaseSensitive and chkFormatLine have no binding because the preview shows neither; their
    // states are read only on OK. A new control that changes the look of the sample needs a row
    // here and a line in UpdatePreview.
    static const DialogBinding<W> bindings[] = {
        {"txtText", DialogEvent::TextChange, &W::UpdatePreview},
        {"cColor", DialogEvent::ColorChange, &W::UpdatePreview},
        {"chkBold", DialogEvent::Action, &W::UpdatePreview},
        {"chkItalic", DialogEvent::Action, &W::UpdatePreview},
        {"chkUnderline", DialogEvent::Action, &W::UpdatePreview},
        {"btnOK", DialogEvent::Action, &W::btnOK_Action},
        {"btnCancel", DialogEvent::Action, &W::btnCancel_Action},
    };
    bindDialogEvents(this, dialogControls(), std::span<const DialogBinding<W>>(bindings));
    Event_Open();
}

QPushButton* winKeywordFormats::btnCancel() const { return typed<QPushButton>("btnCancel"); }
QPushButton* winKeywordFormats::btnOK() const { return typed<QPushButton>("btnOK"); }
QLabel* winKeywordFormats::labText() const { return typed<QLabel>("labText"); }
QLineEdit* winKeywordFormats::txtText() const { return typed<QLineEdit>("txtText"); }
QLabel* winKeywordFormats::labColor() const { return typed<QLabel>("labColor"); }
SmartColorWell* winKeywordFormats::cColor() const { return typed<SmartColorWell>("cColor"); }
QCheckBox* winKeywordFormats::chkBold() const { return typed<QCheckBox>("chkBold"); }
QLabel* winKeywordFormats::labPreview() const { return typed<QLabel>("labPreview"); }
QCheckBox* winKeywordFormats::chkItalic() const { return typed<QCheckBox>("chkItalic"); }
QCheckBox* winKeywordFormats::chkUnderline() const { return typed<QCheckBox>("chkUnderline"); }
QCheckBox* winKeywordFormats::chkFormatLine() const { return typed<QCheckBox>("chkFormatLine"); }
QCheckBox* winKeywordFormats::chkCaseSensitive() const { return typed<QCheckBox>("chkCaseSensitive"); }

void winKeywordFormats::Event_Open()
{
    const KeywordFormatSet& rule = *mKeywordFormat;
    // Setting the text can already run UpdatePreview through its binding, while the other controls
    // are not yet filled. The call at the end of this method puts the preview right.
    txtText()->setText(rule.Text);
    // The colour is assigned to the well directly, so update() is needed to have it repainted.
    cColor()->ColorSelected = rule.TextColor;
    cColor()->update();
    chkBold()->setChecked(rule.Bold);
    chkItalic()->setChecked(rule.Italic);
    chkUnderline()->setChecked(rule.Underline);
    chkCaseSensitive()->setChecked(rule.CaseSensitive);
    chkFormatLine()->setChecked(rule.FormatLine);
    keepOnTopWhenNeeded();
    // The colour is written without a notification: the preview shows the rule from the start.
    UpdatePreview();
}

// Reads the controls and not the rule, so it shows edits that have not been stored. Every property
// is set anew on each call, which means a cleared box also takes its style off the sample.
void winKeywordFormats::UpdatePreview()
{
    QLabel* preview = labPreview();
    preview->setText(txtText()->text());
    // The palette is changed in a copy and set back, since a widget's own palette cannot be
    // altered in place. WindowText is the role a QLabel draws its text with. The font below is
    // handled the same way.
    QPalette palette = preview->palette();
    palette.setColor(QPalette::WindowText, cColor()->ColorSelected);
    preview->setPalette(palette);
    QFont font = preview->font();
    font.setBold(chkBold()->isChecked());
    font.setItalic(chkItalic()->isChecked());
    font.setUnderline(chkUnderline()->isChecked());
    preview->setFont(font);
}

// Returns true when the caller has to stop, and has then already told the user why. A handler must
// return at once, without storing or closing.
bool winKeywordFormats::refusedWhilePicking()
{
    if (!cColor()->pickingColor())
        return false;
    Globals::MsgBoxNew(kKeywordPickerOpen);
    return true;
}

void winKeywordFormats::btnOK_Action()
{
    // Tested before the first write, so a refused OK leaves the rule as it was and the dialog
    // open.
    if (refusedWhilePicking())
        return;
    // A reference to the shared object, not a copy: each assignment below is seen at once by
    // everyone who holds the rule. The text is taken as typed, untrimmed and possibly empty.
    KeywordFormatSet& rule = *mKeywordFormat;
    rule.Text = txtText()->text();
    rule.TextColor = cColor()->ColorSelected;
    rule.Bold = chkBold()->isChecked();
    rule.Italic = chkItalic()->isChecked();
    rule.Underline = chkUnderline()->isChecked();
    rule.CaseSensitive = chkCaseSensitive()->isChecked();
    rule.FormatLine = chkFormatLine()->isChecked();
    // A closed options dialog has no list to refresh.
    if (WinConnOptions* options = optionsOpener(); options && !options->isClosing)
        options->UpdateKeywordsList();
    finish(Accepted);
}

// There is nothing to undo, because the edits so far exist only in the controls.
void winKeywordFormats::btnCancel_Action()
{
    if (refusedWhilePicking())
        return;
    finish(Rejected);
}
