// App: the application object. It owns the shared objects of the whole run (the seams to
// people and desktop, and later the stores, registries and servers) and runs start-up
// (Event_Open) and the opening of documents and windows.
#pragma once

#include "connection/TCPconfig.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

class EncodingsStore;
class PortObject;
class SerialPortList;
class QTimer;

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance();

    Seams& seams() { return m_seams; }

    // Start-up, after the event loop exists: settles the instance, creates the shared
    // objects and opens the first window.
    void Event_Open();
    // Opens one new, untitled terminal window.
    void Event_NewDocument();

    // ---- Preferences and persistent stores (src/prefs/) ----

    // ---- Shared conversions, port and baud-rate lists, file types (src/prefs/, src/system/, src/connection/) ----
    // Hex text, line ends, time stamps and TCP port names (prefs/HexText.h, prefs/TimeStamp.h,
    // connection/TCPconfig.h hold the same functions for code without an App).
    static QString hexadecimal(QByteArrayView bytes);
    static QByteArray plain(QStringView hex);
    static QByteArray plain(QByteArrayView hex);
    static QByteArray CR2CRLF(QByteArrayView text);
    // kind 0 date and time, 1 time, 2 time with ms; format 0 SQL, 1 locale long, 2 locale short.
    // An invalid date stands for now (the clock seam).
    static QString GetTimeStamp(int kind, int format, const QDateTime& date = QDateTime(), int nanosecond = -1);
    static std::optional<TCPconfig> GetTCPconfig(const QString& portName);

    // The 256-colour palette of ANSI escapes, filled by GenerateANSIcolors (prefs/AnsiPalette.h).
    QList<QColor> ANSIcolors;
    void GenerateANSIcolors();
    // The text encodings offered by name (prefs/EncodingsStore.h); built on first use.
    static const EncodingsStore& encodingsStore();

    // Serial ports (prefs/SerialPortList.h): the list, its lookups, and the 1000 ms device
    // monitor that StartDeviceMonitor creates as start-up's last step.
    SerialPortList& serialPortList();
    QList<PortObject>& Ports();
    QStringList& DeviceList();
    void GetSerialPorts(bool showWarnings, bool refreshDeviceList);
    QString GetPortName(qint64 index);
    qint64 GetPortNumber(const QString& name);
    bool IsPortAvailable(const QString& name);
    bool SystemHasPort(const QString& name);
    QTimer* DeviceMonitor = nullptr;
    void StartDeviceMonitor();
    void DeviceMonitorAction();
    void Notify();
    // Baud rates offered by the port settings (prefs/BaudRateList.h), ascending.
    QList<qint64> BaudRates;
    void GetBaudrates();
    SerialPortList* m_serialPortList = nullptr;
    // Registration of the document types in the registry store (prefs/FileAssociation.h).
    void AssociateFileTypes();
    void AssociateFileType(const QString& extension, const QString& description, const QString& iconFileName,
                           qint64 version);

    // ---- Application core: documents, sessions, errors, crash report (src/app/) ----

    // ---- Single instance and system integration (src/system/) ----

private:
    Seams m_seams;
};
