// AtspiReader: what a screen reader reads of the applications on an accessibility bus,
// through the same D-Bus calls: each application's tree, each node's role, name, states,
// actions and text, a table's cells, and the events the applications send once a listener
// is registered with the registry (as a screen reader registers one): state changes, text
// inserted and deleted, name changes. Roles and states are AT-SPI's numbers.
//
//   AtspiReader reader(atspi.address());
//   QVERIFY(reader.listenForStateChanges());   // before the application starts
//   for (const AtspiNode& n : reader.tree(reader.applications().value(0)))
//       if (reader.name(n) == "RX") ...
//   QVERIFY(reader.listen({"object:text-changed", "object:children-changed"}));
//   for (const AtspiReader::Event& e : reader.events("TextChanged", node)) ... e.detail == "insert" ...
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <utility>

class QDBusMessage;

// AT-SPI's numbers (atspi-constants.h) that tests look at.
namespace Atspi {
enum Role : uint {
    RoleAlert = 2,
    RoleCheckBox = 7,
    RoleCheckMenuItem = 8,
    RoleComboBox = 11,
    RoleDialog = 16,
    RoleFiller = 20,
    RoleFrame = 23,
    RoleLabel = 29,
    RoleList = 31,
    RoleListItem = 32,
    RoleMenu = 33,
    RoleMenuBar = 34,
    RoleMenuItem = 35,
    RolePasswordText = 40,
    RolePopupMenu = 41,
    RolePushButton = 43,
    RoleRadioButton = 44,
    RoleRadioMenuItem = 45,
    RoleTable = 55,
    RoleTableCell = 56,
    RoleText = 61,
    RoleToolTip = 64,
    RoleTree = 65,
    RoleUnknown = 67,
    RoleWindow = 69,
    RoleApplication = 75,
    RoleEntry = 79,
    RoleLink = 88
};
enum State : int {
    StateActive = 1,
    StateChecked = 4,
    StateEnabled = 8,
    StateFocusable = 11,
    StateFocused = 12,
    StateSelected = 23,
    StateShowing = 25,
    StateVisible = 30,
    StateCheckable = 41,
    StateReadOnly = 43
};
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
    // Asks the registry for these events ("object:state-changed", "object:text-changed",
    // "object:property-change:accessible-name", "focus:", ...) and records them.
    bool listen(const QStringList& events);
    bool listenForStateChanges() { return listen({QStringLiteral("object:state-changed")}); }
    QString lastError() const { return m_error; }

    QList<AtspiNode> applications();
    QList<AtspiNode> children(const AtspiNode& node);  // an application's are its windows
    int childCount(const AtspiNode& node);               // as the node's property gives it
    AtspiNode parent(const AtspiNode& node);             // invalid at the top
    int indexInParent(const AtspiNode& node);
    // The node and everything under it, depth first, at most `limit` nodes.
    QList<AtspiNode> tree(const AtspiNode& root, int limit = 5000);
    uint role(const AtspiNode& node);
    QString roleName(const AtspiNode& node);  // as the application words it ("push button")
    QString name(const AtspiNode& node);
    QSet<int> states(const AtspiNode& node);
    QStringList actions(const AtspiNode& node);
    // Where the node is on the screen (the Component interface); empty when it has none.
    QRect extents(const AtspiNode& node);
    // The Text interface: the text between two character offsets (-1: to the end), the
    // number of characters, and where one character is on the screen.
    QString text(const AtspiNode& node, int start = 0, int end = -1);
    // Selects the text between two character offsets, as a screen reader's command does.
    bool select(const AtspiNode& node, int start, int end);
    // The first selection's start and end offsets (equal when there is none; {-1, -1} without
    // a Text interface).
    std::pair<int, int> selection(const AtspiNode& node);
    int characterCount(const AtspiNode& node);
    QRect characterExtents(const AtspiNode& node, int offset);
    // Where the insertion point is (-1: the node has none).
    int caretOffset(const AtspiNode& node);
    // Does the action of that name (as a screen reader's command does); false without one.
    bool doAction(const AtspiNode& node, const QString& action);
    // A table's size and cell (the Table interface); an invalid node without one.
    int rowCount(const AtspiNode& table);
    int columnCount(const AtspiNode& table);
    AtspiNode cellAt(const AtspiNode& table, int row, int column);

    // An event as the application sent it: the signal ("StateChanged", "TextChanged",
    // "PropertyChange", "ChildrenChanged", "TextCaretMoved", "TextSelectionChanged", "Focus"), its kind ("checked"; "insert", "delete";
    // "accessible-name"; "add", "remove"), the two numbers (a state's value; the text's offset
    // and length; for a child, Qt gives the parent's number of children) and the value as a
    // string (the text inserted or deleted; Qt gives a name change no name), or as a node (the
    // child added or removed).
    struct Event {
        AtspiNode node;
        QString signal;
        QString detail;
        int detail1 = 0;
        int detail2 = 0;
        QString value;
        qint64 ms = 0;  // since the reader was made
        AtspiNode child;
    };
    // The recorded events of one signal, of one node or of all.
    QList<Event> events(const QString& signal, const AtspiNode& node = {}) const;
    void clearEvents() { m_events.clear(); }

    struct StateChange {
        AtspiNode node;
        QString state;  // "checked", "showing", ...
        int value = 0;
        qint64 ms = 0;  // since the reader was made
    };
    // The recorded changes of one state, of one node or of all.
    QList<StateChange> stateChanges(const QString& state, const AtspiNode& node = {}) const;
    void clearStateChanges() { clearEvents(); }
    qint64 elapsed() const { return m_clock.elapsed(); }

private slots:
    void objectEvent(const QDBusMessage& message);

private:
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}, int timeoutMs = 10000);
    QVariant property(const AtspiNode& node, const QString& interface, const QString& name);

    QString m_name;
    QDBusConnection m_bus;
    QSet<QString> m_connected;  // the signals recorded
    QList<Event> m_events;
    QString m_error;
    QElapsedTimer m_clock;
};
