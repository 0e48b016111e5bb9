// The HTTP command server's admission rule on its own: the places of the commands that wait
// and of the pages, the pages' turns in the order they came, and the bytes held, each given
// back when its request is answered.
#include "TestRegistry.h"
#include "remote/HTTPAdmission.h"

#include <QTest>
#include <deque>

class tst_HTTPAdmission : public QObject {
    Q_OBJECT
private slots:
    void placesAreGivenBack_data();
    void placesAreGivenBack();
    void pagesTakeTurnsInOrder();
    void heldBytesAreGivenBack();
};

void tst_HTTPAdmission::placesAreGivenBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("places");
    QTest::newRow("commands that wait") << int(HTTPCommandKind::Waits) << 16;
    QTest::newRow("pages") << int(HTTPCommandKind::Page) << 16;
}

void tst_HTTPAdmission::placesAreGivenBack()
{
    // Every place taken, one more is refused (a page waits for its turn instead); each place
    // answered is free for the next, however many come one after another.
    QFETCH(int, kind);
    QFETCH(int, places);
    const auto k = HTTPCommandKind(kind);
    HTTPAdmission admission;
    std::deque<HTTPAdmission::Ticket> running(static_cast<size_t>(places));
    for (HTTPAdmission::Ticket& t : running)
        QCOMPARE(admission.start(t, k), HTTPAdmission::Start::Run);
    HTTPAdmission::Ticket more;
    QCOMPARE(admission.start(more, k), k == HTTPCommandKind::Waits ? HTTPAdmission::Start::Busy : HTTPAdmission::Start::Wait);
    admission.release(more);
    for (int i = 0; i < 10 * places; ++i) {
        admission.release(running.front());
        running.pop_front();
        QCOMPARE(admission.nextTurn(), nullptr);
        running.emplace_back();
        QCOMPARE(admission.start(running.back(), k), HTTPAdmission::Start::Run);
    }
    // Quick commands take no place.
    HTTPAdmission::Ticket quick;
    QCOMPARE(admission.start(quick, HTTPCommandKind::Quick), HTTPAdmission::Start::Run);
}

void tst_HTTPAdmission::pagesTakeTurnsInOrder()
{
    // With every page's place taken (16), 256 pages wait for their turn and one more is
    // refused. A place that frees goes to the oldest waiting, never to a page that comes
    // after them, even one that comes before the turn is given.
    HTTPAdmission admission;
    std::deque<HTTPAdmission::Ticket> running(16);
    for (HTTPAdmission::Ticket& t : running)
        QCOMPARE(admission.start(t, HTTPCommandKind::Page), HTTPAdmission::Start::Run);
    std::deque<HTTPAdmission::Ticket> waiting(256);
    for (size_t i = 0; i < waiting.size(); ++i) {
        waiting[i].owner = &waiting[i];
        QCOMPARE(admission.start(waiting[i], HTTPCommandKind::Page), HTTPAdmission::Start::Wait);
    }
    HTTPAdmission::Ticket refused;
    QCOMPARE(admission.start(refused, HTTPCommandKind::Page), HTTPAdmission::Start::Busy);
    admission.release(running.front());
    HTTPAdmission::Ticket late;
    QCOMPARE(admission.start(late, HTTPCommandKind::Page), HTTPAdmission::Start::Busy);  // the turns are all taken
    // A waiting page whose client went leaves its turn; the next ones keep their order.
    admission.release(waiting[1]);
    QCOMPARE(admission.start(late, HTTPCommandKind::Page), HTTPAdmission::Start::Wait);
    HTTPAdmission::Ticket* next = admission.nextTurn();
    QCOMPARE(next, &waiting[0]);
    QCOMPARE(admission.nextTurn(), nullptr);
    for (size_t i = 2; i < waiting.size(); ++i) {
        admission.release(*next);
        next = admission.nextTurn();
        QCOMPARE(next, &waiting[i]);
    }
    admission.release(*next);
    QCOMPARE(admission.nextTurn(), &late);
}

void tst_HTTPAdmission::heldBytesAreGivenBack()
{
    // Requests of a megabyte each, answered one after another, far past MaxHeldBytes in all;
    // together they hold at most that, one more is refused, and a single request at most
    // MaxRequestBytes.
    HTTPAdmission admission;
    const qsizetype mb = HTTPAdmission::MaxRequestBytes;
    for (int i = 0; i < 4 * HTTPAdmission::MaxHeldBytes / mb; ++i) {
        HTTPAdmission::Ticket t;
        QCOMPARE(admission.hold(t, mb / 2), HTTPAdmission::Refusal::None);
        QCOMPARE(admission.hold(t, mb / 2), HTTPAdmission::Refusal::None);
        admission.release(t);
    }
    std::deque<HTTPAdmission::Ticket> held(static_cast<size_t>(HTTPAdmission::MaxHeldBytes / mb));
    for (HTTPAdmission::Ticket& t : held)
        QCOMPARE(admission.hold(t, mb), HTTPAdmission::Refusal::None);
    HTTPAdmission::Ticket more;
    QCOMPARE(admission.hold(more, 1), HTTPAdmission::Refusal::Busy);
    admission.release(held.front());
    HTTPAdmission::Ticket large;
    QCOMPARE(admission.hold(large, mb + 1), HTTPAdmission::Refusal::TooLarge);
    admission.release(large);
    HTTPAdmission::Ticket fits;
    QCOMPARE(admission.hold(fits, mb), HTTPAdmission::Refusal::None);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_HTTPAdmission)
#include "tst_HTTPAdmission.moc"
