// ViewState: the terminal window's run state of its views: the active text view, the display
// switch and pause, the scroll bookkeeping behind smart pause and keyword re-highlighting,
// the hex view's rows and selection, the raster picture and the find command's state. Fonts,
// colours, the view mode and the refresh interval are in TerminalSettings. winTerm inherits it.
//
// PauseDisplay is a computed property of winTerm over mPauseDisplay.
// HexCharClicked holds the selection as byte positions in RXBuffer, -1 for none.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class NewEditField;
class PlainView;

struct ViewState {
    bool UpdateFocus = false;
    int mClickedRow_ = -1;               // unused
    int mClickedColumn_ = -1;            // unused
    int mClickedX_ = -1;                 // unused
    int mClickedY_ = -1;                 // unused
    bool EnableScroll = true;            // unused
    int HexByteCount = 0;                // bytes on the current hex line of the capture file
    int HexBytesPerLine = 16;
    bool mReduceRefreshRate = false;     // unused
    bool UseMaxRefreshRate = false;      // unused
    NewEditField* txtData = nullptr;     // txtDataWrap or txtDataNoWrap, by WrapPlainText
    std::shared_ptr<PlainView> plainPart;  // made by plainView()
    bool mPauseDisplay = false;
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
