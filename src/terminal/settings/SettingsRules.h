// SettingsRules: the numbers behind the terminal window's settings methods, kept apart from
// the widgets so they can be checked directly: the font-size steps of Ctrl+wheel, the
// condensed line height, where a bound dialog is placed over its window, how raw and line
// mode share the height above the status bar, the error-log line, the baud rate the settings
// text writes and the temporary session document's name.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

namespace SettingsRules {

// The size list of one font-size step; 0 (the default size) stands where 12 would.
inline constexpr std::array<int, 18> kFontSizes{8, 9, 10, 11, 0, 13, 14, 16, 18, 20, 24, 30, 36, 48, 64, 72, 96, 144};
// The size one step up (delta > 0) or down (delta < 0) from `size`; `size` itself when the
// step changes nothing (delta 0, or already at an end of the list).
int steppedFontSize(int size, int delta);

// Line height of condensed plain views for a text size (0: the default size).
int condensedLineHeight(int textFontSize);

// Top-left of a dialog bound to a host window: 15 below the host's top (49 above it while
// the host shows its toolbar) and centred horizontally, truncating toward zero.
QPoint boundDialogPosition(const QRect& host, bool hostShowsToolbar, int dialogWidth);

// Heights in a terminal window: the views end where the line-input field begins (line
// mode) or at the status bar (raw mode).
struct TerminalModeLayout {
    int viewHeight = 0;       // txtDataWrap, txtDataNoWrap, listData, figData, cvData
    int lineTop = 0;          // txtLine and btnHistory (line mode)
    int lineHeight = 0;
    int scrollXTop = 0;       // figScrollX
    int scrollYHeight = 0;    // figScrollY
};
// statusTop: top of the status bar; measuredInputHeight: ascent + height of the input font.
TerminalModeLayout terminalModeLayout(bool lineMode, int statusTop, double measuredInputHeight, int scrollXHeight);

// "-----> " title ": " stamp ": " message " " detail, without a line end.
QString errorLogLine(const QString& title, const QString& stamp, const QString& message, const QString& detail);

// The rate the settings text writes for `baudRate`: itself where the window offers it, else 9600.
int offeredBaudRate(const QList<int>& offered, int baudRate);

// A window title as a file-name part: no folder separators, and never "." or "..".
QString safeNamePart(const QString& title);

// The warning for a receive buffer size the window refused: over the size limit (named), or
// more than the memory there is.
struct BufferSizeWarning {
    QString message;
    QString explanation;
};
BufferSizeWarning refusedBufferSize(qint64 size);

}  // namespace SettingsRules
