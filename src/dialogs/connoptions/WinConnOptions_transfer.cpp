// Moving the settings between the terminal and the controls: SetGUI fills the controls from
// the terminal's settings when the dialog opens; on OK GetGUI writes the controls into a copy
// of them and hands the copy to the terminal. Both go through the table's entries in their
// order, each by its value rule; the rules that are the dialog's own functions live with
// their page, a few of them here.
#include "dialogs/connoptions/WinConnOptions.h"

#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "controls/OptionsWidgets.h"
#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "formats/HexText.h"
#include "formats/SettingBounds.h"
#include "platform/AnswerLater.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppServices.h"
#include "prefs/EncodingsStore.h"
#include "terminal/settings/SettingConverters.h"
#include "terminal/settings/SettingsKeyTable.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/settings/TerminalSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <limits>

// How one control's value moves: a rule of the table (ConnOptionsTable.h) with its setting.
struct WinConnOptions::RowValue {
    // MacroChoice is the one rule that is only read through this table: setValue skips it. Own
    // leaves both directions to the member functions in set and get.
    enum Rule { None, Checked, RadioOn, RadioIndex, RowIndex, RowText, Whole, Milliseconds, Hex, Bytes, Text, Colour,
                MacroChoice, Own };
    const char* control = "";
    int index = kDialogNoIndex;
    Rule rule = None;
    // Holds a pointer to a TerminalSettings member. The member's type has to fit the rule: Checked
    // and RadioOn read a bool, RowText and Whole an int, Hex and Bytes a QByteArray. With another
    // type std::get throws.
    SettingField field = {};
    const char* key = "";                      // Whole, Milliseconds: the field's SettingBounds row
    const EnumConverter* converter = nullptr;  // RowText
    // set is called without a test, so an Own entry must have one. get may stay null for a control
    // that is filled but not read back.
    void (WinConnOptions::*set)() = nullptr;   // Own
    bool (WinConnOptions::*get)(TerminalSettings&) = nullptr;
};

// Turns ConnOptionsTable.h into a list by defining the table's macros just before including it, so
// that each entry expands to a call of add. A value macro used in the table needs a definition
// here too, and an #undef after the include so that the table can be included elsewhere with other
// meanings.
const std::vector<WinConnOptions::RowValue>& WinConnOptions::rowValues()
{
    using R = RowValue;
    using TS = TerminalSettings;
    namespace C = SettingConverters;
    static const std::vector<R> rows = [] {
        std::vector<R> out;
        // Entries without a value rule are dropped here, so the two transfer functions visit just
        // the controls that carry a setting. The others keep the table's order.
        const auto add = [&out](const char* control, int index, R value) {
            if (value.rule == R::None)
                return;
            value.control = control;
            value.index = index;
            out.push_back(value);
        };
#define QM_NO_VALUE R{}
#define QM_CHECKED(f) R{.rule = R::Checked, .field = &TS::f}
#define QM_RADIO_ON(f) R{.rule = R::RadioOn, .field = &TS::f}
#define QM_RADIO_INDEX(f) R{.rule = R::RadioIndex, .field = &TS::f}
#define QM_ROW_INDEX(f) R{.rule = R::RowIndex, .field = &TS::f}
#define QM_ROW_TEXT(f, conv) R{.rule = R::RowText, .field = &TS::f, .converter = &C::conv}
// The member's name doubles as its SettingBounds key through #f, so a member renamed in
// TerminalSettings needs the same new name in the bounds.
#define QM_WHOLE(f) R{.rule = R::Whole, .field = &TS::f, .key = #f}
#define QM_MILLISECONDS(f) R{.rule = R::Milliseconds, .field = &TS::f, .key = #f}
#define QM_HEX(f) R{.rule = R::Hex, .field = &TS::f}
#define QM_BYTES(f) R{.rule = R::Bytes, .field = &TS::f}
#define QM_TEXT(f) R{.rule = R::Text, .field = &TS::f}
#define QM_COLOUR(f) R{.rule = R::Colour, .field = &TS::f}
#define QM_MACRO_CHOICE(f) R{.rule = R::MacroChoice, .field = &TS::f}
#define QM_BY(setter, getter) R{.rule = R::Own, .set = &WinConnOptions::setter, .get = &WinConnOptions::getter}
#define QM_FILLED_BY(setter) R{.rule = R::Own, .set = &WinConnOptions::setter}
// The class, the events and the trailing arguments are of no use for moving values and are
// ignored. A plain row gets kDialogNoIndex, an array row its own index.
#define QM_ROW(Class, name, events, value, ...) add(#name, kDialogNoIndex, value);
#define QM_ARRAY(Class, name, index, events, value, ...) add(#name, index, value);
#define QM_MEMBER QM_ARRAY
#include "dialogs/connoptions/ConnOptionsTable.h"
#undef QM_NO_VALUE
#undef QM_CHECKED
#undef QM_RADIO_ON
#undef QM_RADIO_INDEX
#undef QM_ROW_INDEX
#undef QM_ROW_TEXT
#undef QM_WHOLE
#undef QM_MILLISECONDS
#undef QM_HEX
#undef QM_BYTES
#undef QM_TEXT
#undef QM_COLOUR
#undef QM_MACRO_CHOICE
#undef QM_BY
#undef QM_FILLED_BY
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER
        return out;
    }();
    return rows;
}

