// TerminationSignals: turns SIGTERM, SIGINT and SIGHUP into a signal from the event loop,
// so the program can end in order (App::TerminationRequested: a quit without questions)
// when the desktop logs out or a script stops it.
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
