// Time-stamp texts for every kind and format, locale texts made ASCII (the application's
// own names for them and the clock they read: tests/app/tst_conversions.cpp).
#include "TestMain.h"
#include "formats/TimeStamp.h"

#include <QTimeZone>

// Checks the time-stamp texts for each kind and format, with the date, locale and nanoseconds
// passed in so that no clock is read. Kind 0 gives date and time, kind 1 the time, and kind 2 the
// time with milliseconds. Format 0 is the same in each locale tried, while formats 1 and 2 follow
// the locale and are then reduced to ASCII. That last step, asciiWithBlanks, also has a table of
// its own.
class tst_TimeStamp : public QObject {
    Q_OBJECT
private slots:
    void fixedForms_data();
    void fixedForms();
    void localeForms_data();
    void localeForms();
    void localeTextsAreAscii();
    void asciiWithBlanks_data();
    void asciiWithBlanks();
};

namespace {
// Month 3 and day 5 differ, so swapped fields would show. The UTC spec keeps results independent
// of the machine's time zone and gives the long forms their "UTC".
QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms), Qt::UTC);
}
}

void tst_TimeStamp::fixedForms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("format");
    QTest::addColumn<QDateTime>("date");
    // -1 means that no nanoseconds are given, and the milliseconds then come from the date.
    QTest::addColumn<int>("nanosecond");
    QTest::addColumn<QString>("text");

    QTest::newRow("0,0 SQL") << 0 << 0 << at(14, 7, 9) << -1 << "2024-03-05 14:07:09";
    QTest::newRow("1,0 SQL time") << 1 << 0 << at(14, 7, 9) << -1 << "14:07:09";
    QTest::newRow("1,0 midnight") << 1 << 0 << at(0, 0, 0) << -1 << "00:00:00";
    QTest::newRow("0,0 midnight") << 0 << 0 << at(0, 0, 0) << -1 << "2024-03-05 00:00:00";
    QTest::newRow("2,0 midnight") << 2 << 0 << at(0, 0, 0) << -1 << "00:00:00.000";
    QTest::newRow("2,1 same as 2,0") << 2 << 1 << at(9, 5, 3, 7) << -1 << "09:05:03.007";
    // Kind 2 has one form whatever the format, whereas kinds 0 and 1 give an empty text for a
    // format they do not know.
    QTest::newRow("2,9 format ignored") << 2 << 9 << at(9, 5, 3, 7) << -1 << "09:05:03.007";
    // 7,400,000 ns is 7.4 ms and is cut to 7. The date itself has 0 ms here, so the nanoseconds
    // take precedence.
    QTest::newRow("2 from nanoseconds") << 2 << 0 << at(9, 5, 3) << 7'400'000 << "09:05:03.007";
    // Rounding would give 1000 ms, which does not fit three digits.
    QTest::newRow("999999999 ns is 999 ms") << 2 << 0 << at(23, 59, 59) << 999'999'999 << "23:59:59.999";
    // This would be 2000 ms; it is held at 999 and does not carry into the seconds.
    QTest::newRow("ns past a second stays 999") << 2 << 0 << at(23, 59, 59) << 2'000'000'000 << "23:59:59.999";
    QTest::newRow("0,3 unknown format") << 0 << 3 << at(14, 7, 9) << -1 << "";
    QTest::newRow("1,3 unknown format") << 1 << 3 << at(14, 7, 9) << -1 << "";
    QTest::newRow("1,-1 unknown format") << 1 << -1 << at(14, 7, 9) << -1 << "";
    QTest::newRow("3,0 unknown kind") << 3 << 0 << at(14, 7, 9) << -1 << "";
    QTest::newRow("-1,0 unknown kind") << -1 << 0 << at(14, 7, 9) << -1 << "";
}

