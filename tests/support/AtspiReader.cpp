/*
 * Queries accessible objects over a private D-Bus connection and records the events applications
 * send. Queries go through call(), which blocks for the reply, and property() builds on it;
 * replies are then unpacked into nodes, numbers, strings or rectangles, with a failed call mostly
 * ending as an empty, zero or invalid result. Events take another path: listen() connects the
 * signals and registers with the registry, objectEvent() appends to m_events, and events() and
 * stateChanges() filter that list. Signals are delivered through the event loop, so a caller has
 * to let it run before looking for new events.
 */
#include "AtspiReader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// Serves both as the registry's bus name and as the name of its interface.
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

// (so): a node.
AtspiNode nodeOf(const QDBusArgument& argument)
{
    // Reading moves the argument's cursor, so the fields have to be taken in wire order, service
    // first; afterwards the cursor stands behind the structure, ready for the next array element.
    AtspiNode node;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> node.service >> path;
    argument.endStructure();
    node.path = path.path();
    return node;
}

// a(so): the nodes a call names.
QList<AtspiNode> nodesOf(const QVariant& value)
{
    QList<AtspiNode> nodes;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // A failed call has no array here: the cast then gives a default QDBusArgument of unknown
    // type, and the result is an empty list.
    if (argument.currentType() != QDBusArgument::ArrayType)
        return nodes;
    argument.beginArray();
    while (!argument.atEnd())
        nodes << nodeOf(argument);
    argument.endArray();
    return nodes;
}

QString uniqueName()
{
    // Gives "atspi reader 1", "atspi reader 2" and so on, so that two readers in one process never
    // share a connection, which connectToBus would make them do under one name.
    static int count = 0;
    return QStringLiteral("atspi reader %1").arg(++count);
}

}  // namespace

// m_name has to stay declared before m_bus, because members are initialised in declaration order
// and m_bus is opened under that name.
AtspiReader::AtspiReader(const QString& address)
    : m_name(uniqueName()), m_bus(QDBusConnection::connectToBus(address, m_name))
{
    m_clock.start();
}

AtspiReader::~AtspiReader()
{
    // Takes the name out of Qt's list; m_bus still holds a reference, so the connection itself can
    // close only when that member is destroyed after this body.
    QDBusConnection::disconnectFromBus(m_name);
}

QDBusMessage AtspiReader::call(const QString& service, const QString& path, const QString& interface, const QString& method,
                               const QVariantList& arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Errors and timeouts come back as a message of type ErrorMessage, so callers that must tell
    // failure from an empty answer check the type.
    return m_bus.call(message, QDBus::Block, timeoutMs);
}

bool AtspiReader::listen(const QStringList& events)
{
    // (the event interface's last word, the signal)
    const QList<std::pair<QString, QString>> wanted{{QStringLiteral("Object"), QStringLiteral("StateChanged")},
                                                    {QStringLiteral("Object"), QStringLiteral("TextChanged")},
                                                    {QStringLiteral("Object"), QStringLiteral("PropertyChange")},
                                                    {QStringLiteral("Object"), QStringLiteral("ChildrenChanged")},
                                                    {QStringLiteral("Object"), QStringLiteral("TextCaretMoved")},
                                                    {QStringLiteral("Object"), QStringLiteral("TextSelectionChanged")},
                                                    {QStringLiteral("Focus"), QStringLiteral("Focus")}};
    // All seven signals are connected whatever events are asked for, and before registering, so
    // that nothing sent right after registration is missed.
    for (const auto& [kind, signal] : wanted) {
        // Lets listen() be called again for further events without connecting a signal twice,
        // which could record each event twice.
        if (m_connected.contains(signal))
            continue;
        // The empty service and path match any sender and any object. The slot takes the whole
        // message because the sender and path are what identify the node.
        if (!m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.") + kind, signal, this,
                           SLOT(objectEvent(QDBusMessage))))
            return false;
        m_connected.insert(signal);
    }
    // The first call starts the registry, which can take a while on a loaded machine.
    for (const QString& event : events) {
        // An error reply is retried until 60 seconds have passed, while a single call may block
        // for 20. The first event that fails ends listen(), leaving the earlier ones registered.
        const bool registered = QTest::qWaitFor([&] {
            const QDBusMessage reply = call(kRegistry, QStringLiteral("/org/a11y/atspi/registry"), kRegistry,
                                            QStringLiteral("RegisterEvent"), {event, QStringList(), QString()}, 20000);
            // Overwritten on each try, so a success clears the error of the tries before it.
            m_error = reply.errorMessage();
            return reply.type() == QDBusMessage::ReplyMessage;
        }, 60000);
        if (!registered)
            return false;
    }
    return true;
}

