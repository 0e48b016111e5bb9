/*
 * Runs the preferences window from creation to its own deletion. The constructor builds the
 * controls from the layout rows, binds their events, stacks the pages and loads the values;
 * nothing is copied back until OK, which stores the table's rows, has terminals and sockets take
 * them over, writes the preferences and then closes. Cancel and Close Window skip that copying.
 * Each way of ending goes through done(), which stops the preview timer and remembers the page
 * shown. One guarded pointer holds the single instance and becomes null when the window is
 * deleted.
 */
#include "dialogs/prefs/WinPrefs.h"

#include "dialogs/engine/DialogBinding.h"
#include "dialogs/prefs/PrefsLayout.h"
#include "dialogs/prefs/PrefsRules.h"
#include "formats/ReadableColour.h"
#include "formats/TimeStamp.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "prefs/AppContext.h"
#include "prefs/PreferencesNew.h"
#include "ui/RegisteredTerminal.h"
#include "ui/Globals.h"
#include "ui/NotificationsGlobals.h"
#include "windows/UpdateCheck.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <stdexcept>

namespace {

QPointer<WinPrefs> g_prefsWindow;

// The label's text in `color`, mixed toward the window's text colour until it reads as small
// text does on the window's background, light or dark.
void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    // The background is read from the window and not from the label, whose own palette is the one
    // being changed.
    const QColor shown = readableOn(color, label->window()->palette().color(QPalette::Window), 4.5);
    // Leaves the palette alone when the colour is already right, which spares a needless palette
    // change and repaint.
    if (p.color(QPalette::WindowText) == shown)
        return;
    p.setColor(QPalette::WindowText, shown);
    label->setPalette(p);
}

// For steps that can't work without the application, which throw here. Steps that can do without
// it, such as Event_Close, ask AppContext::current() themselves and test for null.
AppContext& prefsContext()
{
    AppContext* ctx = AppContext::current();
    if (!ctx)
        throw std::logic_error("preferences window: no application");
    return *ctx;
}

} // namespace

// ---- Instance ----

WinPrefs* WinPrefs::instance()
{
    // Has no parent to own it: the window deletes itself after it finishes, which resets the
    // guarded pointer, and the next call then builds a fresh one.
    if (!g_prefsWindow)
        g_prefsWindow = new WinPrefs;
    return g_prefsWindow;
}

WinPrefs* WinPrefs::current()
{
    return g_prefsWindow;
}

void WinPrefs::showModeless()
{
    // An open window is reused, so raise and activate are needed to bring it forward from behind
    // others.
    WinPrefs* w = instance();
    w->show();
    w->raise();
    w->activateWindow();
}

void WinPrefs::showModal()
{
    // Guarded because the window may already be deleted when the modal run returns.
    QPointer<WinPrefs> w = instance();
    seams().prompter().runModal(*w);
    // The window deletes itself once finished; one that a script left open goes as Cancel.
    if (w && !w->m_closed)
        w->reject();
}

WinPrefs::WinPrefs()
{
    // The order is fixed: Event_Open takes its limits from the size set in Layout and fills the
    // controls made by CreateControls.
    Layout();
    CreateControls();
    Event_Open();
}

WinPrefs::~WinPrefs() = default;

