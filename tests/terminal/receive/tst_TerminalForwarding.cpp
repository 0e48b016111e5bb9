// Forwarding between terminals without a window: parts with hosts that record what reaches
// them. The sources and destinations of each listed terminal pick what goes where; a chain
// that leads back to a window in it stops; a target that connects in the background holds
// the blocks in order until the connect ends, or drops them with a line in its log; a target
// closed while it connects is skipped.
#include "TestRegistry.h"
#include "terminal/receive/TerminalForwarding.h"
#include "terminal/settings/ForwardSettings.h"

#include <QPointer>
#include <QTest>

namespace {

struct ForwardTerminal;
using ForwardTerminals = QList<ForwardTerminal*>;

struct ForwardTerminal {
    QString title;
    ForwardSettings settings;
    bool open = true;
    bool pending = false;
    QByteArray received;
    QByteArray sent;
    QStringList log;
    // What the connect does: by default it opens the connection at once.
    std::function<void(ForwardTerminal&)> onConnect = [](ForwardTerminal& t) { t.open = true; };
    QPointer<TerminalForwarding> part;
};

class ForwardRecorder final : public ForwardHost {
public:
    ForwardRecorder(ForwardTerminal& t, const ForwardTerminals& all) : m_t(t), m_all(all) {}
    const ForwardSettings& forwardSettings() const override { return m_t.settings; }
    QString windowName() const override { return m_t.title; }
    bool portOpen() const override { return m_t.open; }
    bool connectPending() const override { return m_t.pending; }
    void connectQuietly() override { m_t.onConnect(m_t); }
    // A terminal forwards what it receives and sends on in turn, as a window does.
    void receive(const QByteArray& data) override
    {
        m_t.received += data;
        m_t.part->forward(data, QStringLiteral("R"));
    }
    void send(const QByteArray& data) override
    {
        m_t.sent += data;
        m_t.part->forward(data, QStringLiteral("T"));
    }
    void logError(const QString&, const QString& message, const QString& explanation) override
    {
        m_t.log << message + QLatin1String(": ") + explanation;
    }
    QString lastConnectionError() const override { return QStringLiteral("refused"); }
    QList<TerminalForwarding*> terminals() const override
    {
        QList<TerminalForwarding*> parts;
        for (ForwardTerminal* t : m_all)
            if (t->part)
                parts << t->part;
        return parts;
    }

private:
    ForwardTerminal& m_t;
    const ForwardTerminals& m_all;
};

struct ForwardRig {
    QObject owner;
    ForwardTerminals all;
    std::vector<std::unique_ptr<ForwardTerminal>> kept;

    ForwardTerminal& add(const QString& title)
    {
        kept.push_back(std::make_unique<ForwardTerminal>());
        ForwardTerminal& t = *kept.back();
        t.title = title;
        t.part = new TerminalForwarding(std::make_unique<ForwardRecorder>(t, all), &owner);
        all << &t;
        return t;
    }
    static void route(ForwardTerminal& from, const QStringList& to, const QStringList& sources, const QStringList& destinations)
    {
        from.settings.ForwardTerminals = to;
        from.settings.ForwardSources = sources;
        from.settings.ForwardDestinations = destinations;
    }
};

}  // namespace


class tst_TerminalForwarding : public QObject {
    Q_OBJECT
private slots:
    void routesBySourceAndDestination();
    void aChainBackToItselfStops();
    void aConnectingTargetHoldsInOrder();
    void aTargetClosedWhileConnectingIsSkipped();
};

void tst_TerminalForwarding::routesBySourceAndDestination()
{
    ForwardRig rig;
    ForwardTerminal& a = rig.add("A");
    ForwardTerminal& b = rig.add("Bee");
    ForwardTerminal& c = rig.add("C");
    ForwardTerminal& d = rig.add("D");
    // B takes received data as received (title without regard to case), C takes both as
    // sent, D has no destination entry.
    ForwardRig::route(a, {"bee", "C", "D"}, {"R", "rt", "R"}, {"R", "T"});
    a.part->forward("rx", QStringLiteral("R"));
    a.part->forward("tx", QStringLiteral("T"));
    QCOMPARE(b.received, QByteArray("rx"));
    QCOMPARE(b.sent, QByteArray());
    QCOMPARE(c.sent, QByteArray("rxtx"));
    QCOMPARE(c.received, QByteArray());
    QCOMPARE(d.received + d.sent, QByteArray());

    // A closed target gets nothing unless forwarding may open it.
    b.open = false;
    a.part->forward("x", QStringLiteral("R"));
    QCOMPARE(b.received, QByteArray("rx"));
    a.settings.OpenForwardPorts = true;
    a.part->forward("y", QStringLiteral("R"));
    QVERIFY(b.open);
    QCOMPARE(b.received, QByteArray("rxy"));
    QVERIFY(!b.part->connectQuiet);  // it connected at once: nothing of it stays quiet
}

