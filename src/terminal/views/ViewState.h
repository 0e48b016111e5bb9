// ViewState: the run state of a terminal window's views: the active text view, the display
// switch and pause, the scroll bookkeeping behind smart pause and keyword re-highlighting,
// the find command's state (the hex and raster views are parts of their own, HexView
// and RasterView). Fonts, colours, the view mode and the refresh interval are in
// TerminalSettings. TerminalViews owns it.
//
// PauseDisplay is a computed property of TerminalViews over mPauseDisplay.
#pragma once

#include <QList>
#include <QString>
#include <memory>

class MyStyleRun;
class NewEditField;
class PlainView;

struct ViewState {
    bool UpdateFocus = false;
    int HexBytesPerLine = 16;
    NewEditField* txtData = nullptr;     // txtDataWrap or txtDataNoWrap, by WrapPlainText
    std::shared_ptr<PlainView> plainPart;  // made by plainView()
    bool mPauseDisplay = false;
    int CurScrollPos = 0;
    int LastScrollPos = -1;
    QString SearchString;
    int FindPos = 0;
    int PreviousScrollPos = 0;
    bool DisplayON = true;
    int SearchFormat = 0;                // 0 text, 1 hex

    // What the views keep from one update to the next.
    bool RefreshDisplay = false;
    std::shared_ptr<MyStyleRun> LastStyleRun;
};
