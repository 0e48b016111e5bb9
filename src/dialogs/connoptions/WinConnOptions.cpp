// The dialog's frame: construction from the table, the control registry and its accessors,
// the events bound as the table says, the Open, Activate and Close events, the page list,
// OK, Cancel and Help, Return and Escape, and the hosting of sub-windows.
#include "dialogs/connoptions/WinConnOptions.h"

#include "connection/PortName.h"
#include "controls/ActionRows.h"
#include "controls/BetterToolBarModule.h"
#include "controls/FieldKeys.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "controls/NumberField.h"
#include "controls/OptionsWidgets.h"
#include "controls/SmartColorWell.h"
#include "dialogs/connoptions/ConnOptionsLayout.h"
#include "dialogs/connoptions/OptionsTerminal.h"
#include "dialogs/engine/DialogBinding.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "platform/WindowPlacement.h"
#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/settings/TerminalSettings.h"
#include "ui/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <stdexcept>

// Expands the control table into a list of bindings: each row first sets `control` to its own
// name, then its event items append entries that carry that name.
void WinConnOptions::bindEvents()
{
    // The events of each control are its table entry's QM_ON items.
    using W = WinConnOptions;
    // Built once and shared by every dialog; the entries hold member pointers, not an instance, so
    // the instance is supplied at the bind call.
    static const std::vector<DialogBinding<W>> table = [] {
        std::vector<DialogBinding<W>> bindings;
        const char* control = nullptr;
#define QM_NO_EVENTS
// Reads the `control` set by the row being expanded, so a row must assign the name before its
// events.
#define QM_ON(event, handler) bindings.push_back({control, DialogEvent::event, &W::handler});
#define QM_ROW(Class, name, events, ...) \
    control = #name;                     \
    events
#define QM_ARRAY(Class, name, index, events, ...) \
    control = #name;                              \
    events
#define QM_MEMBER(...)
#include "dialogs/connoptions/ConnOptionsTable.h"
#undef QM_NO_EVENTS
#undef QM_ON
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER
        return bindings;
    }();
    bindDialogEvents(this, m_controls, std::span<const DialogBinding<W>>(table));
}

// ---- construction ----

WinConnOptions::WinConnOptions(std::unique_ptr<OptionsTerminal> terminal)
    : QDialog(terminal->widget()), m_ownTerm(std::move(terminal)), m_term(m_ownTerm.get())
{
    // The QDialog base is initialised before m_ownTerm takes the pointer, which is why the list
    // above can still call terminal->widget().
    construct();
}

// Borrows the terminal instead of owning it, so the caller must keep it alive while the dialog can
// still use it.
WinConnOptions::WinConnOptions(OptionsTerminal& terminal, QWidget* parent) : QDialog(parent), m_term(&terminal)
{
    construct();
}

// Destruction touches no terminal: the dialog may go with its window.
WinConnOptions::~WinConnOptions() = default;

// The order matters: the controls must exist before Event_Open, which reads and fills them.
void WinConnOptions::construct()
{
    // Closing frees the dialog, so it must be created with new, and code that may close it has to
    // check a QPointer before touching it again.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    setWindowTitle(OptionsRules::titleFor(kDialogTitle, m_term->windowName()));
    CreateControls();
    Event_Open();
}

void WinConnOptions::Layout()
{
    setObjectName(QStringLiteral("WinConnOptions"));
    setWindowTitle(kDialogTitle);
    // A document window without title-bar buttons, of one size: OK and Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setFixedSize(kDialogWidth, kDialogHeight);
    setSizeGripEnabled(false);
}

void WinConnOptions::CreateControls()
{
    m_controls.build(this, std::span<const DialogRow>(controlDesigns(), size_t(controlDesignCount())));
    bindEvents();
    bindActionRows();
}

// Some pop-up rows start a flow instead of being a value. Each bind call gets a test that
// recognises such rows and the flow to run for them.
void WinConnOptions::bindActionRows()
{
    // While GUISet is true no port row counts as an action. The second function dereferences
    // portActionAt without checking, so it relies on being called only for rows the first one
    // accepted.
    ActionRows::bind(
        PopPort(), [this](int row) { return !GUISet && portActionAt(row).has_value(); },
        [this](int row) { portActionFlow(*portActionAt(row)); });
    ActionRows::bind(
        PopBaudrate(), [this](int row) { return PopBaudrate()->itemText(row) == OptionsRules::kCustomRow; },
        [this](int) { customBaudRateFlow(); });
    for (QComboBox* sizes : {popTextSize(), pSizeLineMode(), popHexSize()})
        ActionRows::bind(
            sizes, [sizes](int row) { return sizes->itemText(row) == OptionsRules::kOtherSize; },
            [this, sizes](int) { otherFontSizeFlow(sizes); });
}

