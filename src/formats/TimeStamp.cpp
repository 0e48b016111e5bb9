/*
 * Turns a kind code, a format code and a date into one line of text. A call enters at timeStamp,
 * which settles the moment to show and the system locale; timeStampText then chooses between SQL
 * style, locale text and milliseconds. Locale text is put together first and passed through
 * asciiWithBlanks last, so the date, the blank and the time are converted in one go.
 */
#include "formats/TimeStamp.h"

#include "platform/Clock.h"
#include "platform/Seams.h"

namespace {
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString sqlTime(const QDateTime& d)
{
    const QTime time = d.time();
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':' + twoDigits(time.second());
}

QString sqlDateTime(const QDateTime& d)
{
    const QDate date = d.date();
    return QStringLiteral("%1-%2-%3 ")
               .arg(date.year(), 4, 10, QLatin1Char('0'))
               .arg(twoDigits(date.month()), twoDigits(date.day()))
        + sqlTime(d);
}

QString localeText(const QDateTime& d, const QLocale& locale, bool withDate, bool withZone)
{
    const QString timeFormat = withZone ? locale.timeFormat(QLocale::LongFormat) : mediumTimeFormat(locale);
    QString text = locale.toString(d, timeFormat);
    if (withDate)
        text = locale.toString(d.date(), QLocale::ShortFormat) + u' ' + text;
    return asciiWithBlanks(text);
}
}

QString asciiWithBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character, one blank
        out.append(c.unicode() < 128 && c != u'?' ? c : QChar(u' '));
    }
    return out;
}

QString mediumTimeFormat(const QLocale& locale)
{
    // Drop the zone letters ("t", "tt", …) outside quoted text, with the blanks before them.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            // With "h:mm:ss AP t" the blank before "t" goes too, leaving "h:mm:ss AP"; in "tt" the
            // second letter takes the same branch and finds nothing more to chop.
            while (out.endsWith(u' '))
                out.chop(1);
            continue;
        }
        out.append(c);
    }
    // A zone at the front, as in "t h:mm", leaves the blank after it behind; trimming removes
    // that.
    return out.trimmed();
}

QString timeStampText(int kind, int format, const QDateTime& date, const QLocale& locale, int nanosecond)
{
    switch (kind) {
    case 0:
        switch (format) {
        case 0: return sqlDateTime(date);
        case 1: return localeText(date, locale, true, true);
        case 2: return localeText(date, locale, true, false);
        default: return {};
        }
    case 1:
        switch (format) {
        case 0: return sqlTime(date);
        case 1: return localeText(date, locale, false, true);
        case 2: return localeText(date, locale, false, false);
        default: return {};
        }
    case 2: {
        const QTime t = date.time();
        // 123 456 789 ns gives 123; the cap keeps a value of a whole second or more at three
        // digits.
        const int ms = nanosecond >= 0 ? qMin(nanosecond / 1'000'000, 999) : t.msec();
        return QStringLiteral("%1:%2:%3.%4")
            .arg(twoDigits(t.hour()), twoDigits(t.minute()), twoDigits(t.second()))
            .arg(ms, 3, 10, QLatin1Char('0'));
    }
    default:
        return {};
    }
}

QString timeStamp(int kind, int format, const QDateTime& date, int nanosecond)
{
    const QDateTime when = date.isValid() ? date : Seams::current().clock().now();
    // The caller's nanosecond belongs to the caller's date, so when the clock supplies the moment,
    // -1 makes the milliseconds come from that same moment.
    return timeStampText(kind, format, when, QLocale::system(), date.isValid() ? nanosecond : -1);
}
