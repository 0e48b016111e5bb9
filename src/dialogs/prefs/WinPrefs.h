// WinPrefs: the application preferences window. Five pages chosen from a list at its left
// (the fifth, "Advanced", only when Alt was held on the Preferences command); SetGUI fills
// the controls from the application's Pref_ properties when it opens, OK copies them back
// (GetGUI), applies them at once (menu shortcuts, every terminal, both remote-control
// servers) and writes the preferences file; every other way of closing drops the edits.
// There is at most one; instance() returns it or makes it.
//
//   WinPrefs::showModeless();  // File > Preferences...
//   WinPrefs::showModal();     // the first-start offer: returns once it has closed
#pragma once

#include "dialogs/engine/DialogControls.h"
#include "dialogs/prefs/WinPrefsControls.h"

#include <QDialog>
#include <QPointer>

class QTimer;

class WinPrefs : public QDialog {
    Q_OBJECT
public:
    // The open window, or a new one (built, its timer running, Event_Open run).
    static WinPrefs* instance();
    // The open window without making one.
    static WinPrefs* current();
    static void showModeless();
    static void showModal();

    ~WinPrefs() override;

    // ---- Properties ----
    bool GUISet = false;
    int CurrentCanvas = 0;
    const bool Multipage = true;

    // ---- Controls ----
    QWidget* control(const QString& name, int index = -1) const;
#define QM_PREFS_ACCESSOR(name, Class) Class* name() const;
#define QM_PREFS_ARRAY_ACCESSOR(name, Class) Class* name(int index) const;
    QM_PREFS_CONTROLS(QM_PREFS_ACCESSOR, QM_PREFS_ARRAY_ACCESSOR)
#undef QM_PREFS_ACCESSOR
#undef QM_PREFS_ARRAY_ACCESSOR
    QTimer* tTime() const { return m_tTime; }

    // ---- Methods ----
    void SetGUI();
    void GetGUI();
    void ActivateCanvas(int index);
    void InitializeCanvases();

    // ---- Handlers ----
    void lbPages_Change();
    void btnOK_Action();
    void btnCancel_Action();
    void btnCheckUpdate_Action();
    void chkAllowNotifications_Action();
    void btnTest_Action();
    void tTime_Action();
    void btnRevealPreferences_Open();
    void btnRevealPreferences_Action();
    void btnRevealApp_Action();
    void btnHelp_Action();
    bool _FileCloseWindow_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    WinPrefs();
    void Layout();
    void CreateControls();
    void bindEvents();
    void Event_Open();
    void Event_Close();
    // The notification service's state in the Misc. page, green or red as readable here.
    void showNotificationState();

    DialogControls m_controls;
    QTimer* m_tTime = nullptr;
    bool m_closed = false;
};