void AtspiReader::objectEvent(const QDBusMessage& message)
{
    // (s kind, i detail1, i detail2, v value, ...)
    const QVariantList arguments = message.arguments();
    // The value travels inside a D-Bus variant and is unwrapped here. Missing arguments give an
    // invalid value, an empty string or 0 instead of failing.
    const QVariant value = arguments.value(3).value<QDBusVariant>().variant();
    // The time is taken when the slot runs, not when the application sent the event, so a test
    // that held up the event loop sees later times.
    Event e{{message.service(), message.path()},
            message.member(),
            arguments.value(0).toString(),
            arguments.value(1).toInt(),
            arguments.value(2).toInt(),
            value.toString(),
            m_clock.elapsed(),
            {}};
    // A child added or removed comes as a node.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument node = value.value<QDBusArgument>();
        // The type is checked first because nodeOf() expects a structure; other compound values
        // leave child invalid.
        if (node.currentType() == QDBusArgument::StructureType)
            e.child = nodeOf(node);
    }
    m_events << e;
}

QList<AtspiReader::Event> AtspiReader::events(const QString& signal, const AtspiNode& node) const
{
    QList<Event> found;
    // An invalid node, the default argument, matches all nodes. Results keep the order of arrival.
    for (const Event& e : m_events)
        if (e.signal == signal && (!node.isValid() || e.node == node))
            found << e;
    return found;
}

QList<AtspiReader::StateChange> AtspiReader::stateChanges(const QString& state, const AtspiNode& node) const
{
    QList<StateChange> found;
    // For this signal detail is the state's name and detail1 its new value, so "checked" with 1
    // means that the node became checked.
    for (const Event& e : events(QStringLiteral("StateChanged"), node))
        if (e.detail == state)
            found << StateChange{e.node, e.detail, e.detail1, e.ms};
    return found;
}

QList<AtspiNode> AtspiReader::children(const AtspiNode& node)
{
    return nodesOf(call(node.service, node.path, kAccessible, QStringLiteral("GetChildren")).arguments().value(0));
}

int AtspiReader::childCount(const AtspiNode& node)
{
    // Asks the node for its own count instead of counting children(), so a test can compare the
    // two. A failed read gives 0, the same as no children.
    return property(node, kAccessible, QStringLiteral("ChildCount")).toInt();
}

AtspiNode AtspiReader::parent(const AtspiNode& node)
{
    const QDBusArgument argument = property(node, kAccessible, QStringLiteral("Parent")).value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return {};
    const AtspiNode found = nodeOf(argument);
    // AT-SPI names "no object" by this null path, often with a service filled in, so isValid()
    // alone would take it for a real parent.
    return found.path == QLatin1String("/org/a11y/atspi/null") ? AtspiNode() : found;
}

int AtspiReader::indexInParent(const AtspiNode& node)
{
    const QDBusMessage reply = call(node.service, node.path, kAccessible, QStringLiteral("GetIndexInParent"));
    // 0 is a real index, so failure needs a value of its own.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : -1;
}

QList<AtspiNode> AtspiReader::applications()
{
    // The children of the registry's root object are the applications that have joined the bus.
    return children({kRegistry, kRoot});
}

QList<AtspiNode> AtspiReader::tree(const AtspiNode& root, int limit)
{
    QList<AtspiNode> found;
    QList<AtspiNode> toVisit{root};
    // toVisit is a stack. Children are pushed in reverse so that the first one is taken next: a
    // root with children A and B, where A has A1, gives root, A, A1, B. Visited nodes are not
    // remembered, so limit is also what ends the walk if nodes name each other in a loop.
    while (!toVisit.isEmpty() && found.size() < limit) {
        const AtspiNode node = toVisit.takeLast();
        found << node;
        const QList<AtspiNode> below = children(node);
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            toVisit << *it;
    }
    return found;
}

uint AtspiReader::role(const AtspiNode& node)
{
    // A failed call reads as 0, which is none of the roles in Atspi::Role.
    return call(node.service, node.path, kAccessible, QStringLiteral("GetRole")).arguments().value(0).toUInt();
}

QString AtspiReader::roleName(const AtspiNode& node)
{
    return call(node.service, node.path, kAccessible, QStringLiteral("GetRoleName")).arguments().value(0).toString();
}