namespace {

// T must be exactly the type the entry's member pointer was made from; there is no conversion
// between, say, int and bool.
template <class T>
T& connoptField(TerminalSettings& s, const SettingField& f)
{
    return s.*std::get<T TerminalSettings::*>(f);
}

template <class T>
const T& connoptField(const TerminalSettings& s, const SettingField& f)
{
    return s.*std::get<T TerminalSettings::*>(f);
}

// The pop-up's rows and the index looked up for the current name have to come from the same list,
// which is why GetEncodings and setTextEncoding share this one store.
const EncodingsStore& connoptEncodings()
{
    static const EncodingsStore store;
    return store;
}

}  // namespace

// Fills one control from the terminal's current settings. The casts are unchecked: the table has
// to pair each rule with a control of the matching class, for example Checked with a QCheckBox.
void WinConnOptions::setValue(const RowValue& r)
{
    const TerminalSettings& s = mWinTerm().settings();
    QWidget* c = control(QString::fromLatin1(r.control), r.index);
    const auto text = [c](const QString& t) { static_cast<QLineEdit*>(c)->setText(t); };
    switch (r.rule) {
    case RowValue::None:
    case RowValue::MacroChoice:  // the macro list's rule fills the pop-ups
        break;
    case RowValue::Checked:
        static_cast<QCheckBox*>(c)->setChecked(connoptField<bool>(s, r.field));
        break;
    case RowValue::RadioOn:
        // A bool shown by two radio buttons: true checks member 0, false member 1. The second
        // button has to be checked explicitly, since clearing the first would not select it.
        if (QWidget* member = control(QString::fromLatin1(r.control), connoptField<bool>(s, r.field) ? 0 : 1))
            static_cast<QRadioButton*>(member)->setChecked(true);
        break;
    case RowValue::RadioIndex:
        // The number is the member's index, so 2 checks the third button. A number without a
        // button checks nothing.
        if (QWidget* member = control(QString::fromLatin1(r.control), connoptField<int>(s, r.field)))
            static_cast<QRadioButton*>(member)->setChecked(true);
        break;
    case RowValue::RowIndex: {
        auto* popup = static_cast<QComboBox*>(c);
        const int row = connoptField<int>(s, r.field);
        // A number outside the list clears the selection instead of picking a wrong row. With 7 in
        // a list of 5 rows the pop-up goes to -1, and getValue then leaves the 7 in place unless
        // the user chooses a row.
        popup->setCurrentIndex(row >= 0 && row < popup->count() ? row : -1);
        break;
    }
    case RowValue::RowText: {
        auto* popup = static_cast<QComboBox*>(c);
        // Goes by the row's text, not its position, so the rows may be reordered freely, but their
        // wording must stay exactly what the converter produces.
        if (const int row = popup->findText(r.converter->toText(connoptField<int>(s, r.field))); row >= 0)
            popup->setCurrentIndex(row);
        break;
    }
    case RowValue::Whole:
        text(QString::number(connoptField<int>(s, r.field)));
        break;
    // The setting is kept in microseconds while the field shows milliseconds; getValue converts
    // back before it applies the bounds.
    case RowValue::Milliseconds:
        text(OptionsRules::millisecondsText(connoptField<int>(s, r.field)));
        break;
    case RowValue::Hex:
        text(hexText(connoptField<QByteArray>(s, r.field)));
        break;
    case RowValue::Bytes:
        text(QString::fromUtf8(connoptField<QByteArray>(s, r.field)));
        break;
    case RowValue::Text:
        text(connoptField<QString>(s, r.field));
        break;
    case RowValue::Colour:
        static_cast<SmartColorWell*>(c)->setColor(connoptField<QColor>(s, r.field));
        break;
    case RowValue::Own:
        (this->*r.set)();
        break;
    }
}

