// LED: a small status light showing one of the LED pictures, chosen by an integer state:
// -1 disabled, 0 green lit, 1 green unlit, 20 red lit, 21 red unlit; any other state keeps
// the picture. Update records the state at once (State, GetPic) and asks for a repaint only
// when the picture changes or it is forced; the repaint comes from the event loop, at most
// once every RefreshMs, however often the state changes. A lit state that came and went
// between two paints is still shown, for one refresh, so a single byte blinks the light. A
// one-permit semaphore serialises updates. Going from lit to unlit or back tells a screen
// reader (the checked state changed) through a ThrottledState: the first change at once,
// then at most one every AnnounceMs, so a light flashing with every byte does not flood the
// bus, and the last word is always the light's state. Paint draws the picture unscaled at
// (0, 0) and fills nothing, so the control is transparent where the picture does not cover
// it.
//
//   LED* tx = new LED(statusBar);
//   tx->Update(0, false);   // lit green at the next refresh
#pragma once

#include "controls/Picture.h"
#include "controls/ThrottledState.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTimer>
#include <QWidget>
#include <optional>

class LED : public QWidget {
    Q_OBJECT
public:
    explicit LED(QWidget* parent = nullptr);

    static constexpr int RefreshMs = 50;
    static constexpr int AnnounceMs = 1000;

    void Update(qint64 state, bool force);
    qint64 State() const { return mLEDColor; }
    // Green or red lit (0 or 20); a screen reader hears it as checked.
    bool isLit() const { return mLEDColor == 0 || mLEDColor == 20; }
    PicturePtr GetPic() const { return pic; }
    // The picture the last paint drew, and whether a repaint is still to come.
    PicturePtr shownPicture() const { return m_shown; }
    bool refreshPending() const { return m_refreshAsked; }

    // The picture of a state, or nothing for a state that keeps the current picture.
    static std::optional<PicturePtr> pictureForState(qint64 state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void requestRefresh();
    bool tellLit();  // false while no screen reader listens

    qint64 mLEDColor = 0;
    QSemaphore mLock{1};
    PicturePtr pic;            // the picture of the current state
    PicturePtr m_blink;        // a lit picture set since the last paint, shown by the next
    PicturePtr m_shown;        // what the last paint drew
    bool m_refreshAsked = false;
    QElapsedTimer m_sincePaint;
    QTimer m_refresh;
    ThrottledState m_lit;  // what screen readers hear (a new LED's state 0 is lit)
};