QVariant AtspiReader::property(const AtspiNode& node, const QString& interface, const QString& name)
{
    const QDBusMessage reply = call(node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    // Get wraps its answer in a variant. After an error the result is an invalid QVariant, which
    // callers turn into 0, an empty string or an invalid node.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString AtspiReader::name(const AtspiNode& node)
{
    return property(node, kAccessible, QStringLiteral("Name")).toString();
}

int AtspiReader::rowCount(const AtspiNode& table)
{
    return property(table, QStringLiteral("org.a11y.atspi.Table"), QStringLiteral("NRows")).toInt();
}

int AtspiReader::columnCount(const AtspiNode& table)
{
    return property(table, QStringLiteral("org.a11y.atspi.Table"), QStringLiteral("NColumns")).toInt();
}

AtspiNode AtspiReader::cellAt(const AtspiNode& table, int row, int column)
{
    // (so): the cell.
    const QDBusMessage reply = call(table.service, table.path, QStringLiteral("org.a11y.atspi.Table"),
                                    QStringLiteral("GetAccessibleAt"), {row, column});
    const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
    // No structure means that the call failed, for instance on a node without the Table interface;
    // a null path below means that the table named no cell. Both give an invalid node.
    if (argument.currentType() != QDBusArgument::StructureType)
        return {};
    const AtspiNode cell = nodeOf(argument);
    return cell.path == QLatin1String("/org/a11y/atspi/null") ? AtspiNode() : cell;
}

QSet<int> AtspiReader::states(const AtspiNode& node)
{
    // au: bit n of the set is word n / 32, bit n % 32.
    const QList<uint> words =
        qdbus_cast<QList<uint>>(call(node.service, node.path, kAccessible, QStringLiteral("GetState")).arguments().value(0));
    QSet<int> set;
    // Bit 9 of word 1 gives 1 * 32 + 9 = 41, StateCheckable. The 1u keeps the shift to bit 31
    // unsigned. A failed call has no words and gives an empty set.
    for (int word = 0; word < words.size(); ++word)
        for (int bit = 0; bit < 32; ++bit)
            if (words[word] & (1u << bit))
                set.insert(word * 32 + bit);
    return set;
}

QStringList AtspiReader::actions(const AtspiNode& node)
{
    // a(sss): name, description, key binding.
    QStringList names;
    const QDBusArgument argument = call(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                                        QStringLiteral("GetActions"))
                                       .arguments()
                                       .value(0)
                                       .value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return names;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name, description, keys;
        argument.beginStructure();
        argument >> name >> description >> keys;
        argument.endStructure();
        // Names are kept in order, even empty or repeated ones, because doAction() sends a name's
        // position as the action's index.
        names << name;
    }
    argument.endArray();
    return names;
}

namespace {

// Four Integers x, y, width and height, as one structure or as the first four arguments.
QRect rectOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    const QVariantList values = reply.arguments();
    // GetCharacterExtents answers with four separate integers, GetExtents with one structure
    // holding them; both end as the same QRect.
    if (values.size() >= 4)
        return QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt());
    const QDBusArgument argument = values.value(0).value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

const QString kText = QStringLiteral("org.a11y.atspi.Text");
// Asks for positions relative to the screen, not the window. It is a uint because the QVariant's
// type decides the D-Bus type sent, and this argument is unsigned.
constexpr uint kScreenCoordinates = 0;

}  // namespace

QRect AtspiReader::extents(const AtspiNode& node)
{
    return rectOf(call(node.service, node.path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                       {kScreenCoordinates}));
}

bool AtspiReader::select(const AtspiNode& node, int start, int end)
{
    // Changes selection 0, which works only where a selection already exists; otherwise
    // AddSelection below makes one.
    const QDBusMessage reply = call(node.service, node.path, kText, QStringLiteral("SetSelection"), {0, start, end});
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
        return true;
    return call(node.service, node.path, kText, QStringLiteral("AddSelection"), {start, end}).arguments().value(0).toBool();
}

std::pair<int, int> AtspiReader::selection(const AtspiNode& node)
{
    const QDBusMessage reply = call(node.service, node.path, kText, QStringLiteral("GetSelection"), {0});
    // Fewer than two offsets would read as 0 and look like a real position, so they count as
    // failure too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {-1, -1};
    return {reply.arguments().value(0).toInt(), reply.arguments().value(1).toInt()};
}

QString AtspiReader::text(const AtspiNode& node, int start, int end)
{
    return call(node.service, node.path, kText, QStringLiteral("GetText"), {start, end}).arguments().value(0).toString();
}

int AtspiReader::characterCount(const AtspiNode& node)
{
    // 0 stands both for empty text and for a node without the Text interface.
    return property(node, kText, QStringLiteral("CharacterCount")).toInt();
}

int AtspiReader::caretOffset(const AtspiNode& node)
{
    const QVariant offset = property(node, kText, QStringLiteral("CaretOffset"));
    // Offset 0 is a real caret position, so an unreadable property is told apart by validity, not
    // by value.
    return offset.isValid() ? offset.toInt() : -1;
}

QRect AtspiReader::characterExtents(const AtspiNode& node, int offset)
{
    return rectOf(call(node.service, node.path, kText, QStringLiteral("GetCharacterExtents"), {offset, kScreenCoordinates}));
}

bool AtspiReader::doAction(const AtspiNode& node, const QString& action)
{
    // Actions are called by index, so the list is read afresh and the first match used: with
    // "Press" and "SetFocus", asking for "SetFocus" sends 1.
    const qsizetype index = actions(node).indexOf(action);
    if (index < 0)
        return false;
    const QDBusMessage reply =
        call(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {int(index)});
    // True needs both a normal reply and the application's own word that the action was done.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}
