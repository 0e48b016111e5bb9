/*
 * An event filter on the application sees each radio button being polished and gives it a keeper
 * object as its child. The keeper listens to the button's toggled signal and its show event, and
 * when the button is checked it moves the Tab stop there by rewriting the focus policies of the
 * whole set. Nothing is stored about the set: it is worked out afresh each time, so buttons added
 * or regrouped later are counted.
 */
#include "controls/RadioTabStop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QPointer>
#include <QRadioButton>

namespace {

// The exclusive set the button belongs to, as Qt counts it.
QList<QAbstractButton*> setOf(QAbstractButton* radio)
{
    // A group that isn't exclusive has no single chosen member, so the empty set leaves its focus
    // policies alone.
    if (QButtonGroup* group = radio->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton*>{};
    QList<QAbstractButton*> set;
    if (radio->autoExclusive() && radio->parentWidget())
        for (QAbstractButton* b : radio->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->isCheckable() && b->autoExclusive() && !b->group())
                set << b;
    return set;
}

void takeTabStop(QAbstractButton* chosen)
{
    for (QAbstractButton* b : setOf(chosen)) {
        const int policy = b->focusPolicy();
        // A button that takes no focus at all must not gain a Tab stop by being chosen.
        if (policy == Qt::NoFocus)
            continue;
        b->setFocusPolicy(Qt::FocusPolicy(b == chosen ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
    }
}

class TabStopKeeper : public QObject {
public:
    explicit TabStopKeeper(QAbstractButton* radio) : QObject(radio), m_radio(radio)
    {
        // The class has no Q_OBJECT, so findChild can't tell it from another QObject by type; the
        // name does.
        setObjectName(QStringLiteral("qm_radio_tab_stop"));
        radio->installEventFilter(this);
        connect(radio, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                takeTabStop(m_radio);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // By then the set is whole.
        if (watched == m_radio && event->type() == QEvent::Show && m_radio->isChecked())
            takeTabStop(m_radio);
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* m_radio;
};

// Gives each radio button its keeper as it is polished, before its first show.
class PolishWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* radio = qobject_cast<QRadioButton*>(watched);
                radio && !radio->findChild<TabStopKeeper*>(QStringLiteral("qm_radio_tab_stop"), Qt::FindDirectChildrenOnly))
                new TabStopKeeper(radio);
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

namespace RadioTabStop {

void install()
{
    static QPointer<PolishWatcher> watcher;  // goes with its application
    // Without an application object this does nothing, and a repeated call adds no second watcher.
    if (qApp && !watcher) {
        watcher = new PolishWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

}  // namespace RadioTabStop