// Writes one control's value into s and never into the terminal's own settings. False comes only
// from an Own getter and means that the dialog may be gone, so the caller must return without
// touching a member.
bool WinConnOptions::getValue(const RowValue& r, TerminalSettings& s)
{
    QWidget* c = control(QString::fromLatin1(r.control), r.index);
    const auto text = [c] { return static_cast<QLineEdit*>(c)->text(); };
    switch (r.rule) {
    case RowValue::None:
        break;
    case RowValue::Checked:
        connoptField<bool>(s, r.field) = static_cast<QCheckBox*>(c)->isChecked();
        break;
    // Stores the state of the entry's own button. This agrees with setValue, where true is member
    // 0, as long as the entry stands for index 0.
    case RowValue::RadioOn:
        connoptField<bool>(s, r.field) = static_cast<QRadioButton*>(c)->isChecked();
        break;
    case RowValue::RadioIndex:
        // The walk ends at the first index without a control, so the group has to be numbered from
        // 0 without gaps. If no button is checked, the setting keeps its value.
        for (int i = 0; QWidget* member = control(QString::fromLatin1(r.control), i); ++i) {
            if (static_cast<QRadioButton*>(member)->isChecked()) {
                connoptField<int>(s, r.field) = i;
                break;
            }
        }
        break;
    case RowValue::RowIndex:
        // No row selected leaves the setting as it is.
        if (const int row = static_cast<QComboBox*>(c)->currentIndex(); row >= 0)
            connoptField<int>(s, r.field) = row;
        break;
    case RowValue::RowText:
        // fromText must undo the toText used in setValue. Without a selected row there is no text
        // to convert and the setting stays.
        if (auto* popup = static_cast<QComboBox*>(c); popup->currentIndex() >= 0)
            connoptField<int>(s, r.field) = r.converter->fromText(popup->currentText());
        break;
    case RowValue::Whole:
        // The typed number passes through the bounds kept under the entry's key before it is
        // stored, so what is stored may differ from what was typed.
        connoptField<int>(s, r.field) = SettingBounds::stored(QLatin1StringView(r.key), OptionsRules::wholeNumber(text()));
        break;
    case RowValue::Milliseconds:
        connoptField<int>(s, r.field) =
            SettingBounds::stored(QLatin1StringView(r.key), OptionsRules::microsecondsFromText(text()));
        break;
    case RowValue::Hex:
        connoptField<QByteArray>(s, r.field) = bytesFromHexText(text());
        break;
    case RowValue::Bytes:
        connoptField<QByteArray>(s, r.field) = text().toUtf8();
        break;
    case RowValue::Text:
        connoptField<QString>(s, r.field) = text();
        break;
    case RowValue::Colour:
        connoptField<QColor>(s, r.field) = static_cast<SmartColorWell*>(c)->ColorSelected;
        break;
    case RowValue::MacroChoice:
        connoptField<QString>(s, r.field) = OptionsRules::macroChoice(static_cast<QComboBox*>(c)->currentText());
        break;
    case RowValue::Own:
        // An entry that is only filled has nothing to read back and counts as a success, so the
        // loop in GetGUI goes on.
        return r.get ? (this->*r.get)(s) : true;
    }
    return true;
}

// ---- the two procedures ----

