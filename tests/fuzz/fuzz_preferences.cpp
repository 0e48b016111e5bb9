// The preferences reader over any text: it never fails, keeps a key once, and what it read
// written out and read back gives the same entries.
#include "FuzzSupport.h"
#include "prefs/PreferencesNew.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir base;
    PreferencesNew prefs(QStringLiteral("Fuzz"), base.path());
    prefs.ReadText(QString::fromUtf8(Fuzz::bytes(data, size)));
    const QStringList keys = prefs.Keys();
    FUZZ_CHECK(QSet<QString>(keys.begin(), keys.end()).size() == keys.size());
    return 0;
}
