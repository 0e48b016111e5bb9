// TerminalForwarding: what one terminal window receives or sends goes on to the windows its
// settings list in ForwardTerminals (by title, without regard to case), which take it as
// received data, send it, or both. Each window owns one; the parts of the open windows
// reach each other through their hosts' terminals(). A chain of forwards that leads back to
// a window already in it stops there, so A -> B -> A neither recurses nor relays without
// end. A closed target is opened when the settings ask for it; one whose connect goes on in
// the background (a TCP client) holds the blocks (ForwardHold) until the connect ends and
// releaseHold delivers them, or drops them with a line in its error log.
//
//   forwarding->forward(chunk, QStringLiteral("R"));  // received; "T": sent
#pragma once

#include "terminal/receive/ForwardHold.h"
#include "terminal/receive/ReceiveStages.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class TerminalForwarding;
struct ForwardSettings;

class ForwardHost {
public:
    virtual ~ForwardHost() = default;
    virtual const ForwardSettings& forwardSettings() const = 0;
    virtual QString windowName() const = 0;
    virtual bool portOpen() const = 0;
    virtual bool connectPending() const = 0;  // a connect goes on in the background
    // Opens the connection without questions or messages; may run the event loop.
    virtual void connectQuietly() = 0;
    virtual void receive(const QByteArray& data) = 0;
    virtual void send(const QByteArray& data) = 0;
    virtual void logError(const QString& title, const QString& message, const QString& explanation) = 0;
    virtual QString lastConnectionError() const = 0;
    // The forwarding parts of the open terminal windows, in the order they opened.
    virtual QList<TerminalForwarding*> terminals() const = 0;
};

class TerminalForwarding : public QObject, public ForwardSink {
    Q_OBJECT
public:
    TerminalForwarding(std::unique_ptr<ForwardHost> host, QObject* parent);
    ~TerminalForwarding() override;

    // direction: "R" for received data, "T" for sent data.
    void forward(const QByteArray& data, const QString& direction) override;
    // Delivers what forwarding held while this window connected, or drops it with an error
    // in the window's log when the connection did not open.
    void releaseHold();

    ForwardHold& hold() { return m_hold; }
    // Whether the failure of a connect that forwarding started stays as quiet as the connect.
    bool connectQuiet = false;

private:
    std::unique_ptr<ForwardHost> m_host;
    ForwardHold m_hold;
};
