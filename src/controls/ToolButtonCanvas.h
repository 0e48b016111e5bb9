// ToolButtonCanvas: a picture button drawn from one glyph (`Mask`, black on white). At open
// it makes twelve state pictures from the glyph (released, pressed, pointer-over and
// disabled, for the light and the dark appearance) and paints, centred, the one that fits
// its state; nothing else is drawn. ButtonType 0 is a push button, 1 a toggle, 2 a latching
// button. A completed click emits Action (at the press with ActionOnPress); 200 ms after a
// release the shown state returns to the settled one. That return is only a picture: a press
// arms from the settled state, so a click that comes sooner is never lost. A press while the
// button's own Action runs (its menu or dialog still open) is no click of the button.
//
// Every press first asks the owner's MouseDown handler; returning true takes the click for
// the owner, which then gets MouseUp at the release.
//
//   auto* b = new ToolButtonCanvas(statusBar);
//   b->Mask = Resources::_x_quick_menu();       // before it is shown
//   connect(b, &ToolButtonCanvas::Action, ...);
#pragma once

#include "controls/IconMaker.h"
#include "controls/Picture.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class ToolButtonCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ToolButtonCanvas(QWidget* parent = nullptr);

    int ButtonType = 0;
    bool ActionOnPress = false;
    int DisabledStyle = 0;  // a layout setting; no picture depends on it
    PicturePtr Mask;        // must be set before the control opens
    std::function<bool(int x, int y)> MouseDown;

    bool Value() const { return mValue; }
    void setValue(bool v);

    void Push();
    void Activate();
    void Deactivate();
    virtual void Initialize();

    // One state picture: the glyph in black (light) or white (dark), fainter when released.
    static PicturePtr CreateIcon(const PicturePtr& mask, bool dark, bool pressed);

    // Recoloured copies of a picture at this button's display scale.
    PicturePtr MakeDarker(const PicturePtr& source) const;
    PicturePtr MakeGrayscale(const PicturePtr& source) const;

    // The picture the next paint draws (tests and owners that draw it elsewhere).
    PicturePtr currentPicture() const;
    bool isOpen() const { return m_opened; }
    // A release's return to the settled state is still to come.
    bool isSettling() const { return m_settle.isActive(); }

signals:
    void Action();
    void Open();
    void MouseUp(int x, int y);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Event_Open();
    bool PressButton();  // false when the button went with its Action
    void ReleaseButton();
    void mRelease();
    bool raiseAction();
    bool inside(int x, int y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }
    PicturePtr filtered(const PicturePtr& source, IconMaker::Filter filter) const;

    bool activated = false;
    bool m_opened = false;
    bool mMouseDown = false;
    bool mValue = false;
    bool mToggleState = false;
    bool mMouseIsOver = false;
    bool mDragValue = false;
    bool mDoAction = false;
    bool m_inAction = false;      // Action is being raised (it may run a menu or a dialog)
    bool m_pressIgnored = false;  // the current press came while Action ran
    QTimer m_settle;

    PicturePtr mReleased, mReleasedDark, mPressed, mPressedDark;
    PicturePtr mMouseOverReleased, mMouseOverPressed, mMouseOverReleasedDark, mMouseOverPressedDark;
    PicturePtr mReleasedDisabled, mReleasedDisabledDark, mPressedDisabled, mPressedDisabledDark;
};
