/*
 * Shows a transfer's progress at a limited rate and leaves the decision to close to its owner.
 * Update stores the newest values, and applyShown puts them in the labels and the bar, either at
 * once or when the refresh timer fires. Cancel and Escape only emit a signal, and closeEvent
 * refuses until closeWindow has set m_closing. The opened and closed signals are each emitted
 * once.
 */
#include "filetransfer/WinFileXferProgress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {

QLabel* makeXferLabel(QWidget* parent, const QString& text, const QRect& geometry, Qt::Alignment align)
{
    auto* label = new QLabel(text, parent);
    QFont small = label->font();
    // Takes 1.5 points off but never goes below 6: 9 points become 7.5, 7 become 6. A font sized
    // in pixels reports -1 here and also gets 6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    label->setFont(small);
    label->setGeometry(geometry);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

} // namespace

WinFileXferProgress::WinFileXferProgress(QWidget* parent, const QString& terminalTitle)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    // An accepted close deletes the object, so holders need a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(501, 118);
    QString title = QStringLiteral("File Transfer Progress...");
    if (parent)
        title += QStringLiteral(" (") + terminalTitle + QStringLiteral(")");
    setWindowTitle(title);

    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setGeometry(401, 78, 80, 20);
    // Neither default nor auto-default, so that Enter in the dialog does not press Cancel.
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->setDefault(false);
    connect(m_btnCancel, &QPushButton::clicked, this, &WinFileXferProgress::btnCancel_Action);

    m_progXfer = new QProgressBar(this);
    m_progXfer->setGeometry(20, 46, 461, 20);
    m_progXfer->setRange(0, 0);
    m_progXfer->setTextVisible(false);

    m_lbDesc = makeXferLabel(this, QStringLiteral("Connecting..."), QRect(20, 14, 327, 20), Qt::AlignLeft);

    m_cancelTimer = new QTimer(this);
    m_cancelTimer->setInterval(1000);
    m_cancelTimer->setSingleShot(true);
    connect(m_cancelTimer, &QTimer::timeout, this, &WinFileXferProgress::CancelTimer_Action);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &WinFileXferProgress::applyShown);

    m_lbProg = makeXferLabel(this, QString(), QRect(359, 14, 122, 20), Qt::AlignRight);
    m_lbInfo = makeXferLabel(this, QStringLiteral("Info"), QRect(20, 78, 294, 20), Qt::AlignLeft);
    m_lbErrors = makeXferLabel(this, QString(), QRect(317, 78, 72, 20), Qt::AlignRight);
}

// Also deleted with its terminal window: nothing here tells the terminal.
WinFileXferProgress::~WinFileXferProgress() = default;

// Values that come too early wait for the timer. After a refresh at 0 ms, an update at 20 ms
// starts it with 30 ms; one at 40 ms only replaces m_shown, and the timer then shows that newer
// one.
void WinFileXferProgress::Update(const QString& desc, const QString& prog, const QString& info, const QString& errors,
                                 qint64 value, qint64 max)
{
    m_shown = Shown{desc, prog, info, errors, value, max};
    // A transfer reports every block: the labels and the bar take the latest at most every
    // kRefreshMs, the first at once.
    if (!m_sinceApplied.isValid() || m_sinceApplied.elapsed() >= kRefreshMs) {
        applyShown();
    } else if (!m_refreshTimer->isActive()) {
        m_refreshTimer->start(int(kRefreshMs - m_sinceApplied.elapsed()));
    }
}

void WinFileXferProgress::applyShown()
{
    // Drops a pending refresh, which would only repeat these values, and restarts the interval
    // from now.
    m_refreshTimer->stop();
    m_sinceApplied.start();
    const Shown& s = m_shown;
    m_lbDesc->setText(s.desc);
    m_lbProg->setText(s.prog);
    m_lbInfo->setText(s.info);
    m_lbErrors->setText(s.errors);
    if (s.max <= 0) {
        m_progXfer->setRange(0, 0);  // indeterminate
        return;
    }
    // QProgressBar counts in int: large counts are scaled to fit.
    const qint64 scale = s.max > INT_MAX ? s.max / INT_MAX + 1 : 1;
    // For a maximum of 6000000000 the scale is 2 + 1 = 3, so the range ends at 2000000000 and a
    // value of 3000000000 shows as 1000000000, still half.
    m_progXfer->setRange(0, int(s.max / scale));
    m_progXfer->setValue(int(std::clamp<qint64>(s.value, 0, s.max) / scale));
}

void WinFileXferProgress::closeWindow()
{
    // Must be set before close(), since closeEvent ignores the request without it.
    m_closing = true;
    close();
}

void WinFileXferProgress::btnCancel_Action()
{
    emit cancelRequested();
    m_cancelTimer->start();
}

void WinFileXferProgress::CancelTimer_Action()
{
    // The transfer answers a cancel at once and ends after its CAN bytes; the status
    // handling closes this window then.
}

// The base version is not called, as it would dismiss the dialog while the transfer still runs.
void WinFileXferProgress::reject()
{
    btnCancel_Action();
}

void WinFileXferProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come again after the window was hidden; only the first one is announced.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void WinFileXferProgress::Event_Open()
{
    emit opened();
}

void WinFileXferProgress::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        event->ignore();  // only the transfer's end closes it
        return;
    }
    // Emits closed while the window still exists, so the receivers can use its pointer.
    Event_Close();
    event->accept();  // not QDialog's: that would press Cancel
}

void WinFileXferProgress::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_cancelTimer->stop();
    emit closed();
}
