/*
 * Turns one snapshot of a window's state into the status bar's texts, colours and tooltips.
 * buildStatusLabelTexts passes its helpers references to output fields, so a colour or tooltip
 * that a helper leaves unwritten keeps its default, black or empty. The only state kept between
 * calls is in StatusLabelMemo, which remembers the last snapshot so that a caller can skip the
 * build when nothing visible changed. Colours stay symbolic until statusColour maps them to the
 * light or dark appearance.
 */
#include "connection/StatusLabelText.h"

#include "connection/PortName.h"

namespace {

QString portText(const StatusLabelInputs& in, StatusColour& colour)
{
    if (in.portsEmpty && in.isDevice)
        return QStringLiteral("No Serial Ports found");  // colour stays black
    QString text;
    if (in.portName.isEmpty()) {
        text = QStringLiteral("No port selected");
        colour = StatusColour::Alert;
    } else {
        text = in.portName;
        colour = StatusColour::Normal;
    }
    // The description belongs to a listed serial port, so a TCP or NULL name gets none even if the
    // snapshot still carries a port.
    if (PortName::read(in.portName).kind == PortName::Kind::Serial && in.port && !in.port->description.isEmpty())
        text += QStringLiteral(" (%1)").arg(in.port->description);

    if (in.hasBaudRate) {
        text += QStringLiteral(" / ");
        // After a failed ioctl the settings are not shown: the text ends as "name / ?", without
        // framing or flow control.
        if (in.ioctlError)
            return text + QLatin1Char('?');
        // The four values go in with one arg call, so a percent sign inside one is not taken for a
        // placeholder. With 9600, 8, N and 1 this gives "9600 8-N-1".
        text += QStringLiteral("%1 %2-%3-%4").arg(in.baudText, in.dataBitsText, in.parityLetter, in.stopBitsText);
        if (in.flowCTS)
            text += QStringLiteral(" / CTS");
        if (in.flowDTR)
            text += QStringLiteral(" / DTR");
        if (in.flowXON)
            text += in.xoffActive ? QStringLiteral(" / XOFF") : QStringLiteral(" / XON");
    } else if (!in.acceptedPeer.isEmpty()) {
        text += QStringLiteral(" \u2190 ") + in.acceptedPeer;
    }
    return text;
}

QString portTooltip(const StatusLabelInputs& in)
{
    if (in.isDevice) {
        if (!in.port)
            return QStringLiteral("Serial Port information unavailable");
        const StatusPortInfo& p = *in.port;
        // Linux reports no speeds (0).
        const auto speed = [](qint64 s) { return s > 0 ? QString::number(s) : QStringLiteral("unavailable"); };
        QString tip = QStringLiteral("Input Driver Name: %1\nOutput Driver Name: %2\nRated Speed: %3\nMaximum Speed: %4")
                          .arg(p.inputDriverName, p.outputDriverName, speed(p.ratedSpeed), speed(p.maximumSpeed));
        if (!p.description.isEmpty())
            tip += QStringLiteral("\nDescription: ") + p.description;
        if (!p.manufacturer.isEmpty())
            tip += QStringLiteral("\nManufacturer: ") + p.manufacturer;
        return tip;
    }
    // Every other transport, NULL too, is called a TCP connection here; a valid TCP name
    // says which side it is.
    QString tip = QStringLiteral("TCP Connection");
    if (const PortName::Reading name = PortName::read(in.portName); name.isTcp() && name.valid())
        tip += name.kind == PortName::Kind::TcpServer ? QStringLiteral(" (SERVER)") : QStringLiteral(" (CLIENT)");
    return tip;
}

// The order matters for the colour: the connection state sets it first, and a running macro may
// replace it at the end. captureTip is written only while a capture with a file name is open.
QString connectionText(const StatusLabelInputs& in, const QLocale& locale, StatusColour& colour, QString& captureTip)
{
    QString text;
    if (!in.portOpen) {
        text = QStringLiteral("Disconnected");
        if (!in.lastError.isEmpty())
            text += QStringLiteral(" (%1)").arg(in.lastError);
        colour = StatusColour::Alert;
    } else {
        text = in.awaitingPeer ? QStringLiteral("Listening") : QStringLiteral("Connected");
        colour = StatusColour::Normal;
        if (in.showTimer)
            text += QLatin1Char(' ') + elapsedConnectionTime(in.connectionTime, in.now);
        if (in.showCounts)
            text += QStringLiteral(", %1 / %2 bytes").arg(locale.toString(in.bytesRX), locale.toString(in.bytesTX));
    }
    if (in.captureOpen) {
        text += in.captureEnabled ? QStringLiteral(", Capturing... ") : QStringLiteral(", Capture paused, ");
        text += QString::number(in.captureBytes) + QStringLiteral(" Bytes");
        if (!in.captureFile.isEmpty()) {
            captureTip = in.captureFile;
            if (in.showCaptureName) {
                // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
                const qsizetype slash = in.captureFile.lastIndexOf(QLatin1Char('/'));
                text += QStringLiteral(" \u2192 ") + in.captureFile.mid(slash + 1);
            }
        }
    }
    if (in.macroRunning) {
        // A paused macro leaves the colour as it was, so a closed port still shows as an alert. A
        // halt counts only under software flow.
        if (!in.portOpen || (in.softwareFlow && (in.haltedCTS || in.haltedXOFF))) {
            text += QStringLiteral(", Macro paused");
        } else {
            text += QStringLiteral(", Macro: \"%1\"").arg(in.macroLabel);
            colour = StatusColour::Macro;
        }
    }
    return text;
}

}  // namespace

