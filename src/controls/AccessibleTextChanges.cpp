#include "controls/AccessibleTextChanges.h"

#include "controls/AccessibleUpdates.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace AccessibleTextChanges {

namespace {

// Above this many pairs of lines the run both texts hold is not looked for (a text area
// holds a window of a few hundred lines).
constexpr double kMostLinePairs = 4.0 * 1024 * 1024;

qsizetype commonStart(QStringView a, QStringView b)
{
    return std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
}

qsizetype commonEnd(QStringView a, QStringView b)
{
    return std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin();
}

// [at, at + removed) replaced by `inserted`, less what both begin and end with.
void add(QList<Change>& out, qsizetype at, QStringView removed, QStringView inserted)
{
    const qsizetype start = commonStart(removed, inserted);
    removed = removed.sliced(start);
    inserted = inserted.sliced(start);
    const qsizetype end = commonEnd(removed, inserted);
    removed.chop(end);
    inserted.chop(end);
    if (!removed.isEmpty() || !inserted.isEmpty())
        out.append({int(at + start), removed.toString(), inserted.toString()});
}

struct Line {
    qsizetype at;
    qsizetype size;  // with its line end
    size_t hash;
};

std::vector<Line> linesOf(QStringView text)
{
    std::vector<Line> lines;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = text.indexOf(u'\n', at);
        const qsizetype size = (end < 0 ? text.size() : end + 1) - at;
        lines.push_back({at, size, qHash(text.sliced(at, size))});
        at += size;
    }
    return lines;
}

// A run both texts hold: where it begins in each, and its length.
struct Run {
    qsizetype a = 0;
    qsizetype b = 0;
    qsizetype size = 0;
};

// The longest run of whole lines both hold, grown by the characters that agree around it.
Run commonRun(QStringView a, QStringView b)
{
    const std::vector<Line> la = linesOf(a);
    const std::vector<Line> lb = linesOf(b);
    if (la.empty() || lb.empty() || double(la.size()) * double(lb.size()) > kMostLinePairs)
        return {};
    // The characters of the equal lines that end at line i of a and line j of b.
    std::vector<qsizetype> previous(lb.size() + 1, 0), current(lb.size() + 1, 0);
    Run best;
    size_t bestEndA = 0, bestEndB = 0;
    for (size_t i = 0; i < la.size(); ++i) {
        const QStringView lineA = a.sliced(la[i].at, la[i].size);
        for (size_t j = 0; j < lb.size(); ++j) {
            const bool same = la[i].hash == lb[j].hash && lineA == b.sliced(lb[j].at, lb[j].size);
            current[j + 1] = same ? previous[j] + la[i].size : 0;
            if (current[j + 1] > best.size) {
                best.size = current[j + 1];
                bestEndA = i;
                bestEndB = j;
            }
        }
        std::swap(previous, current);
    }
    if (best.size == 0)
        return {};
    const qsizetype endA = la[bestEndA].at + la[bestEndA].size;
    const qsizetype endB = lb[bestEndB].at + lb[bestEndB].size;
    best.a = endA - best.size;
    best.b = endB - best.size;
    const qsizetype before = commonEnd(a.first(best.a), b.first(best.b));
    const qsizetype after = commonStart(a.sliced(endA), b.sliced(endB));
    best.a -= before;
    best.b -= before;
    best.size += before + after;
    return best;
}

// A change that only removes or only inserts may lie elsewhere for the same result where the
// text repeats around it: it goes to the start of the text, or to its end, where it can (a
// removal to the start first: the top trimmed; an insertion to the end first: text added).
void toAnEdge(Change& c, const QString& text)
{
    int at = c.at;
    if (c.inserted.isEmpty()) {
        const int n = int(c.removed.size());
        int left = at;
        while (left > 0 && text.at(left - 1) == text.at(left - 1 + n))
            --left;
        int right = at;
        while (right + n < text.size() && text.at(right) == text.at(right + n))
            ++right;
        at = left == 0 ? 0 : right + n == text.size() ? right : at;
        c.removed = text.mid(at, n);
    } else if (c.removed.isEmpty()) {
        QString inserted = c.inserted;
        int right = at;
        while (right < text.size() && text.at(right) == inserted.front()) {
            inserted = inserted.sliced(1) + text.at(right);
            ++right;
        }
        if (right == text.size()) {
            c.inserted = inserted;
            at = right;
        } else {
            inserted = c.inserted;
            int left = at;
            while (left > 0 && text.at(left - 1) == inserted.back()) {
                inserted = text.at(left - 1) + inserted.chopped(1);
                --left;
            }
            if (left == 0) {
                c.inserted = inserted;
                at = 0;
            }
        }
    }
    c.at = at;
}

