// WindowPlacement: the last step of every rule that places a window. The rule picks the
// top-left corner of the window's frame (over its opener, centred on it, ...); placeWindow
// moves the frame there and then as little as needed to lie wholly inside the available
// area of its screen (the screen without its panels), so no title bar lies above the top of
// the screen and no window off a side.
//
//   placeWindow(dialog, QPoint(host.left() + (host.width() - dialog->width()) / 2, host.top() + 15));
#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

// The frame moved into the area. A frame wider or taller than the area keeps its left or
// top edge on the area's.
QRect keptInside(const QRect& frame, const QRect& area);

// The frame the desktop reports around the window's client area (none before it has framed
// the window, nor where it draws none), at a fractional scale a pixel more on each side it
// has, for rounding. An edge read below zero (the frame not yet fitted to a resize) counts
// as the sides' border, and the reading says the desktop is still fitting the frame.
struct FrameReading {
    QMargins frame;
    bool fitting = false;  // an edge read below zero
};
FrameReading readFrame(const QMargins& reported, qreal devicePixelRatio);
FrameReading readFrame(const QWidget* window);
QMargins reportedFrame(const QWidget* window);

// The room the desktop's frame takes around the window's client area: the reported frame,
// and above the client area at least a title bar of about two lines of the window's font.
QMargins frameAllowance(const QWidget* window);

// The screen under the middle of `frame`, else the window's own screen, else the primary one.
QScreen* screenFor(const QWidget* window, const QRect& frame);

// Moves the window's frame to topLeft, then into the available area of its screen there.
// The client area is placed inside the frame, so the place holds whether or not the
// desktop has framed the window yet.
void placeWindow(QWidget* window, const QPoint& topLeft);

// Places the window's frame with its middle on `centre`, then as placeWindow.
void placeCentred(QWidget* window, const QPoint& centre);

// Places the window's frame where it is now, moved into its screen's available area.
void keepOnScreen(QWidget* window);

// Once the shown window is first on screen (placed and framed by the desktop, which can put
// it anywhere, whatever place the program asked for) and its reported frame is not wholly
// inside its screen's available area: the window is made smaller, down to its minimum size,
// where the desktop put it, and only what still does not fit is moved as keepOnScreen.
void keepOnScreenWhenShown(QWidget* window);

// Shrinks the window, down to its minimum size, until its frame fits its screen's
// available area.
void fitToScreen(QWidget* window);

// Installed once on the application: every top-level window it shows (not a menu, pop-up or
// tool tip) is kept on its screen as keepOnScreenWhenShown says, at each show, whoever
// placed it: the program's rules guess the desktop's frame, and a window the program does
// not place the desktop puts where it likes.
//
//   app.installEventFilter(new ShownWindowsOnScreen(&app));
class ShownWindowsOnScreen final : public QObject {
public:
    explicit ShownWindowsOnScreen(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