void WinConnOptions::SetGUI()
{
    // Filling the controls can fire their change handlers. While this flag is set they do not mark
    // the port settings as changed, so it has to stay set until the last control is filled.
    GUISet = true;
    QListWidget* pages = lbPages();
    // Looking at the last page keeps a second call from adding the page twice. This needs a list
    // with at least one page, and the literal has to equal the name that pageName gives.
    if (mWinTerm().expertMode() && pages->item(pages->count() - 1)->text() != QLatin1String("Advanced"))
        pages->addItem(OptionsRules::pageName(OptionsRules::kAdvancedPage));
    for (const RowValue& row : rowValues())
        setValue(row);
    showTextColours();
    // The port cannot be exchanged while it is open, so only its choice is locked; the other
    // serial settings stay editable.
    if (mWinTerm().portOpen()) {
        LabPort()->setEnabled(false);
        PopPort()->setEnabled(false);
    }
    GUISet = false;
}

void WinConnOptions::GetGUI()
{
    // A warning runs a nested event loop in which the dialog (and its window) may go; the
    // copy is then dropped unassigned.
    TerminalSettings edited = mWinTerm().settings();
    // After a false answer this object may already be destroyed, hence the plain return with no
    // clean-up.
    for (const RowValue& row : rowValues())
        if (!getValue(row, edited))
            return;
    // The settings are handed over in one piece, after every getter has succeeded. The two flags
    // tell the terminal whether the display or the port settings were changed.
    mWinTerm().assignSettings(edited, {DisplayRefreshRequired, PortSettingsChanged});
}

// ---- Data Handling ----

void WinConnOptions::setTextEncoding()
{
    popTextEncoding()->setCurrentIndex(int(connoptEncodings().GetIndexFromName(mWinTerm().settings().PlainTextEncoding)));
}

bool WinConnOptions::getTextEncoding(TerminalSettings& s)
{
    // Without a selected row the stored name is kept, so an encoding the list does not show is not
    // replaced by an empty name.
    if (popTextEncoding()->currentIndex() >= 0)
        s.PlainTextEncoding = popTextEncoding()->currentText();
    return true;
}

void WinConnOptions::GetEncodings()
{
    setRows(popTextEncoding(), connoptEncodings().Names());
}

// ---- Receive ----

void WinConnOptions::setReceiveBuffer()
{
    txtRXBuffer()->setText(QString::number(mWinTerm().settings().RXBufferSize));
}

// Unlike the other getters shown here, this one acts on the terminal at once: the live buffer is
// resized while the copy is still being filled. A later getter that stops GetGUI does not undo
// that.
bool WinConnOptions::getReceiveBuffer(TerminalSettings& s)
{
    OptionsTerminal& t = mWinTerm();
    QPointer<WinConnOptions> self(this);
    const OptionsRules::CheckedSize size = OptionsRules::receiveBufferSize(txtRXBuffer()->text(), txtRXBuffer()->MaxVal);
    if (!size.warning.isEmpty()) {
        showWarning(size.warning);
        if (!self)
            return false;
    }
    // Over the limit is refused as a size there is no memory for is.
    if (size.value > SettingBounds::kMaxRXBufferSize || !t.resizeReceiveBuffer(size.value)) {
        // Reached without a resize attempt when the size is over the limit, because the test
        // before it short-circuits. The buffer then still has its former capacity.
        const SettingsRules::BufferSizeWarning w = SettingsRules::refusedBufferSize(size.value);
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(OptionsRules::kWarningTitle, w.message, w.explanation, nullptr, false, 3);
        if (!self)
            return false;
    }
    // Records the capacity the buffer really has, not the typed number, so after a refusal the
    // setting still matches the buffer. The limit is applied before the cast, as 3000000000 would
    // not fit an int and becomes 2147483647.
    s.RXBufferSize = int(std::min<qint64>(t.receiveBufferSize(), std::numeric_limits<int>::max()));
    return true;
}
// This box and the termination-string box exclude each other, though both may be off. Clearing the
// other cannot bounce back, since its handler acts only when its own box is checked.
void WinConnOptions::chkRXDataTimeStampWaitForEOL_Action(QWidget*)
{
    if (chkRXDataTimeStampWaitForEOL()->isChecked())
        chkRXDataTimeStampWaitForTerminationString()->setChecked(false);
}

