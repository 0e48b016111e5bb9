// The window's side of its settings: the SettingsHost through which the SettingsDocument part
// (terminal/settings/) reaches the window and the AppearanceHost of the ViewAppearance part
// (terminal/views/), the window's place, bound dialogs and the send-string windows'
// preferences.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "terminal/transmit/MacroRunner.h"
#include "terminal/transmit/TransmitQueue.h"

#include "terminal/transmit/TransmitState.h"

#include "chart/Figure.h"
#include "controls/AnchorSurface.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "platform/WindowPlacement.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/views/ViewAppearance.h"
#include "ui/WindowCascade.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

namespace N = SettingsNeighbours;

namespace {

class WinTermSettingsHost : public SettingsHost {
public:
    explicit WinTermSettingsHost(winTerm& w) : m_w(w) {}
    TerminalSettings& settings() override { return m_w.settings(); }
    QWidget* window() override { return &m_w; }
    bool scripted() override { return m_w.ScriptIsRunning; }
    bool changed() override { return m_w.settingsChanged(); }
    void setChanged(bool changed) override { m_w.setChanged(changed); }
    QList<int>& baudRates() override { return m_w.connectionPart()->BaudRates; }
    int& customBaudrate() override { return m_w.connectionPart()->CustomBaudrate; }
    int maxTXHistorySize() override { return m_w.transmitQueue()->state().MaxTXHistorySize; }
    void resetTXHistoryIndex() override { m_w.transmitQueue()->state().TXHistoryIndex = -1; }
    bool setReceiveBufferCapacity(qint64 bytes) override
    {
        ReceivePipeline& receive = m_w.receivePipeline();
        if (!receive.buffer())
            receive.setBuffer(std::make_unique<CircularStringBuffer>(1));
        return receive.buffer()->setCapacity(bytes);
    }
    qint64 receiveBufferCapacity() override
    {
        const CircularStringBuffer* buffer = m_w.receivePipeline().buffer();
        return buffer ? buffer->capacity() : 0;
    }
    void showToolbar(bool show) override { m_w.commands().showToolbar(show); }
    void refreshInterval(int ms) override { m_w.setRefreshInterval(ms); }
    void applyWindowPosition() override { m_w.applyWindowPosition(); }
    void settingsApplied() override
    {
        // The hex view gives 74% of its width to the hex column.
        if (QTableWidget* hex = m_w.madeViews().listData) {
            const double w = hex->width();
            const double p = 74;
            m_w.views().hex().setColumnWidths(w * p / 100 - 10, w * (1 - p / 100) - 10);
        }
        N::setStayOnTop(&m_w, m_w.settings().KeepOnTop);
        m_w.views().switchViewerMode(m_w.settings().ViewerMode);
        m_w.appearance().SetTerminalMode(m_w.settings().TerminalMode);
        m_w.appearance().ApplyFontSettings();
        m_w.setTimerInterval(m_w.settings().RefreshInterval);
        m_w.connectionTimerTick();
        m_w.commands().initializeToolbar();
    }
    DataConnection* connection() override { return m_w.connection(); }
    QString& customPortName() override { return m_w.connectionPart()->CustomPortName; }
    bool& lostPort() override { return m_w.connectionPart()->LostPort; }
    void openOptions(bool modal) override { m_w.openOptions(modal); }
    void startAutoCapture(bool defaultSettings) override { m_w.capture().startAuto(defaultSettings); }
    void checkLineStates() override { m_w.indicators().checkLineStates(false); }
    void connectPort() override { m_w.connectionPart()->connect(); }
    void runMacroRecord(const QString& record) override { m_w.macroRunner()->startRecord(record); }
    void logToView(const QByteArray& line) override
    {
        m_w.receivePipeline().ringBuffer().append(line);
        m_w.views().refresh();
    }
    void logToCapture(const QByteArray& line) override { m_w.capture().write(line, QString(), true); }

private:
    winTerm& m_w;
};

class WinTermAppearanceHost : public AppearanceHost {
public:
    explicit WinTermAppearanceHost(winTerm& w) : m_w(w) {}
    ViewSettings& viewSettings() override { return m_w.settings(); }
    QWidget* window() override { return &m_w; }
    QWidget* content() override { return m_w.content(); }
    MadeViews madeViews() override { return m_w.madeViews(); }
    QLineEdit* txtLine() override { return m_w.txtLine(); }
    NewBevelButton* btnHistory() override { return m_w.btnHistory(); }
    ToolButtonCanvas* popStatus() override { return m_w.popStatus(); }
    void viewsLaidOut(int viewHeight) override { m_w.viewsLaidOut(viewHeight); }
    void plainSizeChanged() override { m_w.views().doPauseDisplay(false); }
    void hexSizeChanged() override { m_w.views().refresh(); }

private:
    winTerm& m_w;
};

}  // namespace

