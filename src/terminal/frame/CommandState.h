// CommandState: plain snapshots of a terminal window's state, taken by its CommandsHost,
// from which the commands decide what the toolbar and the menu bar offer. The toolbar's is
// cheap to take (its buttons follow the state at every change); the menu's adds what only
// a menu update asks for.
#pragma once

#include <QtGlobal>

struct ToolbarState {
    bool portOpen = false;
    bool connectPending = false;  // a connect is under way
    bool modemLines = false;      // the connection has modem lines and a break (a serial port)
    bool baudRate = false;        // it runs at the window's baud rate
    bool captureOpen = false;
    bool captureRunning = false;  // open and not paused
    int viewerMode = 0;           // 0 plain, 1 hex, 2 chart, 3 raster
    bool wrapPlainText = false;
    bool timeStamps = false;
    bool displayPaused = false;
};

struct MenuState : ToolbarState {
    bool dialogBound = false;  // a dialog is bound to the window
    bool hasDocument = false;
    bool hexSelection = false;    // the hex view has a selection
    bool plainSelection = false;  // the plain view has a selection
    bool shiftHeld = false;
    bool flowControlCTS = false;
    bool flowControlDTR = false;
    bool breakSet = false;
    bool sendAgainFilesExist = false;  // the last send's files all exist
    bool receiveAgainTargetExists = false;
    // The chart's first graph (read in the chart view only).
    int chartTraces = 0;
    bool chartHasPoints = false;  // its first trace has points
    bool chartXAutoLimits = false;
    bool chartYAutoLimits = false;
    int chartZoomLevelX = 1;
    int chartZoomLevelY = 1;
    qint64 bufferPercent = 0;  // receive-buffer fill, whole percent
};
