// FakeReceivePorts: everything a ReceivePipeline is wired to, as one recorder for tests
// without a window: the connection (the bytes it holds, open or not), a claim on the line,
// the capture, forwarding, loopback and the display, each noting in `log` what the pipeline
// handed it (the display counts its draws instead). What the system still holds for the
// connection (`arriving`) reaches it in the pass after a read, as a socket's next notice.
//
//   FakeReceivePorts ports;
//   ReceivePipeline pipeline(ports.settings, nullptr, ports, ports, ports);
//   ports.wire(pipeline);  // the display, loopback and the claim
#pragma once

#include "terminal/receive/ReceivePipeline.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ForwardSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"

#include <QByteArrayList>
#include <QObject>
#include <QStringList>
#include <functional>

// The settings groups the pipeline reads.
struct ReceivePathSettings : ReceiveSettings, ViewSettings, CaptureSettings, ForwardSettings, ConnectionSettings {};

class FakeReceivePorts : public ReceiveSource,
                         public LineClaim,
                         public CaptureSink,
                         public ForwardSink,
                         public LoopbackTarget,
                         public ReceiveDisplay {
public:
    ReceivePathSettings settings;
    QStringList log;
    QByteArray pending;  // what the connection holds
    QByteArray arriving;  // what the system holds for it
    bool sizeUnknown = false;  // it cannot tell how much it holds
    bool open = true;
    bool claimed = false;
    bool paused = false;
    QByteArrayList drawn;  // appended pieces
    int redraws = 0;
    int homes = 0;
    std::function<void()> duringCapture;  // runs inside each capture write
    std::function<void()> duringForward;  // and inside each forward

    void wire(ReceivePipeline& pipeline)
    {
        pipeline.setDisplay(this);
        pipeline.setLoopback(this);
        pipeline.addLineClaim(this);
    }

    bool receiving() const override { return open; }
    qint64 bytesWaiting() const override { return sizeUnknown ? 0 : pending.size(); }
    qint64 bytesArriving() const override { return arriving.size(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray out = pending.left(maxBytes);
        pending.remove(0, out.size());
        if (!arriving.isEmpty())
            QMetaObject::invokeMethod(&m_notices, [this] { pending += std::exchange(arriving, QByteArray()); }, Qt::QueuedConnection);
        return out;
    }
    void received(qint64 bytes) override { log << QStringLiteral("received %1").arg(bytes); }
    void flowControl(XonXoffVerdict v) override
    {
        log << (v == XonXoffVerdict::Halt ? "halt" : v == XonXoffVerdict::Resume ? "resume" : "none");
    }
    bool holdsLine() const override { return claimed; }
    bool write(const QByteArray& data, const QString& label, bool) override
    {
        log << "capture " + QString::fromLatin1(data) + (label.isEmpty() ? QString() : " [" + label + "]");
        if (duringCapture)
            duringCapture();
        return true;
    }
    void forward(const QByteArray& data, const QString& direction) override
    {
        log << "forward " + direction + " " + QString::fromLatin1(data);
        if (duringForward)
            duringForward();
    }
    void loopback(const QByteArray& chunk) override { log << "loopback " + QString::fromLatin1(chunk); }
    bool pauseDisplay() const override { return paused; }
    bool displayOn() const override { return true; }
    void appendTextData(const QByteArray& text) override { drawn << text; }
    bool displayFromBuffer() override
    {
        ++redraws;
        return true;
    }
    void homeDisplay() override { ++homes; }
    void clear() override { log << "clearViews"; }

private:
    QObject m_notices;  // the system's notices go with the ports
};
