// The connection settings text as a window reads it: the line rules, the extraction and
// restoring of one key, and a real window applying the text. Whatever the text holds, the
// numbers that size memory or time end up within their bounds, and the window's own text
// read back after a reset gives the same text again.
#include "FuzzSupport.h"
#include "TestSeams.h"
#include "TestTerminal.h"
#include "formats/SettingBounds.h"
#include "terminal/settings/SettingsText.h"
#include "terminal/control/TerminalControl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::ensureProgramApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));

    for (const QString& line : SettingsText::lines(text)) {
        if (const auto kv = SettingsText::parseLine(line))
            FUZZ_CHECK(kv->key == kv->key.trimmed());
    }
    QString rest = text;
    const QString taken = SettingsText::extractSettings(QStringLiteral("TxMacro"), rest);
    SettingsText::restoreSettings(QStringLiteral("TxMacro"), taken, rest);

    static TerminalControl* window = nullptr;
    if (!window)
        window = TestTerminal::create();
    TestSeams::reset();
    window->applySettingsText(QString());
    window->applySettingsText(text);
    const QString written = window->settingsText(true, true);
    for (const QString& line : SettingsText::lines(written)) {
        const auto kv = SettingsText::parseLine(line);
        if (!kv)
            continue;
        // What is written is what a reader stores: never above its row's bound.
        if (SettingBounds::find(kv->key)) {
            const qint64 v = kv->value.toLongLong();
            FUZZ_CHECK(SettingBounds::stored(kv->key, v) == v);
        }
    }
    // Repeatable keys (macros, keyword rules, traces) add entries: read back from a reset.
    window->applySettingsText(QString());
    window->applySettingsText(written);
    const QString again = window->settingsText(true, true);
    if (again != written) {
        const QStringList a = written.split(u'\n'), b = again.split(u'\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                std::fprintf(stderr, "first written: %s\nthen: %s\n", qPrintable(a[i]), qPrintable(b[i]));
    }
    FUZZ_CHECK(again == written);
    return 0;
}
