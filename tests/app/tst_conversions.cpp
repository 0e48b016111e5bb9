// The application's own names for the shared conversions: hex text and line ends take every
// string kind, and a time stamp without a date reads the clock.
#include "TestMain.h"
#include "app/App.h"

class tst_Conversions : public QObject {
    Q_OBJECT
private slots:
    void appNamesTakeEveryStringKind();
    void nowComesFromTheClock();

private:
    static QDateTime at(int h, int m, int s, int ms = 0)
    {
        return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms), Qt::UTC);
    }
};

void tst_Conversions::appNamesTakeEveryStringKind()
{
    // Text, byte arrays and literals all reach the right overload.
    QCOMPARE(App::plain(QStringLiteral("41 42")), QByteArray("AB"));
    QCOMPARE(App::plain(QByteArray("4142")), QByteArray("AB"));
    QCOMPARE(App::plain("41"), QByteArray("A"));
    QCOMPARE(App::hexadecimal(QByteArray("AB")), QStringLiteral("41 42"));
    QCOMPARE(App::hexadecimal("\r"), QStringLiteral("0D"));
    QCOMPARE(App::CR2CRLF("a\rb"), QByteArray("a\r\nb"));
}

void tst_Conversions::nowComesFromTheClock()
{
    TestSeams::clock()->current = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678));
    QCOMPARE(App::GetTimeStamp(2, 0), QStringLiteral("03:04:05.678"));
    QCOMPARE(App::GetTimeStamp(0, 0), QStringLiteral("2026-01-02 03:04:05"));
    QCOMPARE(App::GetTimeStamp(0, 0, at(14, 7, 9)), QStringLiteral("2024-03-05 14:07:09"));
}

QUILLMAR_TEST_MAIN(tst_Conversions)
#include "tst_conversions.moc"