void tst_TimeStamp::fixedForms()
{
    QFETCH(int, kind);
    QFETCH(int, format);
    QFETCH(QDateTime, date);
    QFETCH(int, nanosecond);
    QFETCH(QString, text);
    // The fixed forms do not depend on the locale.
    for (const QLocale& locale : {QLocale::c(), QLocale(QStringLiteral("ko_KR")), QLocale(QStringLiteral("ar_EG"))})
        QCOMPARE(timeStampText(kind, format, date, locale, nanosecond), text);
}

void tst_TimeStamp::localeForms_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    // Format 1 ends with the zone, format 2 leaves it out.
    QTest::newRow("en_US 0,1") << "en_US" << 0 << 1 << "3/5/24 2:07:09 PM UTC";
    QTest::newRow("en_US 0,2") << "en_US" << 0 << 2 << "3/5/24 2:07:09 PM";
    QTest::newRow("en_US 1,1") << "en_US" << 1 << 1 << "2:07:09 PM UTC";
    QTest::newRow("en_US 1,2") << "en_US" << 1 << 2 << "2:07:09 PM";
    QTest::newRow("de_DE 0,2") << "de_DE" << 0 << 2 << "05.03.24 14:07:09";
    QTest::newRow("zh_CN zone first") << "zh_CN" << 1 << 2 << "14:07:09";
    // Hangul becomes one blank per character.
    QTest::newRow("ko_KR 1,1") << "ko_KR" << 1 << 1 << "   2  7  9  UTC";
}

void tst_TimeStamp::localeForms()
{
    QFETCH(QString, locale);
    QFETCH(int, kind);
    QFETCH(int, format);
    QFETCH(QString, text);
    // The nanosecond argument is left out, as these forms show no fraction.
    QCOMPARE(timeStampText(kind, format, at(14, 7, 9), QLocale(locale)), text);
}

void tst_TimeStamp::localeTextsAreAscii()
{
    // The list mixes Latin, Cyrillic, Arabic, Indic and East Asian locales, whose texts may hold
    // letters, digits or blanks outside ASCII.
    const QStringList locales{"C", "en_US", "de_DE", "zh_CN", "ko_KR", "ru_RU", "ar_EG", "hi_IN", "ja_JP"};
    for (const QString& name : locales) {
        for (int kind : {0, 1}) {
            for (int format : {1, 2}) {
                const QString t = timeStampText(kind, format, at(14, 7, 9), QLocale(name));
                QVERIFY2(!t.isEmpty(), qPrintable(name));
                // Qt's 8-bit conversions commonly put a question mark for a character they cannot
                // represent, so one here would mean a character was not turned into a blank.
                QVERIFY2(!t.contains(u'?'), qPrintable(name + ": " + t));
                for (QChar c : t)
                    QVERIFY2(c.unicode() < 128, qPrintable(name + ": " + t));
                // Only the long form carries the zone.
                QCOMPARE(t.contains(QStringLiteral("UTC")), format == 1);
            }
        }
    }
}

void tst_TimeStamp::asciiWithBlanks_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("narrow no-break space") << u"2:07:09\u202FPM"_qs << "2:07:09 PM";
    QTest::newRow("no-break space") << u"14\u00A0h"_qs << "14 h";
    QTest::newRow("accent") << u"févr."_qs << "f vr.";
    // A question mark in the input becomes a blank as well, even though it is ASCII.
    QTest::newRow("question mark") << "a?b" << "a b";
    // The character takes two UTF-16 units, but must give one blank and not two.
    QTest::newRow("surrogate pair is one character") << u"a\U0001F600b"_qs << "a b";
    QTest::newRow("plain") << "12:00:00" << "12:00:00";
}

void tst_TimeStamp::asciiWithBlanks()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The :: reaches the free function, which the slot of the same name hides.
    QCOMPARE(::asciiWithBlanks(in), out);
}

QUILLMAR_TEST_MAIN(tst_TimeStamp)
#include "tst_TimeStamp.moc"
