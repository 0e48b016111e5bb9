#include "connection/transport/QtSerialBackend.h"

#include <QEvent>

#include <linux/serial.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Codes outside these tables fall back to the first entry (8 data bits, no parity, one stop bit).
constexpr QSerialPort::DataBits kDataBits[] = {QSerialPort::Data8, QSerialPort::Data5, QSerialPort::Data6,
                                               QSerialPort::Data7, QSerialPort::Data8};
constexpr QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                                           QSerialPort::SpaceParity, QSerialPort::MarkParity};
constexpr QSerialPort::StopBits kStopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                               QSerialPort::TwoStop};

template <typename T, std::size_t N>
T pick(const T (&table)[N], int index, int offset = 0)
{
    const int i = index + offset;
    return (i >= 0 && i < int(N)) ? table[i] : table[0];
}

}  // namespace

QtSerialBackend::QtSerialBackend(QObject* parent) : SerialBackend(parent)
{
    // A bounded buffer: a sender faster than the window reads is held back by the line
    // instead of filling memory.
    m_port.setReadBufferSize(kReadBufferBytes);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialBackend::dataReceived);
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialBackend::bytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialBackend::onError);
}

int QtSerialBackend::errorCode(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
        return 0;
    case QSerialPort::DeviceNotFoundError:
        return 101;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        return 100;
    case QSerialPort::UnsupportedOperationError:
        return 25;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return 22;  // the device went away under the open port
    case QSerialPort::UnknownError:
        break;
    }
    return 1;
}

bool QtSerialBackend::applySettings(const SerialSettings& s)
{
    // 1.5 stop bits and DTR/DSR flow control do not exist on Linux: the former is refused
    // (reported as invalid options; QSerialPort would quietly use one stop bit), the latter
    // only holds DTR low (set by the window).
    bool ok = m_port.setBaudRate(s.baud > 0 ? s.baud : 9600);
    ok = m_port.setDataBits(pick(kDataBits, s.dataBits, 1)) && ok;
    ok = m_port.setParity(pick(kParity, s.parity)) && ok;
    const QSerialPort::StopBits stop = pick(kStopBits, s.stopBits);
    if (stop == QSerialPort::OneAndHalfStop)
        ok = false;
    else
        ok = m_port.setStopBits(stop) && ok;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (s.flowCTS)
        flow = QSerialPort::HardwareControl;
    else if (s.flowXON)
        flow = QSerialPort::SoftwareControl;
    ok = m_port.setFlowControl(flow) && ok;
    // QSerialPort has one flow-control mode; with both switches on the driver does both.
    if (s.flowCTS && s.flowXON)
        ok = addSoftwareFlowControl() && ok;
    return ok;
}

bool QtSerialBackend::addSoftwareFlowControl()
{
    const int fd = int(m_port.handle());
    termios tio {};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0)
        return false;
    tio.c_iflag |= IXON | IXOFF;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

QtSerialBackend::~QtSerialBackend()
{
    stopReading();
}

bool QtSerialBackend::open(const QString& device, const SerialSettings& settings, int& code, QString& text)
{
    stopReading();
    if (m_port.isOpen())
        m_port.close();
    m_port.setPortName(device);
    m_opening = true;
    bool ok = m_port.open(QIODevice::ReadWrite);
    if (ok && !applySettings(settings)) {
        ok = false;
        code = kInvalidOptions;
        text = m_port.error() != QSerialPort::NoError ? m_port.errorString()
                                                      : QStringLiteral("The port does not support these settings.");
        m_port.close();
    } else if (!ok) {
        code = errorCode(m_port.error());
        if (code == 0)
            code = 1;
        text = m_port.errorString();
    }
    if (ok) {
        // A pty answers the modem-line request with an error; remember that once.
        m_port.pinoutSignals();
        m_hasModemLines = m_port.error() == QSerialPort::NoError;
        takeOverReads();
    }
    m_port.clearError();
    m_opening = false;
    return ok;
}

