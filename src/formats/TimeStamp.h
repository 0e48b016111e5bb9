// Time stamps: every time-stamp text of the program comes from timeStampText(kind, format, …).
// The kind picks what is shown (0 date and time, 1 time only, 2 time with milliseconds), the
// format how (0 SQL style "YYYY-MM-DD HH:MM:SS", 1 the locale's long form with the time zone,
// 2 the locale's form without it). Kind 2 is always "HH:MM:SS.sss". Locale texts are made
// ASCII: every other character (the narrow no-break space some locales put in times, an
// accented letter) and every "?" becomes one blank. Unknown kinds or formats give "".
//
// timeStamp() is the program's entry (App::GetTimeStamp forwards to it): it uses
// QLocale::system() and, without a date, the clock seam's current time.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// nanosecond: the nanosecond of the second when the caller has it (0 .. 999 999 999); -1
// takes the milliseconds of the date.
QString timeStampText(int kind, int format, const QDateTime& date, const QLocale& locale, int nanosecond = -1);

// kind and format as above; an invalid date stands for now.
QString timeStamp(int kind, int format, const QDateTime& date = QDateTime(), int nanosecond = -1);

// Every character outside ASCII, and every "?", becomes one blank.
QString asciiWithBlanks(const QString& text);

// The locale's time format without its time-zone part ("medium" time: h, m, s, no zone).
QString mediumTimeFormat(const QLocale& locale);
