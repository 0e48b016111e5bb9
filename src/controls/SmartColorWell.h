// SmartColorWell: a colour-choosing control. It shows ColorSelected as a box in a bevelled
// frame; a click opens the colour picker (through the Prompter seam) with PickerPromptText,
// a press in the box can drag the colour away as "#RRGGBB" text (with EnableColorDrag, or
// Ctrl or Alt held), and dropped text is read back as a colour. Every change through the
// picker, setColor or a colour text emits ColorChange. A disabled well, or one in a
// background window, is drawn half transparent (its box stays opaque unless AlsoDimColor).
//
// Every press first asks the owner's MouseDown handler; true takes the press away from the
// well. Writing ColorSelected directly emits nothing and does not repaint.
//
// It takes the focus as a push button does and shows a frame while it has it; Space and Enter
// press it as a click in its middle would (click()). A screen reader sees a push button, named
// as the dialog names it, whose press action is that click.
//
//   auto* well = new SmartColorWell(dialog);
//   well->setColor(Qt::black);
//   connect(well, &SmartColorWell::ColorChange, this, &Dialog::preview);
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class SmartColorWell : public QWidget {
    Q_OBJECT
public:
    explicit SmartColorWell(QWidget* parent = nullptr);

    QColor ColorSelected{Qt::black};
    // What the box shows when that differs from the chosen colour (a default the views show
    // in the desktop's colours); invalid: ColorSelected.
    QColor ShownColor;
    void setShownColor(const QColor& c);
    QString PickerPromptText;
    int Margin = 0;  // settled when the well opens
    bool AlsoDimColor = false;
    bool EnableColorDrag = false;
    std::function<bool(int x, int y)> MouseDown;

    bool pickingColor() const { return m_pickingColor; }

    void setColor(const QColor& c);
    QColor getColor() const { return ColorSelected; }
    void pickColor();
    // A press and release in the middle: the owner's MouseDown, the picker, MouseUp.
    void click();
    // The click in the next pass, as the answer to the input delivered now (a screen reader's
    // press, whose call returns at once). A press while it is owed, and a picker opened
    // meanwhile, answer it.
    void clickLater();
    QString getColorAsHexString() const;
    void setColorFromHexString(const QString& s);

    // The number a colour text reads as: the first "#" removed, then the leading hex digits.
    static qint64 colorTextToInteger(const QString& s);
    // 0xRRGGBB; more than 24 bits are masked off.
    static QColor integer2Color(qint64 n);

signals:
    void Paint(QPainter* g);
    void Open();
    void ColorChange(const QColor& c);
    void MouseUp(int x, int y);

protected:
    void draw(QPainter& g);
    bool withinColorBox(int x, int y) const;
    bool withinControl(int x, int y) const;
    // Starts the drag of the colour text; the rectangle is in the parent's coordinates.
    virtual void startColorDrag(const QString& text, const QRect& dragRect);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool mouseDownAndWithin = false;
    int mouseDownX = 0;
    int mouseDownY = 0;
    bool mouseDownWithinColorBox = false;
    bool draggedColorBox = false;
    int cShrink = 0;
    QString lastColorAsHexString;

private:
    void Event_Open();
    bool Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);

    bool m_pickingColor = false;
    bool m_opened = false;
    bool m_following = false;
    bool m_clickOwed = false;
};
