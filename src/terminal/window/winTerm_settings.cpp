// The window's side of its settings: the SettingsHost through which the SettingsDocument part
// (terminal/settings/) reaches the window and the AppearanceHost of the ViewAppearance part
// (terminal/views/), the settings and look methods other modules call, each handing on to
// its part, the converters, the window's place, bound dialogs and the send-string windows'
// preferences.
#include "terminal/window/winTerm.h"

#include "terminal/transmit/TransmitState.h"

#include "chart/Figure.h"
#include "platform/Prompter.h"
#include "platform/Seams.h"
#include "platform/WindowPlacement.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/settings/SettingsDocument.h"
#include "terminal/settings/SettingsNeighbours.h"
#include "terminal/settings/SettingsRules.h"
#include "terminal/views/ViewAppearance.h"

#include <QDialog>
#include <QPointer>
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
    bool changed() override { return m_w.Changed(); }
    void setChanged(bool changed) override { m_w.Changed(changed); }
    QList<int>& baudRates() override { return m_w.BaudRates; }
    int& customBaudrate() override { return m_w.CustomBaudrate; }
    int maxTXHistorySize() override { return m_w.transmitState().MaxTXHistorySize; }
    void resetTXHistoryIndex() override { m_w.transmitState().TXHistoryIndex = -1; }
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
    void showToolbar(bool show) override { m_w.ShowToolbar(show); }
    void refreshInterval(int ms) override { m_w.RefreshInterval(ms); }
    void applyWindowPosition() override { m_w.applyWindowPosition(); }
    void settingsApplied() override
    {
        // The hex view gives 74% of its width to the hex column.
        if (QTableWidget* hex = m_w.madeListData()) {
            const double w = hex->width();
            const double p = 74;
            m_w.hexView().setColumnWidths(w * p / 100 - 10, w * (1 - p / 100) - 10);
        }
        N::setStayOnTop(&m_w, m_w.settings().KeepOnTop);
        m_w.SwitchViewerMode(m_w.settings().ViewerMode);
        m_w.SetTerminalMode(m_w.settings().TerminalMode);
        m_w.ApplyFontSettings();
        m_w.SetRefreshInterval(m_w.RefreshInterval());
        m_w.ConnectionTimerAction();
        m_w.InitializeToolbar();
    }
    DataConnection* connection() override { return m_w.tPort(); }
    QString& customPortName() override { return m_w.CustomPortName; }
    bool& lostPort() override { return m_w.LostPort; }
    void openOptions(bool modal) override { m_w.DoOptions(modal); }
    void startAutoCapture(bool defaultSettings) override { m_w.capture().startAuto(defaultSettings); }
    void checkLineStates() override { m_w.CheckLineStates(false); }
    void connectPort() override { m_w.DoConnect(); }
    void runMacroRecord(const QString& record) override { m_w.DoTxMacroFromStr(record); }
    void logToView(const QByteArray& line) override
    {
        m_w.receivePipeline().ringBuffer().append(line);
        m_w.DoRefresh();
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
    NewEditField* madeTxtDataWrap() override { return m_w.madeTxtDataWrap(); }
    NewEditField* madeTxtDataNoWrap() override { return m_w.madeTxtDataNoWrap(); }
    QTableWidget* madeHexList() override { return m_w.madeListData(); }
    QWidget* madeFigData() override { return m_w.madeFigData(); }
    QWidget* madeCvData() override { return m_w.madeCvData(); }
    QScrollBar* madeFigScrollX() override { return m_w.madeFigScrollX(); }
    QScrollBar* madeFigScrollY() override { return m_w.madeFigScrollY(); }
    NewEditField* txtData() override { return m_w.txtData; }
    QLineEdit* txtLine() override { return m_w.txtLine(); }
    NewBevelButton* btnHistory() override { return m_w.btnHistory(); }
    ToolButtonCanvas* popStatus() override { return m_w.popStatus(); }
    void viewsLaidOut(int viewHeight) override { m_w.viewsLaidOut(viewHeight); }
    void plainSizeChanged() override { m_w.DoPauseDisplay(false); }
    void hexSizeChanged() override { m_w.DoRefresh(); }

private:
    winTerm& m_w;
};

}  // namespace

std::unique_ptr<SettingsDocument> winTerm::makeSettingsDocument(winTerm& w)
{
    return std::make_unique<SettingsDocument>(std::make_unique<WinTermSettingsHost>(w));
}

