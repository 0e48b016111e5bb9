/*
 * Pure calculations: every function works from its arguments and fixed constants, keeps no state
 * and can be called in any order. The results are plain values, which the caller applies to its
 * widgets or texts. The font steps walk the size list by index, and the layout function takes
 * heights off upwards from the status bar.
 */
#include "terminal/settings/SettingsRules.h"

#include "formats/SettingBounds.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace SettingsRules {

int steppedFontSize(int size, int delta)
{
    if (delta == 0)
        return size;
    // The entry 0 in the middle leaves the list unsorted, so the exact size is looked for first,
    // by a linear search.
    const int last = int(kFontSizes.size()) - 1;
    int g = -1;
    for (int i = 0; i <= last; ++i) {
        if (kFontSizes[size_t(i)] == size) {
            g = i;
            break;
        }
    }
    // 15 finds 16 here, so a step up gives 18 and a step down gives 14.
    if (g < 0) {
        // Not in the list: the first larger entry, so an odd size moves up two places.
        for (int i = 0; i <= last; ++i) {
            if (kFontSizes[size_t(i)] > size) {
                g = i;
                break;
            }
        }
    }
    // No entry is larger: 150 stays 150 on a step up and becomes 144 on a step down.
    if (g < 0)
        return delta > 0 ? size : kFontSizes[size_t(last)];  // a custom size above the list
    return kFontSizes[size_t(delta > 0 ? std::min(last, g + 1) : std::max(0, g - 1))];
}

int condensedLineHeight(int textFontSize)
{
    // The default size gives 9, the same as size 12 would: 12 * 0.79 = 9.48, cut to 9.
    return textFontSize != 0 ? int(std::trunc(textFontSize * 0.79)) : 9;
}

QPoint boundDialogPosition(const QRect& host, bool hostShowsToolbar, int dialogWidth)
{
    const int top = hostShowsToolbar ? host.top() + 15 - 64 : host.top() + 15;
    const int left = host.left() + (host.width() - dialogWidth) / 2;
    return QPoint(left, top);
}

TerminalModeLayout terminalModeLayout(bool lineMode, int statusTop, double measuredInputHeight, int scrollXHeight)
{
    TerminalModeLayout l;
    int y = statusTop;
    if (lineMode) {
        // With statusTop 400, a measured height of 25.7 and a scroll bar 15 high, the line is 25
        // high, lineTop and viewHeight are 375 and scrollYHeight is 359. In raw mode lineTop and
        // lineHeight stay 0.
        l.lineHeight = std::max(22, int(std::trunc(measuredInputHeight)));
        y -= l.lineHeight;
        l.lineTop = y;
    }
    l.viewHeight = y;
    l.scrollYHeight = y - scrollXHeight - 1;
    l.scrollXTop = y - scrollXHeight - 1;
    return l;
}

QString errorLogLine(const QString& title, const QString& stamp, const QString& message, const QString& detail)
{
    return QStringLiteral("-----> ") + title + QStringLiteral(": ") + stamp + QStringLiteral(": ") + message + u' ' +
           detail;
}

QString safeNamePart(const QString& title)
{
    QString name = title;
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    name.replace(QChar(0), u'_');
    // Each replacement is one character for one, so the length is kept: ".." becomes "__".
    if (name == u"." || name == u"..")
        name.fill(u'_');
    return name;
}

int offeredBaudRate(const QList<int>& offered, int baudRate)
{
    return offered.contains(baudRate) ? baudRate : 9600;
}

BufferSizeWarning refusedBufferSize(qint64 size)
{
    if (size > SettingBounds::kMaxRXBufferSize) {
        // The C locale leaves out group separators by default; resetting the number options brings
        // them back, so a million reads 1,000,000 whatever the user's locale.
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return {QStringLiteral("The size of the receive buffer must not exceed the maximum of %1.")
                    .arg(c.toString(SettingBounds::kMaxRXBufferSize)),
                QStringLiteral("The buffer size will remain unchanged.")};
    }
    return {QStringLiteral("Out of Memory."),
            QStringLiteral("The buffer size could not be set to the selected value as it exceeds the amount of memory "
                           "available. The buffer size will remain unchanged.")};
}

}  // namespace SettingsRules
