// Globals: small shared helpers that windows and views all over the program call: the
// stay-on-top state of windows, bringing a window forward and flashing it, suspending the
// redraw of a view, text margins, showing a file in the file manager, random bytes, the
// largest and smallest of a list, deleting the selected rows of a list, font lookup, the
// time-stamp separator and the classic message box (MsgBoxNew).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractItemView;
class QAbstractScrollArea;

namespace Globals {

// Written between a received line's time stamp and its data (with a blank on each side).
inline const QString TimeStampSeparator = QStringLiteral("-->");

// The open windows in the order their native windows were created. The terminals among
// them, their IDs and order: ui/WindowRegistry.h.
QList<QWidget*> Windows();

void TopMost(QWidget* window, bool on);  // nil: nothing
bool TopMostWindowsExist();
// Shown, raised and given the keyboard (the modal window that blocks it, if any) at the
// user's request, made at `time` (the X server's; 0: now).
void BringToFront(QWidget* window, quint32 time = 0);
void BringToFront(qint64 nativeHandle);  // a handle no open window has: nothing
void FlashWindowExWFS(QWidget* window, int count);
void Reveal(const QString& path);  // empty or missing: nothing
void Freeze(QWidget* view);
void UnFreeze(QWidget* view);
void SetMargin(QAbstractScrollArea* textArea, int left, int right);

QByteArray RndStr(int n);
// Both throw std::out_of_range for an empty list.
double Max(const QList<double>& values);
double Min(const QList<double>& values);
void DeleteSelectedRows(QAbstractItemView* list, bool selectNext);
bool FontAvailable(const QString& name);

// The classic message box: code = button set (0..7) + icon (16 stop, 32 question, 48
// caution, 64 note) + default button (0, 256, 512, 768). The prompt's first paragraph (up
// to an empty line) is the message, the second the explanation. Returns 1 "OK",
// 2 "Cancel", 3 "Abort", 4 "Retry", 5 "Ignore", 6 "Yes", 7 "No", 0 for an empty caption
// and -1 for any other caption. With `within`, modal over that window alone.
int MsgBoxNew(const QString& prompt, int code, const QString& title, QWidget* within = nullptr);
// The plain message box with the prompt alone.
void MsgBoxNew(const QString& prompt);

} // namespace Globals