std::unique_ptr<ViewAppearance> winTerm::makeViewAppearance(winTerm& w)
{
    return std::make_unique<ViewAppearance>(std::make_unique<WinTermAppearanceHost>(w));
}

void winTerm::viewsLaidOut(int viewHeight)
{
    m_viewsBottomGap = content()->height() - viewHeight;  // for the views made later
}

// ---- forwarders ----

QString winTerm::RetrieveSettings(bool excludeWindowPos, bool excludePort)
{
    return m_document->RetrieveSettings(excludeWindowPos, excludePort);
}
void winTerm::ApplySettings(const QString& text) { m_document->ApplySettings(text); }
bool winTerm::ParameterExists(const QString& key) { return m_document->ParameterExists(key); }
bool winTerm::SaveSettings(const QString& name, bool saveAs, bool asDefault)
{
    return m_document->SaveSettings(name, saveAs, asDefault);
}
void winTerm::DoSave() { SaveSettings(windowTitle(), false, false); }
bool winTerm::LoadSettings(const QString& file, bool defaultSettings)
{
    return m_document->LoadSettings(file, defaultSettings);
}
QString winTerm::WindowTitle() { return m_document->WindowTitle(); }
bool winTerm::IsATempDocument(const QString& file) { return SettingsDocument::IsATempDocument(file); }
void winTerm::StoreSession() { m_document->StoreSession(); }
void winTerm::GetBaudRates() { m_document->GetBaudRates(); }
int winTerm::GetSerialBaudRate(int baudRate) { return m_document->GetSerialBaudRate(baudRate); }
void winTerm::LogError(const QString& title, const QString& message, const QString& detail)
{
    m_document->LogError(title, message, detail);
}

void winTerm::ApplyFontSettings() { m_appearance->ApplyFontSettings(); }
void winTerm::applyFontSettingsTo(QWidget* view) { m_appearance->applyTo(view); }
void winTerm::ApplyTextSize() { m_appearance->ApplyTextSize(); }
bool winTerm::ChangeFontSize(int view, int steps) { return m_appearance->ChangeFontSize(view, steps); }
void winTerm::SetTextAreaColor() { m_appearance->SetTextAreaColor(); }
void winTerm::SetTerminalMode(int mode) { m_appearance->SetTerminalMode(mode); }
void winTerm::ShowControlDimensions() { m_appearance->ShowControlDimensions(); }

// ---- The window's place ----

void winTerm::applyWindowPosition()
{
    const TerminalSettings::WindowSettings& p = settings().WinPos;
    if (p.width <= 0 || p.height <= 0)
        return;
    N::applyWindowSettings(this, p.top, p.left, p.width, p.height, true);
    QTimer::singleShot(100, this, [this] { UpdateWindowPos(); });
}

void winTerm::UpdateWindowPos()
{
    const TerminalSettings::WindowSettings& p = settings().WinPos;
    const QRect g = geometry();
    if (g.x() != p.left || g.y() != p.top || g.width() != p.width || g.height() != p.height)
        N::applyWindowSettings(this, p.top, p.left, p.width, p.height, true);
}

// ---- Dialogs bound to the window ----

void winTerm::ShowLocalModalWindow(QWidget* dialog, bool modal)
{
    if (!dialog)
        return;
    placeWindow(dialog, SettingsRules::boundDialogPosition(geometry(), ShowToolbar(), dialog->width()));
    CurrentModalWindow = dialog;
    auto* asDialog = qobject_cast<QDialog*>(dialog);
    if (modal && asDialog) {
        const QPointer<winTerm> self(this);
        seams().prompter().runModal(*asDialog);
        if (!self)
            return;
        CurrentModalWindow = nullptr;
    } else {
        dialog->show();
    }
}

void winTerm::ShowInvisibleCanvas()
{
    if (QWidget* canvas = InvisibleCanvas()) {
        canvas->setGeometry(-1, -1, width() + 2, height() + 2);
        canvas->setEnabled(true);
        canvas->raise();
    }
}

void winTerm::HideInvisibleCanvas()
{
    if (QWidget* canvas = InvisibleCanvas()) {
        canvas->setGeometry(-1, -1, 0, 0);
        canvas->setEnabled(false);
    }
}

// ---- Send-string windows ----

void winTerm::ApplyPreferences()
{
    // Each send-string window takes the terminal's font and colours in its own ApplyPreferences.
    for (const QPointer<QWidget>& w : std::as_const(transmitState().SendStringWindows)) {
        if (w)
            QMetaObject::invokeMethod(w.data(), "ApplyPreferences", Qt::DirectConnection);
    }
}
