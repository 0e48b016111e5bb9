// LED: a small status light showing one of the LED pictures, chosen by an integer state:
// -1 disabled, 0 green lit, 1 green unlit, 20 red lit, 21 red unlit; any other state keeps
// the picture. Update repaints at once, and only when the state changes or it is forced; a
// one-permit semaphore serialises updates. Paint draws the picture unscaled at (0, 0) and
// fills nothing, so the control is transparent where the picture does not cover it.
//
//   LED* tx = new LED(statusBar);
//   tx->Update(0, false);   // lit green
#pragma once

#include "controls/Picture.h"

#include <QSemaphore>
#include <QWidget>
#include <optional>

class LED : public QWidget {
    Q_OBJECT
public:
    explicit LED(QWidget* parent = nullptr);

    void Update(qint64 state, bool force);
    qint64 State() const { return mLEDColor; }
    PicturePtr GetPic() const { return pic; }

    // The picture of a state, or nothing for a state that keeps the current picture.
    static std::optional<PicturePtr> pictureForState(qint64 state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 mLEDColor = 0;
    QSemaphore mLock{1};
    PicturePtr pic;
};