std::unique_ptr<SettingsDocument> WinTermParts::settingsDocument(winTerm& w)
{
    return std::make_unique<SettingsDocument>(std::make_unique<WinTermSettingsHost>(w));
}

std::unique_ptr<ViewAppearance> WinTermParts::appearance(winTerm& w)
{
    return std::make_unique<ViewAppearance>(std::make_unique<WinTermAppearanceHost>(w));
}

void winTerm::viewsLaidOut(int viewHeight)
{
    m_viewsBottomGap = m_content->laidOutSize().height() - viewHeight;  // for the views made later
}

// ---- The window's place ----

void winTerm::applyWindowPosition()
{
    TerminalSettings::WindowSettings& p = settings().WinPos;
    if (p.width <= 0 || p.height <= 0)
        return;
    const QRect place = freePlaceAmongTerminals(QRect(p.left, p.top, p.width, p.height));
    p.left = place.x();
    p.top = place.y();
    p.width = place.width();
    p.height = place.height();
    N::applyWindowSettings(this, p.top, p.left, p.width, p.height, true);
    QTimer::singleShot(100, this, [this] { updateWindowPos(); });
}

void winTerm::updateWindowPos()
{
    const TerminalSettings::WindowSettings& p = settings().WinPos;
    const QRect g = geometry();
    if (g.x() != p.left || g.y() != p.top || g.width() != p.width || g.height() != p.height)
        N::applyWindowSettings(this, p.top, p.left, p.width, p.height, true);
}

void winTerm::fitAmongTerminals()
{
    // A large font or scale makes the designed size larger than a small screen: the frame
    // fits its available area, so the status bar stays on the screen. The place among the
    // other terminals is for that size.
    fitToScreen(this);
    placeAmongTerminals();
}

void winTerm::placeAmongTerminals()
{
    // The first window goes where the desktop puts it; a later one starts at the corner of
    // the newest other window on screen.
    QWidget* newest = nullptr;
    for (QWidget* w : m_windows ? m_windows->terminals() : QList<QWidget*>())
        if (w != this && w->isVisible() && !w->isMinimized())
            newest = w;
    if (newest)
        setGeometry(freePlaceAmongTerminals(QRect(newest->geometry().topLeft(), size())));
}

QRect winTerm::freePlaceAmongTerminals(const QRect& wanted) const
{
    QList<QPoint> others;
    for (QWidget* w : m_windows ? m_windows->terminals() : QList<QWidget*>())
        if (w != this && w->isVisible() && !w->isMinimized())
            others << w->geometry().topLeft();
    // Client-area corners: the area is the screen's, less the frame around the window.
    const QMargins frame = frameAllowance(this);
    const QScreen* on = screenFor(this, wanted.marginsAdded(frame));
    const QRect area = on ? on->availableGeometry().marginsRemoved(frame) : QRect();
    return WindowCascade::freePlace(wanted, minimumSize(), others, area);
}

// ---- Dialogs bound to the window ----

void winTerm::showOverTerminal(QWidget* dialog, bool modal)
{
    if (!dialog)
        return;
    placeWindow(dialog, SettingsRules::boundDialogPosition(geometry(), settings().ShowToolbar, dialog->width()));
    CurrentModalWindow = dialog;
    auto* asDialog = qobject_cast<QDialog*>(dialog);
    if (modal && asDialog) {
        const QPointer<winTerm> self(this);
        seams().prompter().runModal(*asDialog);
        if (!self)
            return;
        CurrentModalWindow = nullptr;
    } else {
        // Opened by the user, it takes the keyboard as it shows (InputAnswers); by a script
        // or a transfer's end, it leaves it where the user is typing.
        dialog->show();
    }
}

void winTerm::showInvisibleCanvas()
{
    if (QWidget* canvas = m_InvisibleCanvas) {
        canvas->setGeometry(-1, -1, width() + 2, height() + 2);
        canvas->setEnabled(true);
        canvas->raise();
    }
}

void winTerm::hideInvisibleCanvas()
{
    if (QWidget* canvas = m_InvisibleCanvas) {
        canvas->setGeometry(-1, -1, 0, 0);
        canvas->setEnabled(false);
    }
}

// ---- Send-string windows ----

void winTerm::applyPreferences()
{
    // Each send-string window takes the terminal's font and colours in its own ApplyPreferences.
    for (const QPointer<QWidget>& w : std::as_const(m_transmitQueue->state().SendStringWindows)) {
        if (w)
            QMetaObject::invokeMethod(w.data(), "ApplyPreferences", Qt::DirectConnection);
    }
}
