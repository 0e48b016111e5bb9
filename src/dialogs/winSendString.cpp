/*
 * Sends typed text or hex digits to a terminal from a window of its own. GetSendData takes the
 * field's text as UTF-8 and lets the terminal adapt it; cmdSend_Action then decodes it in hex
 * mode, adds the termination string if that is switched on, and sends it. UpdateWindow copies the
 * terminal's title and connection state to the window, on a timer and just before a press. The
 * window enters itself in the terminal's list when built and leaves it on closing.
 */
#include "dialogs/winSendString.h"

#include "controls/AccessibleRole.h"
#include "controls/Appearance.h"
#include "controls/ReturnPressesButton.h"
#include "controls/TerminalFont.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/HexEntry.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "formats/HexText.h"
#include "platform/Desktop.h"
#include "platform/Seams.h"
#include "platform/WindowPlacement.h"
#include "controls/AnchorSurface.h"
#include "terminal/settings/TransmitSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "ui/Globals.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

// The terminal is the parent, so Qt deletes this window along with it, while Qt::Window still
// makes it a window of its own.
winSendString::winSendString(QWidget* terminal) : QWidget(terminal, Qt::Window)
{
    mWinTerm = terminal;
    setObjectName(QStringLiteral("winSendString"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    AccessibleRole::setWindowRole(this, QAccessible::Dialog);  // a plain widget would be a filler
    if (DialogTerminal* term = DialogTerminal::of(terminal))
        term->sendStringWindows().append(this);

    resize(501, 175);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* surface = new AnchorSurface(this);
    // The surface gets the design size before the controls are placed, so their coordinates refer
    // to an area of 501 by 175.
    surface->resize(501, 175);
    layout->addWidget(surface);

    m_plain = new QRadioButton(QStringLiteral("Plain"), surface);
    m_plain->setObjectName(QStringLiteral("radioStringFormat0"));
    m_plain->setGeometry(20, 20, 67, 20);
    m_plain->setChecked(true);
    // Radio buttons with the same parent exclude each other, so Plain and Hex need no button
    // group.
    m_hex = new QRadioButton(QStringLiteral("Hex"), surface);
    m_hex->setObjectName(QStringLiteral("radioStringFormat1"));
    m_hex->setGeometry(99, 20, 62, 20);
    m_send = new QPushButton(QStringLiteral("Send"), surface);
    m_send->setObjectName(QStringLiteral("cmdSend"));
    m_send->setGeometry(400, 20, 81, 22);
    m_send->setAutoDefault(false);
    ReturnPressesButton::install(m_send);
    m_field = new QPlainTextEdit(surface);
    m_field->setObjectName(QStringLiteral("txtSendData"));
    m_field->setAccessibleName(QStringLiteral("Text to Send"));
    m_field->setGeometry(20, 52, 461, 103);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    surface->anchor(m_plain, Qt::LeftEdge | Qt::TopEdge);
    surface->anchor(m_hex, Qt::LeftEdge | Qt::TopEdge);
    // Send ends at 400 + 81 = 481 and the field at 20 + 461 = 481, which leaves 20 pixels at the
    // right. The right anchor keeps that margin: in a window 601 wide, Send starts at 500 and the
    // field is 561 wide.
    surface->anchor(m_send, Qt::RightEdge | Qt::TopEdge);
    surface->anchor(m_field, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    setTabOrder(m_field, m_send);
    setTabOrder(m_send, m_hex);
    setTabOrder(m_hex, m_plain);

    HexEntryField::Hooks hooks;
    // Shift+Return presses Send, as the connection is now (the button follows it only at the
    // next tick); a disabled button takes no press.
    hooks.action = [this] {
        UpdateWindow();
        if (m_send->isEnabled())
            cmdSend_Action();
    };
    // Gives the entry field the same bytes that cmdSend_Action starts from.
    hooks.source = [this] { return GetSendData(); };
    hooks.ownUndo = true;
    hooks.beep = [] { seams().desktop().beep(); };
    // The three controls must exist by now, and hooks is moved from, so it must not be used below.
    m_entry = new HexEntryField(m_field, m_plain, m_hex, std::move(hooks));

    connect(m_send, &QPushButton::clicked, this, &winSendString::cmdSend_Action);
    // Lets eventFilter see a mouse press before the button handles it.
    m_send->installEventFilter(this);
    auto* closeKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    connect(closeKey, &QShortcut::activated, this, &winSendString::_FileCloseWindow_Action);

    m_timer = new QTimer(this);
    // Title and button are polled ten times a second, so they can lag behind the terminal by about
    // 100 ms.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &winSendString::UpdateWindow);
    m_timer->start();
    UpdateWindow();  // Send as the connection is from the start, not from the first tick

    if (terminal)
        placeCentred(this, terminal->frameGeometry().center());
    Event_Open();
}

// The terminal's list holds the window weakly; a window that goes with its terminal touches
// nothing of it.
winSendString::~winSendString() = default;

// Looked up afresh on each call and possibly null, so each caller tests the result and does not
// keep it.
DialogTerminal* winSendString::terminal() const
{
    return DialogTerminal::of(mWinTerm.data());
}

QRadioButton* winSendString::radioStringFormat(int index) const
{
    return index == 0 ? m_plain : index == 1 ? m_hex : nullptr;
}

void winSendString::Event_Open()
{
    ApplyPreferences();
    m_field->setFocus();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void winSendString::UpdateWindow()
{
    DialogTerminal* term = terminal();
    if (!term)
        return;
    setWindowTitle(OptionsRules::titleFor(QStringLiteral("Send String"), term->widget()->windowTitle()));
    if (m_send)
        m_send->setEnabled(term->portOpen());
}

QByteArray winSendString::GetSendData() const
{
    // Characters outside ASCII become several bytes: "é" goes out as C3 A9.
    const QByteArray text = m_field->toPlainText().toUtf8();
    DialogTerminal* term = terminal();
    return term ? term->enterKeyBytes(text) : text;
}

void winSendString::ApplyPreferences()
{
    DialogTerminal* term = terminal();
    if (!term)
        return;
    const ViewSettings& s = term->settings<ViewSettings>();
    QFont f = m_field->font();
    // An empty font name or a size of 0 means no preference, and the field keeps what it has.
    if (!s.TextFont.isEmpty())
        f.setFamily(terminalFont(s.TextFont).family());
    if (s.InputFontSize > 0)
        f.setPointSize(s.InputFontSize);
    m_field->setFont(f);
    Appearance::setTextColours(m_field, s.TextFontColor, s.TextBackgroundColor);
}

void winSendString::cmdSend_Action()
{
    DialogTerminal* term = terminal();
    if (!term)
        return;
    QByteArray d = GetSendData();
    // The text is decoded before the termination string is added, because that string is appended
    // as it stands. In hex mode "4142" becomes the two bytes 41 and 42, followed by the
    // terminator; added earlier, the terminator would be read as hex digits too.
    if (m_entry->hexMode())
        d = bytesFromHexText(QByteArrayView(d));
    if (term->settings<TransmitSettings>().TerminateSendString)
        d += term->settings<TransmitSettings>().TerminationString;
    term->send(d, true, false, false, false);
}

bool winSendString::_FileCloseWindow_Action()
{
    close();
    return true;
}

// A press on Send meets the button as the connection is now, not as the last tick left it.
bool winSendString::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_send && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        UpdateWindow();
    // The event is passed on and not consumed: after the refresh the button takes the press
    // itself, or ignores it if it has just been disabled.
    return QWidget::eventFilter(watched, event);
}

// Escape that no control took closes the window, as in a dialog.
void winSendString::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        _FileCloseWindow_Action();
        return;
    }
    QWidget::keyPressEvent(event);
}

void winSendString::closeEvent(QCloseEvent* event)
{
    // Done here and not in the destructor, because deletion on close comes later, from the event
    // loop. Until then the list would still offer a closed window.
    if (DialogTerminal* term = terminal())
        term->sendStringWindows().removeAll(QPointer<QWidget>(this));
    // Stopped for the same interval, so no tick updates the window between closing and deletion.
    m_timer->stop();
    QWidget::closeEvent(event);
}
