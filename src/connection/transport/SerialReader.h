// SerialReader: reads an open serial device on a thread of its own, so that bytes keep
// flowing from the driver while the GUI thread is busy elsewhere (a pty holds only a few KB:
// every pause of the reader stops the sender). It reads into one buffer of at most `limit`
// bytes and stops reading while that is full; `arrived` is called from the reader's thread
// when the buffer gets bytes and no call is outstanding (the owner answers with
// acknowledge(), so a burst costs one call per pass of the owner's event loop), and once
// when the line is lost (hung up or a failed read), after the bytes that came before.
// The device is only read here; the owner keeps the descriptor open until the reader is
// destroyed, which stops and joins the thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class SerialReader {
public:
    SerialReader(int fd, qint64 limit, std::function<void()> arrived);
    ~SerialReader();
    SerialReader(const SerialReader&) = delete;
    SerialReader& operator=(const SerialReader&) = delete;

    // False when the thread could not start (then nothing is read).
    bool isRunning() const { return m_thread.joinable(); }

    qint64 available() const;
    // At most count bytes, oldest first; taking everything hands over the buffer (no copy).
    QByteArray take(qint64 count);
    QByteArray peek(qint64 count) const;
    // The owner has seen the last call; the next arrival calls again.
    void acknowledge();
    // The line was lost; true once, on the first ask after the loss.
    bool takeLoss();

private:
    void run();
    void wake();

    const int m_fd;
    const qint64 m_limit;
    const std::function<void()> m_arrived;
    int m_wakeFd = -1;  // eventfd: stop, or room in the buffer again
    std::unique_ptr<char[]> m_scratch;
    mutable std::mutex m_mutex;
    QByteArray m_buffer;
    bool m_called = false;  // an arrived() call not yet acknowledged
    bool m_lost = false;
    bool m_lossTaken = false;
    bool m_stop = false;
    std::thread m_thread;
};
