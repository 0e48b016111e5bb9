// The application's conversion and list helpers: thin forwards to the shared functions
// of formats/, system/ and prefs/, kept on App for the code that reaches them through it.
#include "app/App.h"

#include "formats/HexText.h"
#include "formats/TimeStamp.h"
#include "prefs/EncodingsStore.h"

QString App::hexadecimal(QByteArrayView bytes)
{
    return hexText(bytes);
}

QByteArray App::plain(QStringView hex)
{
    return bytesFromHexText(hex);
}

QByteArray App::plain(QByteArrayView hex)
{
    return bytesFromHexText(hex);
}

QByteArray App::CR2CRLF(QByteArrayView text)
{
    return crToCrLf(text);
}

QString App::GetTimeStamp(int kind, int format, const QDateTime& date, int nanosecond)
{
    return timeStamp(kind, format, date, nanosecond);
}

const EncodingsStore& App::encodingsStore()
{
    // Built once, read-only afterwards.
    static const EncodingsStore store;
    return store;
}
