// winTerm: one terminal window, owning one connection and its views.
#pragma once

#include <QMainWindow>

class winTerm : public QMainWindow {
    Q_OBJECT
public:
    explicit winTerm(QWidget* parent = nullptr);
    ~winTerm() override;

    int ID = 0;

    // ---- Connection layer (src/connection/winTerm_connection.cpp) ----

    // ---- Terminal settings (src/terminal/settings/winTerm_settings.cpp) ----
};
