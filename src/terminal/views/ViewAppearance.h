// ViewAppearance: how a terminal window's views look from its settings: the fonts, sizes,
// line height and colours of the plain views, the hex list and the line-input field, the
// Ctrl+wheel size steps, the raw / line mode layout of the views and the input line, and the
// listing of control geometry for diagnosis. It holds no state of its own; the window makes
// it with an AppearanceHost, which gives it the controls (only those already made, so a
// view made later takes its look through applyTo) and what a size step redraws.
#pragma once

#include "terminal/views/MadeViews.h"

#include <memory>

class NewEditField;
class NewBevelButton;
class QLineEdit;
class QScrollBar;
class QTableWidget;
class QWidget;
class ToolButtonCanvas;
struct ViewSettings;

class AppearanceHost {
public:
    virtual ~AppearanceHost() = default;
    virtual ViewSettings& viewSettings() = 0;
    // The window and its content area (below the menu bar and toolbar).
    virtual QWidget* window() = 0;
    virtual QWidget* content() = 0;
    // The views, or null while not made.
    virtual MadeViews madeViews() = 0;
    virtual QLineEdit* txtLine() = 0;
    virtual NewBevelButton* btnHistory() = 0;
    virtual ToolButtonCanvas* popStatus() = 0;
    // The terminal mode gave the views this height; views made later take it.
    virtual void viewsLaidOut(int viewHeight) = 0;
    // After a size step: the plain view is drawn again (a pause ends), the hex list refreshed.
    virtual void plainSizeChanged() = 0;
    virtual void hexSizeChanged() = 0;
};

class ViewAppearance {
public:
    explicit ViewAppearance(std::unique_ptr<AppearanceHost> host);
    ~ViewAppearance();

    void ApplyFontSettings();
    // A view made after the settings were applied takes their fonts and colours.
    void applyTo(QWidget* view);
    void ApplyTextSize();
    // Ctrl + wheel: the font of a view (0 plain, 1 hex) by steps; true when it changed.
    bool changeFontSize(int view, int steps);
    // 0 raw, 1 line mode (the input line shown below the views); other values do nothing.
    void SetTerminalMode(int mode);
    void ShowControlDimensions();

private:
    ViewSettings& settings();
    std::unique_ptr<AppearanceHost> m_host;
};
