// multiModem: one XMODEM, XMODEM-CRC, XMODEM-1K or YMODEM transfer as a cooperative task
// over a terminal's Transport. Send(files) or Receive(target) starts it once; it
// runs beside the event loop and never blocks it. While it runs it is the connection's only
// reader (the window's receive pipeline asks isRunning()). It posts status records (see
// XferCore) to the update handler in batches, oldest first, on the GUI thread: the first
// at once, then at most every kDeliveryMs while blocks pass, and the last as soon as the
// transfer ends (a posted event per block would cost the transfer's own wake-ups).
//
//   auto xm = multiModem::create(&transport, multiModem::YMODEM, 16, 20, window);
//   xm->setUpdateHandler([](multiModem* t, const QList<QVariantMap>& batch) { ... });
//   xm->Send({"/home/me/a.bin", "/home/me/b.bin"});
//
// YMODEM receives into a folder: each file is written under a new "ymodem_temp_<date
// time>" name there and then takes the name from block 0 (reduced to a plain name; never
// replacing an existing item: "<name>__<temporary name>" then, else the temporary name
// stays). A file that fails is deleted. XMODEM receives into the chosen file.
//
// A file to send is opened when its turn comes. One that cannot be sent then (gone, no
// longer a regular file, unreadable, without a true size and past the limit, or no room left
// for the files read into memory) fails the transfer: a YMODEM batch ends with 5 CAN, and
// the last log line names the file and says why.
#pragma once

#include "filetransfer/XferCore.h"
#include "platform/CoopTask.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QTimer;
class SendFile;
class Transport;

class multiModem : public QObject, public XferCore, public std::enable_shared_from_this<multiModem> {
    Q_OBJECT
    struct Key {};

public:
    using UpdateHandler = std::function<void(multiModem*, const QList<QVariantMap>&)>;

    // The terminal's form: its transport, an error limit and a time-out in seconds.
    // `owner` is the window: its destruction stops the transfer.
    static std::shared_ptr<multiModem> create(Transport* transport, int mode, int retry, int timeoutSeconds,
                                              QObject* owner = nullptr);
    static std::shared_ptr<multiModem> create(std::unique_ptr<XferLink> link, int mode, int retry,
                                              const XferTiming& timing, QObject* owner = nullptr);
    multiModem(Key, std::unique_ptr<XferLink> link, int mode, int retry, const XferTiming& timing, QObject* owner);
    ~multiModem() override;

    // Each starts the transfer unless it already runs.
    void Send(const QStringList& files);
    void Receive(const QString& target);

    bool isRunning() const { return m_task.isRunning(); }
    int Mode() const { return mMode; }
    void setUpdateHandler(UpdateHandler handler) { m_handler = std::move(handler); }

    static constexpr int kDeliveryMs = 20;

signals:
    void finished();

private:
    void start();
    QCoro::Task<> Event_Run();
    QCoro::Task<> runSend();
    // The file whose turn it is, opened (a file without a true size read between events).
    // None when it cannot be sent: Status then holds the outcome (-1, the last log line
    // naming the file and why, after 5 CAN when `receiverWaits`; or a stop's).
    QCoro::Task<std::shared_ptr<const SendFile>> openTurn(const QString& path, bool receiverWaits);
    QCoro::Task<> runReceive();
    QCoro::Task<> receiveBatch(const QString& folder);
    void enqueue(XferRecord&& record);
    void deliver();

    CoopTask m_task;
    QStringList mFiles;
    QList<XferRecord> m_pending;
    bool m_deliveryScheduled = false;
    QTimer* m_deliveryTimer;
    QElapsedTimer m_sinceDelivery;  // invalid before the first delivery
    UpdateHandler m_handler;
};
