// Window geometry of PreferencesNew: the four preference keys and placing a window.
#include "prefs/PreferencesNew.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PreferencesNew::PutWin(const QString& name, const WindowSettings& settings)
{
    Put(name + QStringLiteral("_Left"), settings.Left);
    Put(name + QStringLiteral("_Top"), settings.Top);
    Put(name + QStringLiteral("_Width"), settings.Width);
    Put(name + QStringLiteral("_Heigth"), settings.Height);  // the stored key is spelt this way
}

PreferencesNew::WindowSettings PreferencesNew::GetWin(const QString& name)
{
    const auto field = [&](const QString& suffix) {
        bool ok = false;
        const qint64 v = Get(name + suffix, qint64(-1)).toLongLong(&ok);
        return ok ? v : qint64(-1);
    };
    WindowSettings w;
    w.Left = field(QStringLiteral("_Left"));
    w.Top = field(QStringLiteral("_Top"));
    w.Width = field(QStringLiteral("_Width"));
    w.Height = field(QStringLiteral("_Heigth"));
    return w;
}

PreferencesNew::WindowSettings PreferencesNew::CreateWindowSettings(const QWidget* window)
{
    const QRect g = window->geometry();
    return WindowSettings{g.top(), g.left(), g.width(), g.height()};
}

void PreferencesNew::ApplyWindowSettings(const WindowSettings& settings, QWidget* window, bool applyLimits)
{
    QRect g = window->geometry();
    const QScreen* on = nullptr;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        // Right and bottom edges are exclusive.
        if (a.left() <= settings.Left && settings.Left < qint64(a.left()) + a.width() && a.top() <= settings.Top
            && settings.Top < qint64(a.top()) + a.height()) {
            g.moveTo(int(settings.Left), int(settings.Top));
            on = screen;
            break;
        }
    }
    qint64 width = settings.Width;
    qint64 height = settings.Height;
    // A stored size never exceeds the desktop it is shown on: a window of 32000 x 32000
    // takes gigabytes of backing store and seconds to draw.
    if (!on)
        on = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (on) {
        const QRect a = on->availableGeometry();
        width = std::min<qint64>(width, a.width());
        height = std::min<qint64>(height, a.height());
    }
    if (applyLimits) {
        width = std::min<qint64>(std::max<qint64>(width, window->minimumWidth()), window->maximumWidth());
        height = std::min<qint64>(std::max<qint64>(height, window->minimumHeight()), window->maximumHeight());
    }
    g.setSize(QSize(int(std::clamp<qint64>(width, 0, QWIDGETSIZE_MAX)), int(std::clamp<qint64>(height, 0, QWIDGETSIZE_MAX))));
    window->setGeometry(g);
}
