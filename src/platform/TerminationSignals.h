// TerminationSignals: turns SIGTERM, SIGINT and SIGHUP into an orderly close of every
// window from the event loop, as when the user closes them, so the session ends cleanly
// when the desktop logs out or a script stops the program.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
};