void WinPrefs::Layout()
{
    setObjectName(QStringLiteral("WinPrefs"));
    setWindowTitle(kPrefsWindowTitle);
    // A document window without title-bar buttons: OK, Cancel or Close Window end it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    resize(kPrefsWindowWidth, kPrefsWindowHeight);
    setMinimumSize(kPrefsWindowWidth, kPrefsWindowHeight);
    // A first limit only; Event_Open replaces it with tighter ones for both width and height.
    setMaximumSize(kPrefsMaxSize, kPrefsMaxSize);
    // Deferred deletion lets the handler that closed the window, such as btnOK_Action, return
    // before the object goes.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

// ---- Controls ----

QWidget* WinPrefs::control(const QString& name, int index) const
{
    return m_controls.control(name, index);
}

// The accessor's name is turned into the lookup text, so it must be spelled exactly like the
// control's name in the layout rows. The second macro does the same for controls with an index,
// such as cvSettings.
#define QM_PREFS_ACCESSOR(name, Class) \
    Class* WinPrefs::name() const { return m_controls.as<Class>(#name); }
#define QM_PREFS_ARRAY_ACCESSOR(name, Class) \
    Class* WinPrefs::name(int index) const { return m_controls.as<Class>(#name, index); }
QM_PREFS_CONTROLS(QM_PREFS_ACCESSOR, QM_PREFS_ARRAY_ACCESSOR)
#undef QM_PREFS_ACCESSOR
#undef QM_PREFS_ARRAY_ACCESSOR

void WinPrefs::CreateControls()
{
    const std::span<const DialogRow> rows(prefsControlDesigns(), size_t(prefsControlDesignCount()));
    m_controls.build(this, rows, [this](QWidget* w, const DialogRow& row) {
        w->show();
        // Compares the characters and not the pointers, since row names are plain C strings.
        if (QLatin1String(row.name) == QLatin1String("labDateTime")) {
            // The preview timer comes right after its label; it runs as long as the window.
            m_tTime = new QTimer(this);
            m_tTime->setObjectName(QStringLiteral("tTime"));
            m_tTime->setInterval(kPrefsTimerMs);
            connect(m_tTime, &QTimer::timeout, this, &WinPrefs::tTime_Action);
            m_tTime->start();
        }
    });
    // Must follow build, because the bindings find their controls by name.
    bindEvents();
}

void WinPrefs::bindEvents()
{
    using E = DialogEvent;
    using W = WinPrefs;
    static const DialogBinding<W> table[] = {
        {"lbPages", E::SelectionChange, &W::lbPages_Change},
        {"btnOK", E::Action, &W::btnOK_Action},
        {"btnCancel", E::Action, &W::btnCancel_Action},
        {"btnCheckUpdate", E::Action, &W::btnCheckUpdate_Action},
        {"chkAllowNotifications", E::Action, &W::chkAllowNotifications_Action},
        {"btnTest", E::Action, &W::btnTest_Action},
        {"btnRevealPreferences", E::Action, &W::btnRevealPreferences_Action},
        {"btnRevealApp", E::Action, &W::btnRevealApp_Action},
        {"btnHelp", E::Action, &W::btnHelp_Action},
        {"btnRevealPreferences", E::Open, &W::btnRevealPreferences_Open},
    };
    bindDialogEvents(this, m_controls, std::span<const DialogBinding<W>>(table));

    // File > Close Window, also where no menu bar is shown.
    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("FileCloseWindow"));
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    connect(close, &QAction::triggered, this, &WinPrefs::_FileCloseWindow_Action);
    addAction(close);
}

void WinPrefs::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Comes after the base class has handled the event, so that the controls are laid out for the
    // new size.
    m_controls.followParents();
}

// ---- Lifecycle ----

void WinPrefs::Event_Open()
{
    // From the design size of 525 by 417 the width may go up to 525 * 3 / 2 = 787, rounded down,
    // and the height stays at 417.
    const QSize size = this->size();
    setMinimumWidth(size.width());
    setMaximumWidth(size.width() * 3 / 2);
    setFixedHeight(size.height());
    if (Multipage)
        InitializeCanvases();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
    // Comes after InitializeCanvases, so the start row is chosen before expert mode adds its row
    // to the list.
    SetGUI();
}

void WinPrefs::Event_Close()
{
    // The page is remembered on Cancel as well as on OK. The context is tested because the window
    // may close when the application object is already gone.
    if (AppContext* ctx = AppContext::current())
        ctx->Pref_LastPrefTab = CurrentCanvas;
}

void WinPrefs::done(int result)
{
    // accept() and reject() both arrive here, and a second call must not repeat the closing steps.
    // The timer is stopped by hand because deletion is deferred and it would go on ticking until
    // then. showModal reads the same flag to see whether the window has been ended.
    if (!m_closed) {
        m_closed = true;
        if (m_tTime)
            m_tTime->stop();
        Event_Close();
    }
    QDialog::done(result);
}

void WinPrefs::InitializeCanvases()
{
    // The layout spreads the pages out, for example at x 533 or -365, and here they are stacked on
    // page 0 at (159, 9). The loop ends at the first index without a page, so page indexes must
    // have no gaps. Page 0 stays visible until a row is chosen.
    const QPoint origin = cvSettings(0)->pos();
    for (int i = 1; QWidget* page = cvSettings(i); ++i) {
        page->hide();
        m_controls.moveControl(page, origin);
    }
    const qint64 last = AppContext::current() ? AppContext::current()->Pref_LastPrefTab : 0;
    lbPages()->setCurrentRow(PrefsRules::startRow(last, lbPages()->count()));
}

void WinPrefs::lbPages_Change()
{
    const QList<QListWidgetItem*> selected = lbPages()->selectedItems();
    // With nothing selected the row is -1; the test below lets only a row with a page through, so
    // the current page then stays.
    const int row = selected.isEmpty() ? -1 : lbPages()->row(selected.first());
    if (cvSettings(row))
        ActivateCanvas(row);
}

void WinPrefs::ActivateCanvas(int index)
{
    // Hiding comes first because both may be the same page: going from 0 to 0 hides it and shows
    // it again, while the other order would leave it hidden.
    if (QWidget* shown = cvSettings(CurrentCanvas))
        shown->hide();
    CurrentCanvas = index;
    cvSettings(index)->show();
    repaint();
}

// ---- Copying the preferences ----

void WinPrefs::SetGUI()
{
    using PrefsRules::RowKind;
    AppContext& ctx = prefsContext();
    // While this is set, changeEvent does not refresh the notification label, which is filled
    // further down anyway.
    GUISet = true;

    chkAppleScript()->hide();
    chkAvoidUIFlicker()->hide();
    // Closes the gap left by the hidden box: the x stays and the y goes from 210 to 223 in the
    // design.
    m_controls.moveControl(chkDisableShortcuts(), QPoint(chkDisableShortcuts()->x(), chkAvoidUIFlicker()->y()));

    // Testing the last row's text keeps a second call from adding the row twice. Added after the
    // four designed rows it becomes row 4, which is the index of its page.
    if (ctx.ExpertMode && lbPages()->item(lbPages()->count() - 1)->text() != PrefsRules::kAdvancedRow)
        lbPages()->addItem(PrefsRules::kAdvancedRow);

    for (const PrefsRules::PrefRow& row : PrefsRules::prefRows()) {
        // The casts below rely on the table's kind matching the widget class in the layout: Check
        // and PrintMode need a check box, Popup a combo box, Text and Port a line edit.
        QWidget* w = control(QString::fromLatin1(row.control));
        switch (row.kind) {
        case RowKind::Check:
            static_cast<QCheckBox*>(w)->setChecked(ctx.*std::get<bool AppPrefs::*>(row.field));
            break;
        case RowKind::PrintMode:
            static_cast<QCheckBox*>(w)->setChecked(ctx.*std::get<qint64 AppPrefs::*>(row.field) == 1);
            break;
        case RowKind::Popup:
            static_cast<QComboBox*>(w)->setCurrentIndex(
                PrefsRules::dateFormatRow(ctx.*std::get<qint64 AppPrefs::*>(row.field)));
            break;
        case RowKind::Text:
            static_cast<QLineEdit*>(w)->setText(ctx.*std::get<QString AppPrefs::*>(row.field));
            break;
        case RowKind::Port:
            static_cast<QLineEdit*>(w)->setText(QString::number(ctx.*std::get<qint64 AppPrefs::*>(row.field)));
            break;
        }
    }
    // Sets the button's first state; later changes come through chkAllowNotifications_Action.
    btnTest()->setEnabled(chkAllowNotifications()->isChecked());

    showNotificationState();

    // Without a hook the address is empty, and both labels then read "No Network Available".
    const QString ip = PrefsRules::localIPText(ctx.localIPHook ? ctx.localIPHook() : QString());
    labLocalIP_1()->setText(ip);
    labLocalIP_2()->setText(ip);
    GUISet = false;
}

void WinPrefs::showNotificationState()
{
    const bool available = NotificationsGlobals::NotificationAvailable();
    labLibNotInstalled()->setText(NotificationsGlobals::NotificationState(available));
    setLabelColor(labLibNotInstalled(), available ? QColor(0x00, 0xAA, 0x00) : QColor(0xAA, 0x00, 0x00));
}

void WinPrefs::changeEvent(QEvent* event)
{
    // The base class goes first. The lookup of the label is needed because such an event can
    // arrive before the controls exist.
    QDialog::changeEvent(event);
    // A new desktop palette: the state keeps its colour, readable on the new background.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && !GUISet
        && control(QStringLiteral("labLibNotInstalled")))
        showNotificationState();
}

void WinPrefs::GetGUI()
{
    using PrefsRules::RowKind;
    AppContext& ctx = prefsContext();
    const QList<PrefsRules::PrefRow>& rows = PrefsRules::prefRows();
    for (int i = 0; i < rows.size(); ++i) {
        const PrefsRules::PrefRow& row = rows.at(i);
        QWidget* w = control(QString::fromLatin1(row.control));
        switch (row.kind) {
        case RowKind::Check:
            ctx.*std::get<bool AppPrefs::*>(row.field) = static_cast<QCheckBox*>(w)->isChecked();
            break;
        case RowKind::PrintMode:
            ctx.*std::get<qint64 AppPrefs::*>(row.field) = static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0;
            break;
        case RowKind::Popup:
            ctx.*std::get<qint64 AppPrefs::*>(row.field) = static_cast<QComboBox*>(w)->currentIndex();
            break;
        case RowKind::Text:
            ctx.*std::get<QString AppPrefs::*>(row.field) = static_cast<QLineEdit*>(w)->text();
            break;
        case RowKind::Port:
            ctx.*std::get<qint64 AppPrefs::*>(row.field) = PrefsRules::portFromText(static_cast<QLineEdit*>(w)->text());
            break;
        }
        // With kShortcutRows at 4 this runs once, after the row with index 3. By then the disable
        // and macro-key choices are stored, which the switching needs, while later rows still hold
        // their old values.
        if (i + 1 == PrefsRules::kShortcutRows) {
            if (ctx.Pref_DisableShortCuts)
                ctx.DisableShortCuts();
            else
                ctx.EnableShortCuts();
        }
    }

    // Every terminal takes the new preferences over; a window may go while another applies.
    QList<QPointer<QWidget>> terminals;
    for (QWidget* t : WindowRegistry::openTerminals<QWidget>())
        terminals << t;
    // A window deleted in the meantime gives a null pointer, for which dynamic_cast also yields
    // null, so it is skipped like a widget that is no RegisteredTerminal.
    for (const QPointer<QWidget>& t : terminals)
        if (auto* terminal = dynamic_cast<RegisteredTerminal*>(t.data()))
            terminal->applyPreferences();

    // The sockets come last because their switches and ports are stored by the loop above.
    ctx.InitializeRemoteSocket();
    ctx.InitializeHTTPSocket();
}

// ---- Buttons and the timer ----

void WinPrefs::btnOK_Action()
{
    // If the window is deleted during the calls below, this turns null and accept() is not called
    // on a dead object.
    QPointer<WinPrefs> self = this;
    GetGUI();
    // Writing may warn in a message box, which runs a loop of its own.
    prefsContext().WritePrefs();
    if (self)
        accept();
}

void WinPrefs::btnCancel_Action()
{
    reject();
}

bool WinPrefs::_FileCloseWindow_Action()
{
    reject();
    return true;
}

void WinPrefs::btnCheckUpdate_Action()
{
    AppContext& ctx = prefsContext();
    // The check reads its settings from the preferences: the entered ones stand in for the
    // stored ones during the call only.
    struct Saved {
        // Must stay the first member: members are initialized in order, and the copies below read
        // through this reference.
        AppContext& ctx;
        bool beta = ctx.Pref_UpdateCheckBeta, useProxy = ctx.Pref_UseProxy, auth = ctx.Pref_UseProxyAuthentication;
        QString ip = ctx.Pref_ProxyIP, user = ctx.Pref_ProxyUsername, password = ctx.Pref_ProxyPassword;
        qint64 port = ctx.Pref_ProxyPort;
        ~Saved()
        {
            // Restoring in the destructor also covers an exception from the check, so entered but
            // unconfirmed values do not stay in the preferences.
            ctx.Pref_UpdateCheckBeta = beta;
            ctx.Pref_UseProxy = useProxy;
            ctx.Pref_ProxyIP = ip;
            ctx.Pref_ProxyPort = port;
            ctx.Pref_UseProxyAuthentication = auth;
            ctx.Pref_ProxyUsername = user;
            ctx.Pref_ProxyPassword = password;
        }
    } saved{ctx};
    // Only after the old values are saved above may the entered ones be written. Port text goes
    // through the same rule as on OK, so the check sees the number that OK would store.
    ctx.Pref_UpdateCheckBeta = chkUpdateCheckBeta()->isChecked();
    ctx.Pref_UseProxy = chkUseProxy()->isChecked();
    ctx.Pref_ProxyIP = txtProxyIP()->text();
    ctx.Pref_ProxyPort = PrefsRules::portFromText(txtProxyPort()->text());
    ctx.Pref_UseProxyAuthentication = chkUseProxyAuth()->isChecked();
    ctx.Pref_ProxyUsername = txtProxyUsername()->text();
    ctx.Pref_ProxyPassword = txtProxyPassword()->text();
    AboutModule::CheckUpdate(false);
}

void WinPrefs::chkAllowNotifications_Action()
{
    btnTest()->setEnabled(chkAllowNotifications()->isChecked());
}

void WinPrefs::btnTest_Action()
{
    // Repeats the test behind the button's enabled state, so a call that does not come from a
    // click obeys it too.
    if (!chkAllowNotifications()->isChecked())
        return;
    NotificationsGlobals::SendNotification(QStringLiteral("This is a test"), QStringLiteral("Quillmar"),
                                           QStringLiteral("Test Notification"), 0, 5000);
}

void WinPrefs::tTime_Action()
{
    // Uses the pop-up's current row and not the stored preference, so a newly chosen format shows
    // at the next tick, within about 100 ms.
    labDateTime()->setText(timeStamp(0, pDateFormat()->currentIndex()));
}

void WinPrefs::btnRevealPreferences_Open()
{
    // Replaces the layout's label, "Reveal Application Support Folder".
    btnRevealPreferences()->setText(QStringLiteral("Reveal Config Folder"));
}

void WinPrefs::btnRevealPreferences_Action()
{
    AppContext* ctx = AppContext::current();
    // Does nothing without an application or while it has no preferences object, as there is no
    // folder to show then.
    if (ctx && ctx->Pref)
        Globals::Reveal(ctx->Pref->Dir());
}

void WinPrefs::btnRevealApp_Action()
{
    Globals::Reveal(QCoreApplication::applicationDirPath());
}

void WinPrefs::btnHelp_Action()
{
    // Help follows the page on view; for a page without a topic the button does nothing.
    const QString topic = PrefsRules::helpTopic(CurrentCanvas);
    if (!topic.isEmpty())
        prefsContext().DoHelp(topic);
}
