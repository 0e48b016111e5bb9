// FakeViewsHost: the window as the views' part (TerminalViews) sees it, for tests without a
// terminal window: real text areas, hex list and canvas made as children of a widget the
// test owns, and a record of what the part asked of the window.
//
//   auto host = std::make_unique<FakeViewsHost>(settings, window, calls);
//   TerminalViews views(std::move(host), receivePipeline, nullptr);   // no preferences
#pragma once

#include "controls/NewEditField.h"
#include "terminal/receive/SpecialCharacters.h"
#include "terminal/settings/CaptureSettings.h"
#include "terminal/settings/ConnectionSettings.h"
#include "terminal/settings/ForwardSettings.h"
#include "terminal/settings/ReceiveSettings.h"
#include "terminal/settings/ViewSettings.h"
#include "terminal/views/TerminalViews.h"

#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

// The settings groups the views read, and the receive pipeline they draw from.
struct ViewsSettings : ViewSettings, ReceiveSettings, CaptureSettings, ForwardSettings, ConnectionSettings {};

// What the part asked of the window, in order.
struct ViewsHostCalls {
    QStringList calls;
};

class FakeViewsHost : public ViewsHost {
public:
    FakeViewsHost(ViewsSettings& s, QWidget& window, ViewsHostCalls& r) : m_s(s), m_window(window), m_r(r)
    {
        m_wrap = new NewEditField(&window);
        m_noWrap = new NewEditField(&window);
        m_list = new QTableWidget(0, 2, &window);
        m_canvas = new QWidget(&window);
        for (QWidget* w : {static_cast<QWidget*>(m_wrap), static_cast<QWidget*>(m_noWrap),
                           static_cast<QWidget*>(m_list), m_canvas})
            w->resize(400, 300);
    }
    ViewSettings& viewSettings() override { return m_s; }
    const ReceiveSettings& receiveSettings() const override { return m_s; }
    QWidget* window() override { return &m_window; }
    NewEditField* txtDataWrap() override { return m_wrap; }
    NewEditField* txtDataNoWrap() override { return m_noWrap; }
    QTableWidget* listData() override { return m_list; }
    QWidget* cvData() override { return m_canvas; }
    QWidget* figData() override { return nullptr; }
    QScrollBar* figScrollX() override { return &chartBar; }
    QScrollBar* figScrollY() override { return nullptr; }
    MadeViews madeViews() override { return {m_wrap, m_noWrap, m_list, m_canvas}; }
    int viewsLeft() override { return m_list ? m_list->x() : 0; }
    QAction* viewMenuItem(int) override { return nullptr; }
    bool copyWithTimeStamps() override { return false; }
    SpecialCharOptions filterOptions() override { return filter; }
    bool displayChart(bool) override
    {
        m_r.calls << "chart";
        return true;
    }
    void resetChartZoom() override { m_r.calls << "chart zoom"; }
    bool chartZoomedX() override { return chartZoomed; }
    void copyChartData(bool) override {}
    void updateViewButtons() override { m_r.calls << "view buttons"; }
    void updatePauseButtons() override { m_r.calls << "pause buttons"; }
    void setChanged() override { m_r.calls << "changed"; }
    bool changeFontSize(int, int) override { return false; }
    bool portOpen() override { return false; }
    void pasteText() override {}
    void saveText(const QByteArray&) override {}
    void openFontSettings() override {}

    QScrollBar chartBar{Qt::Horizontal};
    bool chartZoomed = false;
    SpecialCharOptions filter;  // what filterOptions() gives

private:
    ViewsSettings& m_s;
    QWidget& m_window;
    ViewsHostCalls& m_r;
    NewEditField* m_wrap;
    NewEditField* m_noWrap;
    QTableWidget* m_list;
    QWidget* m_canvas;
};
