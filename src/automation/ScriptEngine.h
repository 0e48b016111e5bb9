// ScriptEngine: the automation commands, the one road by which other programs act on the
// application and its terminal windows. A command on a window takes the window ID first and
// runs in the command frame: it finds the window by its ID in the window registry (no
// window: the command's neutral result, nothing else happens) and holds a ScriptNotifier on
// it while it works, so nothing it runs asks a question or shows a warning. Application commands hold a
// guard without a window; a few hold none. The engine keeps no state between calls.
//
// The dispatchers never call these methods by name: they go through the command table
// (automation/ScriptCommands.h), which lists every command with its arguments, result and
// frame. Connect, SendBreak and SendTextFile wait for their outcome without blocking, Receive
// for its text to go through the window's receive path and DisplayAppend for its text to be
// drawn: they are coroutines.
//
//   ScriptEngine engine(windows);   // the application's WindowRegistry
//   engine.Write(id, "AT\r");
//   const bool open = co_await engine.Connect(id);
#pragma once

#include "automation/ScriptNotifier.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class TerminalControl;
class WindowRegistry;

// What a write answers: Refused when its data goes nowhere: no window has the ID, or the
// window cannot send now (no open connection, its TCP peer gone, or a server still waiting
// for its client); None otherwise. The channels show None as no result and Refused as False.
enum class WriteAnswer : quint8 { None, Refused };

class ScriptEngine {
public:
    explicit ScriptEngine(WindowRegistry& windows);

    WindowRegistry& windows() const { return m_windows; }
    // The terminal window with the ID; none: nullptr.
    TerminalControl* window(qint64 id) const;

    // The command frame: no window with the ID gives `neutral` and changes nothing; else
    // `work(window)` runs under a guard on the window, which ends however the work ends.
    template <typename R, typename Work>
    R onWindow(qint64 id, R neutral, Work&& work);
    template <typename Work>
    void onWindow(qint64 id, Work&& work);

    // True for the word "True" in any letter case; False for every other text ("1" too).
    static bool ValBool(QStringView text);

    // ---- Window and application commands (ScriptEngine_windows.cpp) ----
    qint64 LoadSetting(const QString& path);
    bool SaveSetting(qint64 id, const QString& path);
    qint64 WindowCount();
    // Empty when the quit goes through; while windows the user opened keep it (it is carried
    // out once the user has closed them), a text that says so and names them.
    QString Quit();
    void CloseWindow(qint64 id);
    qint64 NewWindow();
    qint64 WindowID(qint64 index);
    QString WindowName(qint64 index);
    qint64 IndexOfWindowID(qint64 id);
    QString QuillmarVersion();
    qint64 WindowIDfromName(const QString& name);
    bool Print(qint64 id);
    void ShowWindow(qint64 id);
    qint64 GetFrontmostWindow();
    void PauseDisplay(qint64 id, bool pause);
    void SetFrontmostWindow(qint64 id, bool foreground);

    // ---- Data commands (ScriptEngine_data.cpp) ----
    WriteAnswer Write(qint64 id, const QByteArray& data);
    WriteAnswer WriteLine(qint64 id, const QByteArray& data);
    WriteAnswer WriteHex(qint64 id, const QByteArray& hex);
    qint64 BytesLeftToSend(qint64 id);
    void Poll(qint64 id);
    QByteArray Read(qint64 id, qint64 count);
    QByteArray ReadAll(qint64 id);
    QString ReadHex(qint64 id, qint64 count);
    QString ReadAllHex(qint64 id);
    qint64 BytesAvailable(qint64 id);
    QByteArray LookAhead(qint64 id);
    QString LookAheadHex(qint64 id);
    // The oldest `count` held bytes, left in the buffer: a look-ahead a channel cuts.
    QByteArray lookAheadFirst(qint64 id, qint64 count);
    void ClearBuffer(qint64 id);
    // Ends once the text went through the receive path, a piece a pass of the event loop.
    QCoro::Task<> Receive(qint64 id, QByteArray data);

    // ---- Connection and serial-line commands (ScriptEngine_connection.cpp) ----
    // True once the connection is open; a TCP client's outcome is awaited.
    QCoro::Task<bool> Connect(qint64 id);
    void Disconnect(qint64 id);
    bool IsConnected(qint64 id);
    qint64 LastSerialError(qint64 id);
    // A break of 1.2 character times; ends when the break is over.
    QCoro::Task<> SendBreak(qint64 id);
    void FlushPort(qint64 id);
    void ResetPort(qint64 id);
    void SetBreak(qint64 id, bool state);
    bool GetBreak(qint64 id);
    bool GetDTR(qint64 id);
    bool GetRTS(qint64 id);
    bool GetCTS(qint64 id);
    bool GetDSR(qint64 id);
    bool GetDCD(qint64 id);
    bool GetRI(qint64 id);
    void SetDTR(qint64 id, bool state);
    void SetRTS(qint64 id, bool state);

    // ---- Serial-port commands (ScriptEngine_ports.cpp) ----
    void RescanSerialPorts();
    qint64 SerialPortCount();
    QString SerialPortName(qint64 index);
    qint64 GetCurrentSerialPort(qint64 id);
    bool SetCurrentSerialPort(qint64 id, qint64 index);

    // ---- Settings parameter commands (ScriptEngine_parameters.cpp) ----
    QString GetParameter(qint64 id, const QString& name);
    bool SetParameter(qint64 id, const QString& name, const QString& value);
    QString GetAllParameters(qint64 id);

    // ---- Capture, text-file, display and file-transfer commands (ScriptEngine_files.cpp) ----
    // True once the file was read and queued; a file without a true size is read between
    // events.
    QCoro::Task<bool> SendTextFile(qint64 id, QString path);
    bool CaptureStart(qint64 id, const QString& path);
    bool CaptureAppend(qint64 id, const QString& path);
    void CaptureStop(qint64 id);
    void CapturePause(qint64 id);
    void CaptureResume(qint64 id);
    // Drawn with the texts waiting before it, a slice a pass of the event loop: ends once it
    // was appended.
    QCoro::Task<> DisplayAppend(qint64 id, QByteArray text);
    void DisplayClear(qint64 id);
    void DisplayOn(qint64 id);
    void DisplayOff(qint64 id);
    // XMODEM and YMODEM (mode 1 to 4): started, not awaited; the window stays marked as
    // scripted until the transfer ends. FileTransferStatus follows it.
    bool SendFiles(qint64 id, const QStringList& paths, qint64 mode);
    bool ReceiveFiles(qint64 id, const QString& target, qint64 mode);
    qint64 FileTransferStatus(qint64 id);

private:
    WindowRegistry& m_windows;
};

template <typename R, typename Work>
R ScriptEngine::onWindow(qint64 id, R neutral, Work&& work)
{
    TerminalControl* w = window(id);
    if (!w)
        return neutral;
    ScriptNotifier guard(w);
    return work(*w);
}

template <typename Work>
void ScriptEngine::onWindow(qint64 id, Work&& work)
{
    TerminalControl* w = window(id);
    if (!w)
        return;
    ScriptNotifier guard(w);
    work(*w);
}
