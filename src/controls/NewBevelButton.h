// NewBevelButton: the program's flat button, painted in flat colours that follow the light
// or dark appearance. One class serves a push button (ButtonStyle 0), a toggle (1), a
// sticky button (2) and a menu button (MenuStyle 1 or 2), which pops up Menu at the click and
// emits MenuSelected with the chosen entry.
//
// It is a container of three sub-controls: a transparent canvas over the whole button that
// takes the pointer, a label for the caption and a pop-up arrow. Every press first asks the
// owner's MouseDown handler, which may fill or replace Menu, or return true to take the
// click (the owner then gets MouseUp at the release). Design properties are set before the
// button is first shown; showing it places the arrow and the label and emits Open.
//
// With the focus (a button given a focus policy takes it) its border turns to a frame of the
// highlight colour, and Space, Return or Enter presses it as a click in its lower left corner
// would (a menu opens below it); a menu button's menu opens so by the Menu key and Shift+F10
// too, as by a click of the mouse's other button. Screen readers see a push button (a menu button with a
// pop-up) named after its caption or its accessible name, whose press action is that click.
//
//   auto* history = new NewBevelButton(window);
//   history->resize(22, 22);
//   history->setMenuStyle(1);
//   history->MouseDown = [&](int, int) { refill(history->Menu()); return false; };
//   connect(history, &NewBevelButton::MenuSelected, ...);
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class PopupArrow;

class NewBevelButton : public QWidget {
    Q_OBJECT
public:
    explicit NewBevelButton(QWidget* parent = nullptr);

    // The pop-up menu's root; a menu without a parent is adopted by the button. Setting it
    // changes nothing else.
    QMenu* Menu() const { return mMenu; }
    void setMenu(QMenu* menu);

    int MenuStyle() const { return mMenuStyle; }
    void setMenuStyle(int code);
    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption);
    int CaptionAlignment() const { return mCaptionAlignment; }
    void setCaptionAlignment(int code);
    bool Value() const { return mValue; }
    void setValue(bool v);
    int ButtonStyle() const { return mButtonStyle; }
    void setButtonStyle(int code) { mButtonStyle = code; }

    bool ActionOnPress = false;
    bool mMenuOpen = false;
    std::function<bool(int x, int y)> MouseDown;
    // Shows the menu at a screen point and returns the chosen entry; null runs QMenu::exec.
    std::function<QAction*(QMenu* menu, const QPoint& globalPos)> PopUp;

    // A press and release in the lower left corner, as Space and Return do.
    void click();

    QWidget* mCanvas() const { return m_canvas; }
    QLabel* mLabel() const { return m_label; }
    PopupArrow* mPopupArrow() const { return m_arrow; }

    // The face of the current state: fill and border.
    struct Face {
        QColor fill, border;
    };
    Face faceColors(bool dark) const;

signals:
    void MenuSelected(QAction* item);
    void Open();
    void Action();
    void MouseUp(int x, int y);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void Event_Open();
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);
    void mCanvas_MouseEnter();
    void mCanvas_MouseExit();
    void PressButton();
    void ReleaseButton();
    bool inside(int x, int y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }
    void placeAnchored();

    QMenu* mMenu = nullptr;
    bool mHasMenu = false;
    int mMenuStyle = 0;
    QString mCaption;
    int mCaptionAlignment = 0;
    bool mMouseDown = false;
    bool mMouseIsOver = false;
    bool mToggleState = false;
    bool mValue = false;
    int mButtonStyle = 0;
    bool mDragValue = false;

    QWidget* m_canvas = nullptr;
    QLabel* m_label = nullptr;
    PopupArrow* m_arrow = nullptr;
    bool m_opened = false;
    bool m_following = false;  // the current press receives drag and release
    int m_arrowRight = 0, m_arrowBottom = 0;  // the arrow's anchors to the right and bottom
};