QList<Change> toEdges(QList<Change> changes, QStringView before)
{
    QString text = before.toString();
    for (Change& c : changes) {
        toAnEdge(c, text);
        text.replace(c.at, c.removed.size(), c.inserted);
    }
    return changes;
}

QList<Change> fewest(QStringView before, QStringView after)
{
    QList<Change> changes;
    const qsizetype start = commonStart(before, after);
    const qsizetype end = std::min(commonEnd(before, after), std::min(before.size(), after.size()) - start);
    const qsizetype removed = before.size() - start - end;
    const qsizetype inserted = after.size() - start - end;
    if (removed == 0 && inserted == 0)
        return changes;
    // A change that only removes or only inserts keeps all the rest.
    if (removed > 0 && inserted > 0) {
        const Run run = commonRun(before, after);
        if (run.size > start + end) {
            add(changes, 0, before.first(run.a), after.first(run.b));
            add(changes, run.b + run.size, before.sliced(run.a + run.size), after.sliced(run.b + run.size));
            return changes;
        }
    }
    add(changes, start, before.sliced(start, removed), after.sliced(start, inserted));
    return changes;
}

}  // namespace

QList<Change> between(QStringView before, QStringView after)
{
    return toEdges(fewest(before, after), before);
}

namespace {

class Follower;

// The follower whose area's change Qt is telling now: Qt's events of that area's text are
// swallowed, the rest goes on.
Follower* g_swallowing = nullptr;
QAccessible::UpdateHandler g_previous = nullptr;

class Follower : public QObject {
public:
    explicit Follower(QTextEdit* area);
    ~Follower() override;

    QTextEdit* area() const { return m_area; }
    // The text as a reader reads it now, or none while no reader listens.
    void takeText();
    // The document changed; Qt's handler tells it next.
    void changed(int from, int removed, int added);
    // Qt's handler has run.
    void told();
    // Changes held from the first hold to the last release are told as one.
    void hold() { ++m_holding; }
    void release();

private:
    QAccessibleTextInterface* text() const;
    void swallow(bool on);
    static void handle(QAccessibleEvent* event);

    QPointer<QTextEdit> m_area;
    QString m_text;
    bool m_known = false;
    QList<Change> m_changes;  // to tell once Qt's handler has run
    int m_holding = 0;
    bool m_held = false;  // a change came while held
};

QList<QPointer<Follower>>& followers()
{
    static QList<QPointer<Follower>> all;
    return all;
}

// While a reader listens each follower keeps a copy of its text, taken when one starts.
class Activation : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool) override
    {
        for (const QPointer<Follower>& f : std::as_const(followers()))
            if (f)
                f->takeText();
    }
};

Follower::Follower(QTextEdit* area) : QObject(area), m_area(area)
{
    static Activation activation;
    if (followers().isEmpty())
        QAccessible::installActivationObserver(&activation);
    followers().removeIf([](const QPointer<Follower>& f) { return f.isNull(); });
    followers().append(this);
}

Follower::~Follower()
{
    swallow(false);
    followers().removeIf([this](const QPointer<Follower>& f) { return f.data() == this; });
}

QAccessibleTextInterface* Follower::text() const
{
    QAccessibleInterface* i = m_area && QAccessible::isActive() ? QAccessible::queryAccessibleInterface(m_area.data()) : nullptr;
    return i ? i->textInterface() : nullptr;
}

