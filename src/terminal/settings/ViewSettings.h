// ViewSettings: how a terminal window shows its data: the view, wrapping, the refresh
// interval, keyword highlighting, fonts and colours.
// One group of TerminalSettings; made from nothing it holds the settings key table's
// defaults.
#pragma once

#include "terminal/settings/SettingsGroup.h"

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

class KeywordFormatSet;

struct ViewSettings {
    ViewSettings();  // the key table's defaults (a whole settings value is made for them)
    explicit ViewSettings(SettingsBlank) {}

    // ViewerMode: 0 plain, 1 hex, 2 chart, 3 raster.
    int ViewerMode{};
    bool WrapPlainText{};
    int RefreshInterval{};               // ms; the window holds it to its own range
    bool UseKeywordFormatting{};
    QList<std::shared_ptr<KeywordFormatSet>> KeywordFormats;  // key "KeywordFormat", one line each

    // ---- Fonts and colours ----
    QString TextFont;
    int TextFontSize{};                  // points; 0: default size
    int InputFontSize{};
    QColor TextFontColor;
    bool ColorizeLocalEcho{};
    QColor LocalEchoColor;
    bool CondenseLines{};
    QColor TextBackgroundColor;
    QString HexFont;
    int HexFontSize{};
};
