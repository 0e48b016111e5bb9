// ViewState: the terminal window's fields for how received data is shown: the active
// view, wrapping, the display switch, pause and refresh interval, the scroll bookkeeping
// behind smart pause and keyword re-highlighting, the hex view's rows and selection, the
// raster picture, fonts and colours, and the find command's state. winTerm inherits it.
//
// ViewerMode: 0 plain, 1 hex, 2 chart, 3 raster. PauseDisplay and RefreshInterval are
// computed properties of winTerm over mPauseDisplay and mRefreshInterval (milliseconds).
// HexCharClicked holds the selection as byte positions in RXBuffer, -1 for none.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class NewEditField;

struct ViewState {
    bool UpdateFocus = false;
    int ViewerMode = 0;
    int mClickedRow_ = -1;               // unused
    int mClickedColumn_ = -1;            // unused
    int mClickedX_ = -1;                 // unused
    int mClickedY_ = -1;                 // unused
    bool EnableScroll = true;            // unused
    int HexByteCount = 0;                // bytes on the current hex line of the capture file
    int HexBytesPerLine = 16;
    bool mReduceRefreshRate = false;     // unused
    bool UseMaxRefreshRate = false;      // unused
    bool WrapPlainText = false;
    NewEditField* txtData = nullptr;     // txtDataWrap or txtDataNoWrap, by WrapPlainText
    bool mPauseDisplay = false;
    int mRefreshInterval = 100;          // ms
    QColor TextBackgroundColor = QColor(0xFF, 0xFF, 0xFF);
    QString TextFont;
    int TextFontSize = 0;                // points; 0: default size
    QString HexFont;
    int HexFontSize = 0;
    int InputFontSize = 0;
    QColor TextFontColor = QColor(0x00, 0x00, 0x00);
    bool CondenseLines = false;
    int CurScrollPos = 0;
    int LastScrollPos = -1;
    QImage pData;                        // the raster view's picture; null: none
    QString SearchString;
    int FindPos = 0;
    int numHexChars = 16;
    QList<double> HexColumnWidths = QList<double>(2, 0.0);
    int mClickedColumn1_ = -1;           // unused
    int mClickedRow1_ = -1;              // unused
    int mClickedX1_ = -1;                // unused
    int mClickedY1_ = -1;                // unused
    QList<int> HexCharClicked = QList<int>(2, 0);
    qint64 ListClickTime = 0;            // us of the microsecond clock
    int PreviousScrollPos = 0;
    bool DisplayON = true;
    int SearchFormat = 0;                // 0 text, 1 hex
};