void Follower::takeText()
{
    const QAccessibleTextInterface* t = text();
    m_known = t;
    m_text = t ? t->text(0, t->characterCount()) : QString();
}

void Follower::changed(int from, int removed, int added)
{
    m_changes.clear();
    const QAccessibleTextInterface* t = text();
    if (!t || !m_known) {
        // Qt tells this one as it does; the next ones are told from this text.
        takeText();
        return;
    }
    if (m_holding > 0) {
        m_held = true;
        swallow(true);
        return;
    }
    const int count = t->characterCount();
    const int held = int(m_text.size());
    // Qt's range may reach past either end (a cleared document counts its last break).
    from = qBound(0, from, held);
    const int gone = qBound(0, removed, held - from);
    const int came = count - (held - gone);
    if (came >= 0 && came <= added) {
        const QString now = t->text(from, from + came);
        for (Change c : between(QStringView(m_text).sliced(from, gone), now)) {
            c.at += from;
            m_changes.append(c);
        }
        m_text.replace(from, gone, now);
    } else {
        // A range that does not hold the change: the whole text compared.
        const QString now = t->text(0, count);
        m_changes = between(m_text, now);
        m_text = now;
    }
    swallow(true);
}

void Follower::told()
{
    swallow(false);
    QTextEdit* area = m_area;
    const QList<Change> changes = std::exchange(m_changes, {});
    for (const Change& c : changes) {
        if (!area)
            return;
        if (!c.removed.isEmpty()) {
            QAccessibleTextRemoveEvent e(area, c.at, c.removed);
            QAccessible::updateAccessibility(&e);
        }
        if (!c.inserted.isEmpty()) {
            QAccessibleTextInsertEvent e(area, c.at, c.inserted);
            QAccessible::updateAccessibility(&e);
        }
    }
}

void Follower::release()
{
    if (--m_holding > 0 || !std::exchange(m_held, false))
        return;
    const QAccessibleTextInterface* t = text();
    if (!t || !m_known) {
        takeText();
        return;
    }
    const QString now = t->text(0, t->characterCount());
    m_changes = between(m_text, now);
    m_text = now;
    told();
}

Follower* followerOf(const QTextEdit* area)
{
    for (const QPointer<Follower>& f : std::as_const(followers()))
        if (f && f->area() == area)
            return f.data();
    return nullptr;
}

void Follower::swallow(bool on)
{
    if (on && !g_swallowing) {
        g_swallowing = this;
        g_previous = QAccessible::installUpdateHandler(&Follower::handle);
    } else if (!on && g_swallowing == this) {
        g_swallowing = nullptr;
        QAccessible::installUpdateHandler(g_previous);
        g_previous = nullptr;
    }
}

void Follower::handle(QAccessibleEvent* event)
{
    const Follower* f = g_swallowing;
    const QAccessible::Event type = event->type();
    if (f && event->object() == f->area()
        && (type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated))
        return;  // told exactly once Qt's handler has run
    // Anything else goes on as it came.
    AccessibleUpdates::passOn(event, g_previous);
}

}  // namespace

Batch::Batch(QTextEdit* area) : m_area(area)
{
    if (Follower* f = followerOf(area))
        f->hold();
}

Batch::~Batch()
{
    if (Follower* f = followerOf(m_area))
        f->release();
}

void follow(QTextEdit* area)
{
    if (!area)
        return;
    auto* follower = new Follower(area);
    // A document whose changes reach the follower before the text area's own handler, which
    // setDocument connects after it, and after that handler.
    QTextDocument* old = area->document();
    auto* doc = new QTextDocument(area);
    doc->setDefaultFont(old->defaultFont());
    doc->setUndoRedoEnabled(old->isUndoRedoEnabled());
    QObject::connect(doc, &QTextDocument::contentsChange, follower, &Follower::changed);
    area->setDocument(doc);
    QObject::connect(doc, &QTextDocument::contentsChange, follower, [follower](int, int, int) { follower->told(); });
    if (QAbstractTextDocumentLayout* layout = doc->documentLayout())
        layout->setPaintDevice(area->viewport());
    follower->takeText();
}

}  // namespace AccessibleTextChanges
