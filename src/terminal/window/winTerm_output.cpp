// The window's side of its output parts: TerminalCapture (terminal/receive/) and
// TerminalOutput (terminal/output/), made with their hosts.
#include "terminal/window/winTerm.h"
#include "terminal/window/WinTermParts.h"

#include "prefs/AppPrefs.h"
#include "prefs/AppServices.h"
#include "terminal/chartview/TerminalChart.h"
#include "terminal/output/TerminalOutput.h"
#include "terminal/receive/FilterOptions.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/receive/TerminalCapture.h"
#include "terminal/views/TerminalViews.h"

#include <QAction>
#include <QPointer>

namespace {

// Lets the capture and output parts reach the window through host interfaces. Each host holds only
// a reference to the window and answers from its state at the moment of the call, so a changed
// setting or name is seen without any update step. The two factory functions build host and part
// together and hand the part ownership of its host. The window must therefore outlive every use
// the part makes of the host.
class WinTermCaptureHost final : public TerminalCaptureHost {
public:
    explicit WinTermCaptureHost(winTerm& w) : m_w(w) {}

    const CaptureSettings& captureSettings() const override { return m_w.settings(); }
    const ReceiveSettings& receiveSettings() const override { return m_w.settings(); }
    QWidget* window() override { return &m_w; }
    QString windowName() override { return m_w.settingsDocument().windowName(); }
    bool scriptIsRunning() override { return m_w.ScriptIsRunning; }
    bool isClosing() override { return m_w.isClosing; }
    QString document() override { return m_w.settingsDocument().Document; }
    int hexBytesPerLine() const override { return m_w.views().HexBytesPerLine; }
    SpecialCharOptions plainOptions() const override { return filterOptions(m_w.settings(), AppPrefs::current()); }
    void stateChanged(bool stopped) override
    {
        // Event_EnableMenuItems sets this caption to Resume while a stream exists; a stop puts
        // Start... back at once instead of waiting for the next menu pass.
        if (stopped)
            if (QAction* start = m_w.menuItem("CapturetoTextfileStart"))
                start->setText(QStringLiteral("Start..."));
        m_w.commands().updateCaptureButtons();
    }
    void openCaptureOptions() override
    {
        // Set before openOptions, so the tab choice is in place by the time the options open.
        m_w.LastPrefTab = 4;
        m_w.openOptions(false);
    }
    // askCaptureName calls the creator without testing it, so this has to be true before that call
    // is made.
    bool hasCaptureNameDialog() override { return bool(winTerm::createCaptureFilenameDialog); }
    void askCaptureName(bool withinWindow) override
    {
        // The window, and this host with it, may be gone once the dialog returns.
        if (QPointer<QWidget> dialog = winTerm::createCaptureFilenameDialog(&m_w)) {
            // Qt applies a change of modality only when a window is next shown, so this has to
            // come before showOverTerminal.
            dialog->setWindowModality(withinWindow ? Qt::WindowModal : Qt::ApplicationModal);
            m_w.showOverTerminal(dialog, true);
            // The QPointer is null if the dialog was destroyed while it was showing. From here on
            // only this local pointer is used and no member.
            if (dialog)
                dialog->deleteLater();
        }
    }

private:
    winTerm& m_w;
};

class WinTermOutputHost final : public OutputHost {
public:
    explicit WinTermOutputHost(winTerm& w) : m_w(w) {}

    const ViewSettings& viewSettings() const override { return m_w.settings(); }
    const ReceiveSettings& receiveSettings() const override { return m_w.settings(); }
    QWidget* window() override { return &m_w; }
    QString windowName() override { return m_w.settingsDocument().windowName(); }
    bool scriptIsRunning() override { return m_w.ScriptIsRunning; }
    QTableWidget* hexList() override { return m_w.listData(); }
    void printChart(QPainter* page) override { m_w.chart().print(page); }
    void printError(const QString& title, const QString& message, const QString& explanation) override
    {
        // Without application services the message is dropped.
        if (AppServices* app = AppServices::current())
            app->ErrorMessage(title, message, explanation, &m_w, false, 2);
    }

private:
    winTerm& m_w;
};

} // namespace

std::unique_ptr<TerminalCapture> WinTermParts::capture(winTerm& w)
{
    // The preferences and services pointers are fetched once, when the part is made, unlike the
    // answers the host gives on each call.
    return std::make_unique<TerminalCapture>(std::make_unique<WinTermCaptureHost>(w), AppPrefs::current(),
                                             AppServices::current());
}

std::unique_ptr<TerminalOutput> WinTermParts::output(winTerm& w)
{
    return std::make_unique<TerminalOutput>(std::make_unique<WinTermOutputHost>(w), w.views(), AppPrefs::current(),
                                            AppServices::current());
}