void tst_TerminalForwarding::aChainBackToItselfStops()
{
    ForwardRig rig;
    ForwardTerminal& a = rig.add("A");
    ForwardTerminal& b = rig.add("B");
    ForwardRig::route(a, {"B"}, {"RT"}, {"T"});
    ForwardRig::route(b, {"A"}, {"T"}, {"R"});
    a.part->forward("ping", QStringLiteral("T"));
    // A -> B (sent) -> A (received), which A would pass to B again: the chain stops there.
    QCOMPARE(b.sent, QByteArray("ping"));
    QCOMPARE(a.received, QByteArray("ping"));
    // Outside a chain the same received data does go on.
    a.part->forward("pong", QStringLiteral("R"));
    QCOMPARE(b.sent, QByteArray("pingpong"));
    QCOMPARE(a.received, QByteArray("pingpong"));
}

void tst_TerminalForwarding::aConnectingTargetHoldsInOrder()
{
    ForwardRig rig;
    ForwardTerminal& a = rig.add("A");
    ForwardTerminal& b = rig.add("B");
    ForwardRig::route(a, {"B", "B"}, {"R", "R"}, {"R", "T"});
    a.settings.OpenForwardPorts = true;
    b.open = false;
    int connects = 0;
    b.onConnect = [&](ForwardTerminal& t) {
        ++connects;
        t.pending = true;  // a TCP client: the connect goes on in the background
    };
    a.part->forward("one", QStringLiteral("R"));
    a.part->forward("two", QStringLiteral("R"));
    QCOMPARE(connects, 1);  // one connect for the whole stretch
    QVERIFY(b.part->connectQuiet);
    QCOMPARE(b.received + b.sent, QByteArray());

    // The connect ends: every block in order, as received and as sent.
    b.pending = false;
    b.open = true;
    b.part->releaseHold();
    QCOMPARE(b.received, QByteArray("onetwo"));
    QCOMPARE(b.sent, QByteArray("onetwo"));
    QVERIFY(b.log.isEmpty());

    // A connect that fails drops what waited, said in the target's log with its byte count.
    b.open = false;
    a.part->forward("lost", QStringLiteral("R"));
    b.pending = false;
    b.part->releaseHold();
    QCOMPARE(b.received, QByteArray("onetwo"));
    QCOMPARE(b.log.size(), 1);
    QVERIFY2(b.log[0].contains(QLatin1String("8 byte(s)")) && b.log[0].contains(QLatin1String("refused")), qPrintable(b.log[0]));
}

void tst_TerminalForwarding::aTargetClosedWhileConnectingIsSkipped()
{
    ForwardRig rig;
    ForwardTerminal& a = rig.add("A");
    ForwardTerminal& b = rig.add("B");
    ForwardTerminal& c = rig.add("C");
    ForwardRig::route(a, {"B", "C"}, {"R", "R"}, {"R", "R"});
    a.settings.OpenForwardPorts = true;
    b.open = false;
    b.onConnect = [](ForwardTerminal& t) { delete t.part; };  // the window went away in the nested loop
    a.part->forward("data", QStringLiteral("R"));
    QVERIFY(!b.part);
    QCOMPARE(b.received, QByteArray());
    QCOMPARE(c.received, QByteArray("data"));

    // The source itself going away ends the forward.
    ForwardRig::route(c, {"A"}, {"R"}, {"R"});
    c.settings.OpenForwardPorts = true;
    a.open = false;
    a.onConnect = [&](ForwardTerminal&) { delete c.part; };
    c.part->forward("more", QStringLiteral("R"));
    QVERIFY(!c.part);
    QCOMPARE(a.received, QByteArray());
}

QUILLMAR_TEST_GUILESS_MAIN(tst_TerminalForwarding)
#include "tst_TerminalForwarding.moc"