void WinConnOptions::chkRXDataTimeStampWaitForTerminationString_Action(QWidget*)
{
    if (chkRXDataTimeStampWaitForTerminationString()->isChecked())
        chkRXDataTimeStampWaitForEOL()->setChecked(false);
}

// In a line edit Tab normally moves the focus, so the character is inserted by hand, replacing any
// selected text. Every other key answers false.
bool WinConnOptions::txtRXDataTimeStampSeparator_KeyDown(QWidget* sender, const QString& key)
{
    if (key != QLatin1String("\t"))
        return false;
    static_cast<QLineEdit*>(sender)->insert(QStringLiteral("\t"));
    return true;
}

// ---- File Capture ----

void WinConnOptions::btnCapturePath_Action(QWidget*)
{
    // From the next pass: a screen reader's press returns before the chooser's loop runs. A
    // press while the chooser is to come or open (the second click of a double click) is
    // that press.
    if (m_capturePathOwed)
        return;
    // Set before posting, so a second press finds it already set. capturePathFlow clears it again
    // on whichever way it leaves.
    m_capturePathOwed = true;
    AnswerLater::post(this, [this] { capturePathFlow(); });
}

void WinConnOptions::capturePathFlow()
{
    // The guard is set up before the first return, so a dialog that is closing clears the flag
    // too. It goes through a QPointer because the dialog can be destroyed while the chooser is
    // open, and the guard still runs after that.
    const QPointer<WinConnOptions> alive(this);
    const auto done = qScopeGuard([alive] {
        if (alive)
            alive->m_capturePathOwed = false;
    });
    if (isClosing)
        return;
    Prompter::FileRequest request;
    request.title = QStringLiteral("Capture File Path");
    request.prompt = QStringLiteral("Select a location");
    request.acceptCaption = QStringLiteral("Select");
    // The chooser starts in the entered folder only if that exists; otherwise the request keeps
    // its default directory.
    const QFileInfo start(txtCapturePath()->text());
    if (!txtCapturePath()->text().isEmpty() && start.isDir())
        request.directory = start.absoluteFilePath();
    request.parent = this;
    QPointer<WinConnOptions> self(this);
    // self has to be tested first: isClosing is a member and must not be read once the dialog is
    // gone. An empty result leaves the field unchanged.
    const QString folder = seams().prompter().selectFolder(request);
    if (!self || isClosing || folder.isEmpty())
        return;
    txtCapturePath()->setText(QDir::toNativeSeparators(folder));
}

// ---- Transmit ----

void WinConnOptions::setPacketSize()
{
    txtTXPacketSize()->setText(QString::number(mWinTerm().settings().TXPacketSize));
}

// Here s still holds the size that setPacketSize showed, so equal text means an untouched field.
// The early return skips packetSize and its warning, but only for a size that the bounds leave
// unchanged.
bool WinConnOptions::getPacketSize(TerminalSettings& s)
{
    // A size as a settings text stores it stays when the field was left alone.
    if (txtTXPacketSize()->text() == QString::number(s.TXPacketSize)
        && SettingBounds::stored("TXPacketSize", s.TXPacketSize) == s.TXPacketSize)
        return true;
    const OptionsRules::CheckedSize size = OptionsRules::packetSize(txtTXPacketSize()->text(), txtTXPacketSize()->MaxVal);
    if (!size.warning.isEmpty()) {
        QPointer<WinConnOptions> self(this);
        showWarning(size.warning);
        if (!self)
            return false;
    }
    s.TXPacketSize = int(size.value);
    return true;
}

// ---- Miscellaneous ----

void WinConnOptions::setRefreshInterval()
{
    txtRefreshInterval()->setText(QString::number(mWinTerm().settings().RefreshInterval));
}

bool WinConnOptions::getRefreshInterval(TerminalSettings& s)
{
    s.RefreshInterval = OptionsRules::refreshInterval(txtRefreshInterval()->text());
    return true;
}