void QtSerialBackend::close()
{
    stopReading();
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool QtSerialBackend::takeOverReads()
{
    // The port reads on its read notifier's activations; with those switched off and
    // swallowed here it never reads, and its buffer stays empty.
    QSocketNotifier* notifier = nullptr;
    const auto notifiers = m_port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* n : notifiers) {
        if (n->type() == QSocketNotifier::Read && n->socket() == m_port.handle())
            notifier = n;
    }
    if (!notifier)
        return false;
    auto reader = std::make_unique<SerialReader>(int(m_port.handle()), kReaderBufferBytes, [this] {
        QMetaObject::invokeMethod(this, &QtSerialBackend::onArrived, Qt::QueuedConnection);
    });
    if (!reader->isRunning())
        return false;
    m_reader = std::move(reader);
    m_readNotifier = notifier;
    notifier->installEventFilter(this);
    applyDirect();
    return true;
}

void QtSerialBackend::stopReading()
{
    m_reader.reset();  // joins the thread: the descriptor is not read any more
    if (m_readNotifier) {
        m_readNotifier->removeEventFilter(this);
        m_readNotifier->setEnabled(false);
    }
    m_readNotifier = nullptr;
    m_directFull = false;
}

bool QtSerialBackend::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::SockAct && watched == m_readNotifier && m_reader) {
        if (m_direct)
            readDirect();
        else
            m_readNotifier->setEnabled(false);  // the port switched it back on
        return true;
    }
    return SerialBackend::eventFilter(watched, event);
}

void QtSerialBackend::onArrived()
{
    if (!m_reader)
        return;  // a call from a reader since stopped
    // Acknowledged first: what comes while the signal is handled calls again.
    m_reader->acknowledge();
    const bool lost = m_reader->takeLoss();
    QPointer<QtSerialBackend> self(this);
    if (m_reader->available() > 0)
        emit dataReceived();
    if (lost && self && m_reader)  // unless a handler closed the port meanwhile
        emit errorOccurred(22);    // the device went away under the open port
}

void QtSerialBackend::setDirectReads(bool on)
{
    if (m_direct == on)
        return;
    m_direct = on;
    applyDirect();
}

void QtSerialBackend::applyDirect()
{
    if (!m_reader || !m_readNotifier)
        return;
    m_reader->setDirect(m_direct);
    m_readNotifier->setEnabled(m_direct);
}

void QtSerialBackend::readDirect()
{
    // Read first; only a read that finds nothing asks whether the line hung up.
    SerialReader::Read got = m_reader->readNow(POLLIN);
    if (got == SerialReader::Read::Nothing) {
        pollfd p{int(m_port.handle()), POLLIN, 0};
        int ready;
        do
            ready = ::poll(&p, 1, 0);
        while (ready < 0 && errno == EINTR);
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            got = m_reader->readNow(p.revents);
    }
    // With the buffer full the device waits until a read takes some; a lost line is not
    // watched any more.
    if (got == SerialReader::Read::Full || got == SerialReader::Read::Lost)
        m_readNotifier->setEnabled(false);
    m_directFull = got == SerialReader::Read::Full;
    if (got == SerialReader::Read::Data || got == SerialReader::Read::Lost)
        onArrived();
}

qint64 QtSerialBackend::bytesAvailable() const
{
    return m_reader ? m_reader->available() : m_port.bytesAvailable();
}

QByteArray QtSerialBackend::read(qint64 count)
{
    if (!m_reader) {
        // The port stops reading while its buffer is full, until the buffer is emptied or its
        // size set: a read of a part of it sets the size, so a device without flow control
        // is read on while the rest is taken in pieces.
        const bool full = m_port.bytesAvailable() >= kReadBufferBytes;
        QByteArray out = m_port.read(count);
        if (full && !out.isEmpty())
            m_port.setReadBufferSize(kReadBufferBytes);
        return out;
    }
    QByteArray out = m_reader->take(count);
    // Direct reads stopped at a full buffer go on once there is room.
    if (m_directFull && !out.isEmpty()) {
        m_directFull = false;
        if (m_direct && m_readNotifier)
            m_readNotifier->setEnabled(true);
    }
    return out;
}

