// Desktop: what the program asks of the desktop around it: open a URL or a file, show a
// file in its folder, beep, ask for attention, keep a window on top.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool openFile(const QString& path) = 0;
    virtual bool revealInFolder(const QString& path) = 0;
    virtual void beep() = 0;
    virtual void flash(QWidget* window) = 0;
    virtual void setStayOnTop(QWidget* window, bool onTop) = 0;
};

class RealDesktop final : public Desktop {
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    bool revealInFolder(const QString& path) override;
    void beep() override;
    void flash(QWidget* window) override;
    void setStayOnTop(QWidget* window, bool onTop) override;
};
