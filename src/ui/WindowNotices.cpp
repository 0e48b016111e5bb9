#include "ui/WindowNotices.h"

#include "controls/AccessibleRole.h"
#include "ui/InputAnswers.h"
#include "ui/OrdinaryWindow.h"

#include <QAccessible>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

namespace {

constexpr char kNoticeName[] = "qm_window_notice";
// Set on a window at its first show: a later show (the window shown again after a change of
// its flags) is no news.
constexpr char kShownBefore[] = "qm_shown_before";

// The notice: an empty node in the window's corner, hidden once the user comes to the window.
// Its name follows the window's title (a terminal shown for a file is named for it once the
// file is read, after it showed).
class Notice final : public QWidget {
public:
    WindowNotices::Kind kind = WindowNotices::Opened;

    explicit Notice(QWidget* window) : QWidget(window)
    {
        setObjectName(QLatin1String(kNoticeName));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
        AccessibleRole::setRole(this, QAccessible::Notification);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        if (event->type() == QEvent::WindowActivate)
            hide();
        else if (event->type() == QEvent::WindowTitleChange)
            setAccessibleName(WindowNotices::text(parentWidget(), kind));
        return false;
    }
};

QString description(const QWidget* window)
{
    const auto* box = qobject_cast<const QMessageBox*>(window);
    if (!box)
        return {};
    QStringList parts{box->text(), box->informativeText()};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

}  // namespace

WindowNotices::WindowNotices(const InputAnswers* answers, QObject* parent) : QObject(parent), m_answers(answers) {}

QString WindowNotices::text(const QWidget* window, Kind kind)
{
    QString title = window->windowTitle();
    if (title.isEmpty())
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(window)))
            title = a->text(QAccessible::Name);
    return (kind == Opened ? QStringLiteral("Window opened: ") : QStringLiteral("Window asks for attention: ")) + title;
}

void WindowNotices::tell(QWidget* window, Kind kind)
{
    if (!window || !QAccessible::isActive())
        return;
    auto* notice = static_cast<Notice*>(window->findChild<QWidget*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly));
    if (!notice)
        notice = new Notice(window);
    // Hidden first, so that each notice is told as it shows.
    notice->hide();
    notice->kind = kind;
    notice->setAccessibleName(text(window, kind));
    notice->setAccessibleDescription(description(window));
    notice->show();
}

bool WindowNotices::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !isOrdinaryWindow(window) || window->property(kShownBefore).toBool())
        return false;
    window->setProperty(kShownBefore, true);
    if (m_answers && !m_answers->answering())
        tell(window, Opened);
    return false;
}
