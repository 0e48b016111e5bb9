// Tab through every page of every table-built dialog, at the usual and at a large font: the
// focus visits each control that takes it exactly once, the page list first, then the page
// in reading order (lines from the top, each line from the left), the button bar last, and
// comes back round; Shift+Tab goes the same way back. No field keeps the focus or the Tab.
// Of a set of radio buttons Tab stops at the selected one, as everywhere.
#include "TestMain.h"
#include "TableDialogs.h"
#include "TestWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString nameOf(const QWidget* w)
{
    const QVariant index = w->property("index");
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && w->objectName().isEmpty())
        name = b->text();
    return index.isValid() ? name + u'$' + index.toString() : name;
}

// The page a control lies on, null outside the pages.
QWidget* pageOf(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (p->objectName() == QLatin1String("cvSettings"))
            return p;
    return nullptr;
}

// Where a control stands in the order: the page list, the pages, the rest, the button bar.
int sectionOf(QWidget* w)
{
    static const QStringList bar{"btnOK", "btnCancel", "btnHelp", "btnFind"};
    if (w->objectName() == QLatin1String("lbPages"))
        return 0;
    if (QWidget* page = pageOf(w))
        return 1 + page->property("index").toInt();
    return bar.contains(w->objectName()) && w->parentWidget() == w->window() ? 1001 : 1000;
}

// The control's rectangle in its page's (or its window's) coordinates.
QRect placeOf(QWidget* w)
{
    QWidget* ref = pageOf(w);
    return {w->mapTo(ref ? ref : w->window(), QPoint(0, 0)), w->size()};
}

// a reads before b: on a line above it, or on the same line (tops within half the smaller
// height) and left of it.
bool readsBefore(const QRect& a, const QRect& b)
{
    const int tolerance = qMin(a.height(), b.height()) / 2;
    if (qAbs(a.top() - b.top()) <= tolerance)
        return a.left() < b.left();
    return a.top() < b.top();
}

// Of exclusive radio buttons Tab visits the selected one only (the arrow keys move on).
bool skippedRadio(QWidget* w)
{
    auto* radio = qobject_cast<QRadioButton*>(w);
    if (!radio || radio->isChecked())
        return false;
    const QList<QAbstractButton*> group = TestWidgets::radioSetOf(radio);
    return std::any_of(group.cbegin(), group.cend(), [](QAbstractButton* b) { return b->isChecked(); });
}

QList<QWidget*> focusable(QWidget* window)
{
    QList<QWidget*> list;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && !skippedRadio(w))
            list << w;
    return list;
}

// The widgets the focus visits from `start` with `key` until it is back at `start`.
QList<QWidget*> cycle(QWidget* start, Qt::Key key)
{
    QList<QWidget*> seen{start};
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 300; ++i) {
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        QTest::keyClick(now, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        if (QApplication::focusWidget() == start || QApplication::focusWidget() == now)
            break;
        seen << QApplication::focusWidget();
    }
    if (QApplication::focusWidget() != start)
        seen << nullptr;  // stuck, or never back
    return seen;
}

// What is wrong with the Tab order of `window` as it shows now.
QStringList tabProblems(QWidget* window, const QString& what)
{
    QStringList problems;
    const QList<QWidget*> expected = focusable(window);
    if (expected.isEmpty())
        return {what + ": nothing takes the focus"};
    QWidget* start = expected.first();
    for (QWidget* w : expected)
        if (sectionOf(w) < sectionOf(start)
            || (sectionOf(w) == sectionOf(start) && readsBefore(placeOf(w), placeOf(start))))
            start = w;
    const QList<QWidget*> forward = cycle(start, Qt::Key_Tab);
    QStringList names;
    for (QWidget* w : forward)
        names << (w ? nameOf(w) : QStringLiteral("<stuck>"));
    const QString order = names.join(QStringLiteral(", "));

    if (forward.contains(nullptr))
        problems << QStringLiteral("%1: the focus does not come round: %2").arg(what, order);
    for (QWidget* w : expected)
        if (forward.count(w) != 1)
            problems << QStringLiteral("%1: %2 visited %3 times: %4").arg(what, nameOf(w)).arg(forward.count(w)).arg(order);
    for (qsizetype i = 0; i < forward.size(); ++i)
        for (qsizetype j = i + 1; j < forward.size(); ++j) {
            QWidget* a = forward.at(i);
            QWidget* b = forward.at(j);
            if (!a || !b)
                continue;
            const bool wrong = sectionOf(b) < sectionOf(a)
                               || (sectionOf(a) == sectionOf(b) && readsBefore(placeOf(b), placeOf(a)));
            if (wrong)
                problems << QStringLiteral("%1: %2 comes after %3: %4").arg(what, nameOf(b), nameOf(a), order);
        }

    // Shift+Tab: the same ring backwards.
    QList<QWidget*> backward = cycle(start, Qt::Key_Backtab);
    if (backward.size() > 1)
        std::reverse(backward.begin() + 1, backward.end());
    if (backward != forward)
        problems << QStringLiteral("%1: Shift+Tab does not retrace %2").arg(what, order);
    return problems;
}

}  // namespace

class tst_TabOrder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tabFollowsTheLayout_data();
    void tabFollowsTheLayout();

private:
    QFont m_font;
    QPointer<QWidget> m_w;
};

void tst_TabOrder::initTestCase()
{
    m_font = QApplication::font();
}

void tst_TabOrder::init()
{
    m_w = TableDialogs::makeTerminal();
}

void tst_TabOrder::cleanup()
{
    QVERIFY(TableDialogs::closeAll(m_w));
    QApplication::setFont(m_font);
}

void tst_TabOrder::tabFollowsTheLayout_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 pt") << 9.0;
    QTest::newRow("14 pt") << 14.0;
}

void tst_TabOrder::tabFollowsTheLayout()
{
    QFETCH(qreal, points);
    QFont font = m_font;
    font.setPointSizeF(points);
    QApplication::setFont(font);
    QStringList problems;
    QString separator;
    QVERIFY(TableDialogs::visit(m_w, [&](QWidget* d, QListWidget* pages) {
        auto* options = qobject_cast<WinConnOptions*>(d);
        if (options)
            options->txtRXDataTimeStampSeparator()->setText(QStringLiteral(" --> "));
        problems << (pages ? TableDialogs::eachPage(d, pages, [d](const QString& what) { return tabProblems(d, what); })
                       : tabProblems(d, d->objectName()));
        if (options)
            separator = options->txtRXDataTimeStampSeparator()->text();
    }));
    QCOMPARE(separator, QStringLiteral(" --> "));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QUILLMAR_TEST_MAIN(tst_TabOrder)
#include "tst_TabOrder.moc"
