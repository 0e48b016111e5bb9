/*
 * Shows the state of a transmission by polling a shared progress record, and passes a cancel
 * request to the sending thread. The update timer refreshes the controls and closes the window
 * once the record says Done. Cancel only sets flags and starts a one-shot timer, whose timeout
 * resets the connection if the thread is still running. The terminal is looked up afresh for each
 * use, because it may disappear while the window lives.
 */
#include "dialogs/WinSendProgress.h"

#include "connection/DataConnection.h"
#include "dialogs/DialogTerminal.h"
#include "dialogs/connoptions/OptionsRules.h"
#include "terminal/transmit/SendProgress.h"
#include "terminal/transmit/TransmitThread.h"
#include "ui/Globals.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// A null record is replaced by a fresh one, so m_progress can be dereferenced everywhere without a
// check.
WinSendProgress::WinSendProgress(QWidget* terminal, std::shared_ptr<SendProgress> progress)
    : QDialog(terminal), mWinTerm(terminal), m_progress(progress ? std::move(progress) : std::make_shared<SendProgress>())
{
    setObjectName(QStringLiteral("WinSendProgress"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Send Progress..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(501, 86);
    setModal(false);

    m_text = new QLabel(QStringLiteral("Sending"), this);
    m_text->setObjectName(QStringLiteral("StaticText1"));
    m_text->setGeometry(20, 14, 369, 20);
    QFont small = m_text->font();
    // Shrinks the text to 85 percent but not below 6 points: 10 becomes 8.5, while 7 would give
    // 5.95 and becomes 6.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() * 0.85));
    m_text->setFont(small);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setGeometry(20, 46, 369, 20);
    m_bar->setRange(0, 1);  // determinate and empty until the first update
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(401, 46, 80, 20);
    // Keeps Return from pressing Cancel by accident.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &WinSendProgress::btnCancel_Action);

    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(100);
    connect(m_updateTimer, &QTimer::timeout, this, &WinSendProgress::UpdateTimer_Action);
    m_updateTimer->start();
    m_cancelTimer = new QTimer(this);
    m_cancelTimer->setInterval(1000);
    m_cancelTimer->setSingleShot(true);
    connect(m_cancelTimer, &QTimer::timeout, this, &WinSendProgress::CancelTimer_Action);

    if (terminal)
        setWindowTitle(OptionsRules::titleFor(windowTitle(), terminal->windowTitle()));
    Event_Open();
}

WinSendProgress::~WinSendProgress() = default;

DialogTerminal* WinSendProgress::terminal() const
{
    return DialogTerminal::of(mWinTerm.data());
}

// Registers this window with the terminal; Event_Close takes the entry back.
void WinSendProgress::Event_Open()
{
    if (DialogTerminal* term = terminal())
        term->sendProgressWindow() = this;
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void WinSendProgress::UpdateTimer_Action()
{
    const SendProgress& p = *m_progress;
    // A maximum of 0 keeps the bar empty, never indeterminate.
    const int max = qMax(p.ProgMax, 0);
    const int shownMax = max > 0 ? max : 1;
    // The range goes first, because QProgressBar ignores a value outside its current range.
    if (m_bar->maximum() != shownMax)
        m_bar->setRange(0, shownMax);
    // With a maximum of 200, a value of 250 shows as 200 and a negative one as 0.
    const int value = std::clamp(p.ProgVal, 0, shownMax);
    if (m_bar->value() != value)
        m_bar->setValue(max > 0 ? value : 0);
    const QString text = p.ProgText.isEmpty() ? QStringLiteral("Sending...") : p.ProgText;
    if (m_text->text() != text)
        m_text->setText(text);
    // Checked last, so the final values reach the controls before the window closes.
    if (p.Done)
        close();
}

// Leaves the window open: it closes when the record reports Done. Pressing again restarts the
// one-second wait.
void WinSendProgress::btnCancel_Action()
{
    m_progress->Cancelled = true;
    if (DialogTerminal* term = terminal()) {
        if (TransmitThread* tx = term->transmitThread()) {
            // The flag is set before the wake-up, so a thread that wakes finds it already there.
            tx->Cancel = true;
            tx->wakeUp();
        }
    }
    m_cancelTimer->start();
}

void WinSendProgress::CancelTimer_Action()
{
    DialogTerminal* term = terminal();
    if (!term)
        return;
    TransmitThread* tx = term->transmitThread();
    // A thread that has stopped in the meantime leaves the connection untouched.
    if (tx && tx->isRunning())
        if (DataConnection* port = term->connection())
            port->Reset();
}

void WinSendProgress::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_cancelTimer->stop();
    m_updateTimer->stop();
    if (DialogTerminal* term = terminal()) {
        // Each pointer is cleared only if it still refers to this window.
        if (term->sendProgressWindow() == this)
            term->sendProgressWindow() = nullptr;
        term->hideInvisibleCanvas();
        if (term->boundDialog() == this)
            term->boundDialog() = nullptr;
    }
}

// Does not call the base closeEvent, which would call reject() and so turn a normal close after
// Done into a cancel.
void WinSendProgress::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void WinSendProgress::reject()
{
    btnCancel_Action();
}
