// AtspiReader: what a screen reader reads of the applications on an accessibility bus,
// through the same D-Bus calls: each application's tree, each node's role, name, states and
// actions, and the state changes the applications send once a listener is registered with
// the registry (as a screen reader registers one). Roles and states are AT-SPI's numbers.
//
//   AtspiReader reader(atspi.address());
//   QVERIFY(reader.listenForStateChanges());   // before the application starts
//   for (const AtspiNode& n : reader.tree(reader.applications().value(0)))
//       if (reader.name(n) == "RX") ...
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariantList>

class QDBusMessage;

// AT-SPI's numbers (atspi-constants.h) that tests look at.
namespace Atspi {
enum Role : uint { RoleCheckBox = 7, RolePushButton = 43, RoleUnknown = 67 };
enum State : int { StateChecked = 4, StateShowing = 25, StateVisible = 30, StateCheckable = 41, StateReadOnly = 43 };
}  // namespace Atspi

struct AtspiNode {
    QString service;  // the application's unique name on the bus
    QString path;
    bool isValid() const { return !service.isEmpty(); }
    bool operator==(const AtspiNode& other) const { return service == other.service && path == other.path; }
};

class AtspiReader : public QObject {
    Q_OBJECT
public:
    explicit AtspiReader(const QString& address);
    ~AtspiReader() override;

    bool isConnected() const { return m_bus.isConnected(); }
    // Asks the registry for every object:state-changed event and records them.
    bool listenForStateChanges();
    QString lastError() const { return m_error; }

    QList<AtspiNode> applications();
    QList<AtspiNode> children(const AtspiNode& node);  // an application's are its windows
    // The node and everything under it, depth first, at most `limit` nodes.
    QList<AtspiNode> tree(const AtspiNode& root, int limit = 5000);
    uint role(const AtspiNode& node);
    QString name(const AtspiNode& node);
    QSet<int> states(const AtspiNode& node);
    QStringList actions(const AtspiNode& node);
    // Where the node is on the screen (the Component interface); empty when it has none.
    QRect extents(const AtspiNode& node);
    // The Text interface: the text between two character offsets (-1: to the end), the
    // number of characters, and where one character is on the screen.
    QString text(const AtspiNode& node, int start = 0, int end = -1);
    int characterCount(const AtspiNode& node);
    QRect characterExtents(const AtspiNode& node, int offset);

    struct StateChange {
        AtspiNode node;
        QString state;  // "checked", "showing", ...
        int value = 0;
        qint64 ms = 0;  // since the reader was made
    };
    // The recorded changes of one state, of one node or of all.
    QList<StateChange> stateChanges(const QString& state, const AtspiNode& node = {}) const;
    void clearStateChanges() { m_changes.clear(); }
    qint64 elapsed() const { return m_clock.elapsed(); }

private slots:
    void stateChanged(const QDBusMessage& message);

private:
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}, int timeoutMs = 10000);

    QString m_name;
    QDBusConnection m_bus;
    QList<StateChange> m_changes;
    QString m_error;
    QElapsedTimer m_clock;
};
