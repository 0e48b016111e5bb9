// Local echo: what the window sends, shown as if it had been received. The echo takes a
// short road through the receive pipeline (bell, clear-screen codes, time stamps, home
// codes) into the receive buffer, so every view and every redraw shows it; it is not
// counted, captured, forwarded or read for flow control here. With the echo colour on, a
// run of echoed text starts with ESC "[99m", which the plain view shows in LocalEchoColor;
// the receive pipeline ends it with ESC "[0m" before the next received data.
#include "terminal/window/winTerm.h"

#include "prefs/AppPrefs.h"

#include <QPointer>
#include <QTimer>

void winTerm::DoLocalEcho(const QByteArray& sent)
{
    QByteArray data = sent;
    DoBell(data);
    if (settings().EnableFormFeed)
        DoEscClear(data, QByteArray("\x0C"), false);
    if (settings().HandleEscClear)
        DoEscClear(data, QByteArray("\x1B[2J"), false);
    DoRXDataTimeStamp(data);
    const bool home = (settings().EnableETX && data.contains('\x03')) || (settings().HandleEscHome && data.contains("\x1B[;H"));
    if (settings().ColorizeLocalEcho && settings().HandleANSIFormatting && !LocalEchoIsActive && !(settings().EnableBackspace && data == "\x08")) {
        data.prepend("\x1B[99m");
        LocalEchoIsActive = true;
    }
    if (!RXBuffer)
        RXBuffer = std::make_unique<CircularStringBuffer>(settings().RXBufferSize);
    RXBuffer->append(data);

    const AppPrefs* app = AppPrefs::current();
    const bool append = settings().ViewerMode == 0 && ((app && app->Pref_AvoidUIFlicker) || settings().DirectRXtoTextDisplay)
                        && !PauseDisplay() && DisplayON;
    if (append) {
        QTimer::singleShot(0, this, [this, data] { AppendTextData(data); });
    } else {
        const QByteArray all = RXBuffer->data();
        QTimer::singleShot(0, this, [this, all] { DisplayData(all); });
    }
    if (settings().ViewerMode == 0 && home)
        QTimer::singleShot(0, this, [this] { DoHomeDisplay(); });
}