StatusLabelTexts buildStatusLabelTexts(const StatusLabelInputs& in, const QLocale& locale)
{
    StatusLabelTexts out;
    out.portText = portText(in, out.portColour);
    out.portTooltip = portTooltip(in);
    out.connectionText = connectionText(in, locale, out.connectionColour, out.captureTooltip);
    if (in.paused) {
        out.pauseText = QStringLiteral("Display Paused");
        out.pauseColour = StatusColour::Alert;
    } else {
        out.pauseColour = StatusColour::Normal;
    }
    out.txCaption = in.breakSet ? QStringLiteral("BRK") : QStringLiteral("TX");
    return out;
}

QColor statusColour(StatusColour colour, bool dark)
{
    switch (colour) {
    case StatusColour::Black: return QColor(QRgb(0x000000));
    case StatusColour::Normal: return dark ? QColor(QRgb(0xFFFFFF)) : QColor(QRgb(0x000000));
    case StatusColour::Alert: return dark ? QColor(QRgb(0xFF7F7F)) : QColor(QRgb(0xFF0000));
    case StatusColour::Macro: return dark ? QColor(QRgb(0x7F7FFF)) : QColor(QRgb(0x0000FF));
    }
    return {};
}

QString elapsedConnectionTime(const QDateTime& since, const QDateTime& now)
{
    // An invalid time on either side counts as zero and shows 00:00:00.
    const qint64 seconds = since.isValid() && now.isValid() ? since.secsTo(now) : 0;
    // The second modulo lifts negative remainders: -1 becomes 86399, shown as 23:59:59, while
    // 90061 becomes 3661, shown as 01:01:01.
    const qint64 ofDay = (seconds % 86400 + 86400) % 86400;  // a clock set back shows the day's end
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(ofDay / 3600) + QLatin1Char(':') + two(ofDay / 60 % 60) + QLatin1Char(':') + two(ofDay % 60);
}

bool StatusLabelMemo::changed(const StatusLabelInputs& in, bool dark)
{
    // Zero unless the timer is visible, so passing time alone then reports no change.
    const qint64 seconds =
        in.portOpen && in.showTimer && in.connectionTime.isValid() && in.now.isValid() ? in.connectionTime.secsTo(in.now) : 0;
    StatusLabelInputs key = in;
    // Cleared before the comparison, or each new clock reading would make the snapshots differ;
    // the seconds above stand in for it.
    key.now = QDateTime();
    if (m_valid && dark == m_dark && seconds == m_seconds && key == m_last)
        return false;
    m_valid = true;
    m_dark = dark;
    m_seconds = seconds;
    m_last = std::move(key);
    return true;
}