// Replaces a pop-up's rows. A "-" becomes a separator that takes up an index of its own, so
// indexes match the list: with "9600", "-", "Custom..." the last is row 2 in both.
void WinConnOptions::setRows(QComboBox* popup, const QStringList& rows)
{
    // A rebuild leaves no row selected and raises no change; selecting a row afterwards does.
    const bool blocked = popup->blockSignals(true);
    popup->clear();
    for (const QString& text : rows) {
        if (text == QLatin1String("-"))
            popup->insertSeparator(popup->count());
        else
            popup->addItem(text);
    }
    // Qt selects the first item added to an empty combo box, so the selection is cleared
    // explicitly, while signals are still blocked.
    popup->setCurrentIndex(-1);
    // Restores the earlier state rather than unblocking, so a caller that had already blocked the
    // signals keeps them blocked.
    popup->blockSignals(blocked);
}

// ---- the control registry ----

QWidget* WinConnOptions::control(const QString& name, int index) const
{
    return m_controls.control(name, index);
}

// The same table, expanded a second time, now defines one typed accessor per control. The
// accessor's name is also its registry key, so renaming a row renames both.
#define QM_ROW(Class, name, ...) \
    Class* WinConnOptions::name() const { return m_controls.as<Class>(#name); }
#define QM_ARRAY(Class, name, ...) \
    Class* WinConnOptions::name(int index) const { return m_controls.as<Class>(#name, index); }
#define QM_MEMBER(...)
#include "dialogs/connoptions/ConnOptionsTable.h"
#undef QM_ROW
#undef QM_ARRAY
#undef QM_MEMBER

// ---- window events ----

void WinConnOptions::Event_Open()
{
    OptionsTerminal& t = mWinTerm();
    t.setOptionsDialog(this);
    InitializeCanvases();
    AppPrefs* app = AppPrefs::current();
    // The rescan comes before GetSerialPorts below, which builds the port list.
    if (app && app->Pref_AutoRefreshSerialPorts)
        btnRescan()->click();
    const QString& port = t.settings().PortName;
    // Stays empty when the stored port is not a TCP name.
    TCPconfigStr = PortName::isTcp(port) ? port : QString();
    CustomPortName = t.customPortName();
    GetSerialPorts();
    GetBaudRates();
    GetEncodings();
    if (t.settings().KeepOnTop)
        Globals::TopMost(this, true);
    // Runs last, after the lists are filled, because setRows leaves its pop-ups without a
    // selection.
    SetGUI();
}

// Hands back what the dialog took from the terminal. closeEvent calls it once, guarded by
// m_closed.
void WinConnOptions::Event_Close()
{
    // Set first, so that the OK and Cancel handlers return at once and a sub-window closing later
    // does not bind this dialog again.
    isClosing = true;
    OptionsTerminal& t = mWinTerm();
    // Clears the registration only if it is still this dialog's, leaving another dialog's entry
    // alone.
    if (t.optionsDialog() == this)
        t.setOptionsDialog(nullptr);
    t.setLastOptionsPage(CurrentCanvas);
    t.hideInvisibleCanvas();
    t.setBoundWindow(nullptr);
    // Buttons without labels get tool tips; buttons with labels do not need them.
    BetterToolBarModule::ShowToolTips(t.toolbarButtons(), !t.settings().ShowToolbarButtonLabels);
    t.setExpertMode(false);
}

void WinConnOptions::Event_Activate()
{
    // While a sub-window is open, activating the dialog passes the focus on to it, modeless
    // windows included.
    if (QWidget* sub = CurrentModalWindow) {
        sub->show();
        sub->raise();
        sub->activateWindow();
        sub->setFocus();
    }
}

void WinConnOptions::closeEvent(QCloseEvent* event)
{
    // A repeated close event is accepted without running Event_Close a second time.
    if (m_closed) {
        event->accept();
        return;
    }
    // Closed by the desktop rather than by OK or Cancel: as Cancel.
    if (pickingColor()) {
        Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
        event->ignore();
        return;
    }
    // Set only after the colour picker check, so a refused close can be tried again later.
    m_closed = true;
    Event_Close();
    event->accept();
}

// The two control lookups in the palette branch skip events that arrive before CreateControls has
// built the Fonts page.
void WinConnOptions::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
    // A new desktop palette: the Fonts page follows it as the terminal does.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        && control(QStringLiteral("cTextColor")) && control(QStringLiteral("lSource")))
        showTextColours();
}

void WinConnOptions::keyPressEvent(QKeyEvent* event)
{
    // The number and hex fields press OK and Cancel themselves (their KeyDown).
    const bool fieldHandles = isClosing || qobject_cast<FilteredField*>(focusWidget()) != nullptr;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!fieldHandles && btnOK()->isEnabled())
            btnOK()->click();
        // Accepted even when no button was clicked, so the key reaches neither QDialog's own
        // Return and Escape handling nor a parent.
        event->accept();
        return;
    case Qt::Key_Escape:
        if (!fieldHandles && btnCancel()->isEnabled())
            btnCancel()->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Sends a rejection through the Cancel button, so it gets the same colour picker check and closing
// steps. While Cancel is disabled, nothing happens.
void WinConnOptions::reject()
{
    if (btnCancel()->isEnabled())
        btnCancel()->click();
}

// ---- pages ----

void WinConnOptions::InitializeCanvases()
{
    // Page 0 sets the position for the others, and the loop ends at the first index that has no
    // page, so page indexes must have no gaps.
    const QPoint place = cvSettings(0)->pos();
    for (int i = 1; QWidget* page = cvSettings(i); ++i) {
        page->hide();
        page->move(place);
    }
    const int last = lbPages()->count() - 1;
    const int tab = mWinTerm().lastOptionsPage();
    // The stored page may no longer be listed: with 11 rows the last index is 10, so a stored 11,
    // the expert page, falls back to row 0.
    lbPages()->setCurrentRow(tab > last || tab < 0 ? 0 : tab);
}

// Hides the old page before showing the new one; the other way round, choosing the current page
// again would leave it hidden.
void WinConnOptions::ActivateCanvas(int index)
{
    if (QWidget* shown = cvSettings(CurrentCanvas))
        shown->hide();
    CurrentCanvas = index;
    if (QWidget* page = cvSettings(index))
        page->show();
    update();
}

int WinConnOptions::GetPageIndex(const QString& name) const
{
    QStringList rows;
    for (int i = 0; i < lbPages()->count(); ++i)
        rows << lbPages()->item(i)->text();
    return OptionsRules::indexOfText(rows, name);
}

void WinConnOptions::lbPages_Change(QWidget*)
{
    const int index = lbPages()->currentRow();
    // An empty selection or a row without a page leaves the current page showing.
    if (index >= 0 && cvSettings(index))
        ActivateCanvas(index);
}

// ---- OK, Cancel, Help ----

bool WinConnOptions::pickingColor() const
{
    return cBackGroundColor()->pickingColor() || cTextColor()->pickingColor();
}

void WinConnOptions::btnOK_Action(QWidget*)
{
    if (isClosing)
        return;
    if (pickingColor()) {
        Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
        return;
    }
    // GetGUI can show warnings, and the dialog may be destroyed before it returns, so close() runs
    // only if the dialog still exists.
    QPointer<WinConnOptions> self(this);
    GetGUI();
    if (self)
        close();
}

void WinConnOptions::btnCancel_Action(QWidget*)
{
    if (isClosing)
        return;
    if (pickingColor()) {
        Globals::MsgBoxNew(QStringLiteral("Please close ColorPicker window first"));
        return;
    }
    // Closes without calling GetGUI, so the values in the controls are not read back.
    close();
}

void WinConnOptions::btnHelp_Action(QWidget*)
{
    const QString topic = OptionsRules::helpTopic(CurrentCanvas);
    if (topic.isEmpty())
        return;
    if (AppServices* app = AppServices::current())
        app->DoHelp(topic);
}

// ---- keys of the fields ----

bool WinConnOptions::txtNoOfSpaces_KeyDown(QWidget*, const QString& key)
{
    // No isEnabled check is needed, since click() does nothing on a disabled button.
    if (key == FieldKeys::kReturn || key == FieldKeys::kEnter)
        btnOK()->click();
    else if (key == FieldKeys::kEscape)
        btnCancel()->click();
    return false;
}

bool WinConnOptions::txtFormatTABtextColumnWidth_KeyDown(QWidget* sender, const QString& key)
{
    // Set on any key, even Escape or one that leaves the text unchanged, so a refresh may be
    // requested without a real change.
    DisplayRefreshRequired = true;
    return txtNoOfSpaces_KeyDown(sender, key);
}

void WinConnOptions::requestDisplayRefresh(QWidget*)
{
    DisplayRefreshRequired = true;
}

// ---- sub-windows ----

int WinConnOptions::ShowLocalModalWindow(QWidget* window, bool modal)
{
    if (!window)
        return 0;
    const QRect frame = geometry();
    // Centres the window horizontally, 15 pixels below the dialog's top: a 300-wide window over a
    // 700-wide dialog at x 100 goes to 100 + 400 / 2 = 300.
    placeWindow(window, QPoint(frame.left() + (frame.width() - window->width()) / 2, frame.top() + 15));
    // Binding and record are set before the window runs, because the modal call returns only after
    // it has closed. The window must call subDialogClosed to undo both.
    mWinTerm().setBoundWindow(window);
    CurrentModalWindow = window;
    auto* dialog = qobject_cast<QDialog*>(window);
    // Returns directly, touching no member afterwards. A window that is not a QDialog is shown
    // modeless even when modal was asked for, and yields 0, the same value as a rejected dialog.
    if (modal && dialog)
        return seams().prompter().runModal(*dialog);  // a nested loop: this dialog may be gone afterwards
    window->show();
    return 0;
}

void WinConnOptions::subDialogClosed()
{
    CurrentModalWindow = nullptr;
    // Once closing has begun, Event_Close has charge of the binding, and taking it back would
    // leave the terminal bound to a dialog about to be deleted.
    if (!isClosing)
        mWinTerm().setBoundWindow(this);
}

void WinConnOptions::showWarning(const QString& message)
{
    // Without application services the message is dropped, so callers cannot count on the user
    // having seen it.
    if (AppServices* app = AppServices::current())
        app->ErrorMessage(OptionsRules::kWarningTitle, message, OptionsRules::kWarningExplanation, nullptr, false, 3);
}