QByteArray QtSerialBackend::peek(qint64 count)
{
    return m_reader ? m_reader->peek(count) : m_port.peek(count);
}

void QtSerialBackend::apply(const SerialSettings& settings)
{
    if (m_port.isOpen())
        applySettings(settings);
}

void QtSerialBackend::flush()
{
    if (!m_port.isOpen() || m_port.bytesToWrite() == 0)
        return;
    pollfd p{int(m_port.handle()), POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT))
        m_port.flush();
}

qint64 QtSerialBackend::bytesToWrite() const
{
    qint64 n = m_port.bytesToWrite();
    int queued = 0;
    if (m_port.isOpen() && ::ioctl(m_port.handle(), TIOCOUTQ, &queued) == 0 && queued > 0)
        n += queued;
    return n;
}

void QtSerialBackend::write(const QByteArray& data)
{
    if (!m_port.isOpen() || data.isEmpty())
        return;
    // With nothing queued in the port the bytes go to the driver at once, so a small write
    // does not switch the port's write notifier on and off (two extra passes of the event
    // loop each). What the driver does not take now, and everything after a failed write
    // (the port then meets and reports the error itself), is queued in the port as before.
    qsizetype done = 0;
    if (m_port.bytesToWrite() == 0) {
        ssize_t n;
        do
            n = ::write(int(m_port.handle()), data.constData(), size_t(data.size()));
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            done = qsizetype(n);
            emit bytesWritten(qint64(n));
        }
    }
    if (done < data.size())
        m_port.write(data.constData() + done, data.size() - done);
}

void QtSerialBackend::setBreak(bool on)
{
    if (m_port.isOpen() && m_hasModemLines)
        m_port.setBreakEnabled(on);
}

void QtSerialBackend::setRequestToSend(bool on)
{
    // Under RTS/CTS flow control the driver owns RTS; Qt refuses the write then.
    if (m_port.isOpen() && m_hasModemLines && m_port.flowControl() != QSerialPort::HardwareControl)
        m_port.setRequestToSend(on);
}

void QtSerialBackend::setDataTerminalReady(bool on)
{
    if (m_port.isOpen() && m_hasModemLines)
        m_port.setDataTerminalReady(on);
}

bool QtSerialBackend::line(QSerialPort::PinoutSignal pin) const
{
    if (!m_port.isOpen() || !m_hasModemLines)
        return false;
    return (m_port.pinoutSignals() & pin) != 0;
}

void QtSerialBackend::onError(QSerialPort::SerialPortError error)
{
    if (m_opening)
        return;  // open() reports its own failure
    // A write the driver refuses for the moment (its buffer is full) is no fault of the
    // device: QSerialPort keeps the bytes and writes them once the device takes more.
    if ((error == QSerialPort::ResourceError || error == QSerialPort::WriteError)
        && m_port.errorString() == QString::fromLocal8Bit(strerror(EAGAIN))) {
        m_port.clearError();
        return;
    }
    const int code = errorCode(error);
    if (code != 0)
        emit errorOccurred(code);
}

bool QtSerialBackend::errorCounts(SerialErrorCounts& counts) const
{
    const int fd = m_port.isOpen() ? int(m_port.handle()) : -1;
    serial_icounter_struct icount {};
    if (fd < 0 || ::ioctl(fd, TIOCGICOUNT, &icount) != 0)
        return false;
    counts.frame = quint32(icount.frame);
    counts.parity = quint32(icount.parity);
    counts.overrun = quint32(icount.overrun) + quint32(icount.buf_overrun);
    counts.brk = quint32(icount.brk);
    return true;
}
