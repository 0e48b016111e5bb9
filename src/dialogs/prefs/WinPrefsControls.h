// The preferences window's named controls in creation order, each with the class its
// accessor returns: X(name, Class) for a single control, A(name, Class) for the page array.
// The layout of each control is in PrefsLayout.cpp.
#pragma once

// One list supplies the window's controls to whatever code needs them, and WinPrefs.h expands it
// to declare the accessors. The forward declarations are enough for that, because the accessors
// only return pointers; code that calls into a control needs the full Qt header.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// X and A are macros passed in by the user of the list, so one list can serve several expansions.
// In WinPrefs, X(btnOK, QPushButton) becomes "QPushButton* btnOK() const;" and A(cvSettings,
// QWidget) becomes "QWidget* cvSettings(int index) const;". Entries stand side by side without
// commas or semicolons, since the passed macro brings its own. A class new to the list needs a
// forward declaration above, and each line except the last must end in its backslash.
#define QM_PREFS_CONTROLS(X, A)                                                                        \
    X(lbPages, QListWidget) X(btnOK, QPushButton) X(btnCancel, QPushButton) A(cvSettings, QWidget)     \
    X(GroupUpdate, QGroupBox) X(chkUpdateCheck, QCheckBox) X(btnCheckUpdate, QPushButton)              \
    X(chkUpdateCheckBeta, QCheckBox) X(GroupProxy, QGroupBox) X(labProxyPassword, QLabel)              \
    X(txtProxyPassword, QLineEdit) X(chkUseProxy, QCheckBox) X(txtProxyUsername, QLineEdit)            \
    X(labProxyUsername, QLabel) X(chkUseProxyAuth, QCheckBox) X(txtProxyPort, QLineEdit)               \
    X(LabProxyPort, QLabel) X(txtProxyIP, QLineEdit) X(LabProxyIP, QLabel) X(GroupMisc, QGroupBox)     \
    X(chkDisableShortcuts, QCheckBox) X(chkTxMacroUseFkeys, QCheckBox) X(chkHelpUseBrowser, QCheckBox) \
    X(chkRestorePreviousSessions, QCheckBox) X(chkUseScrollKeys, QCheckBox)                            \
    X(chkAvoidUIFlicker, QCheckBox) X(chkSmartPause, QCheckBox) X(chkAllowNotifications, QCheckBox)    \
    X(labLibNotInstalled, QLabel) X(btnTest, QPushButton) X(chkPrintMode, QCheckBox)                   \
    X(GroupFormat, QGroupBox) X(pDateFormat, QComboBox) X(labDateTime, QLabel)                         \
    X(GroupAdvanced, QGroupBox) X(chkSkipPortEnumeration, QCheckBox)                                   \
    X(btnRevealPreferences, QPushButton) X(chkRemoteSocketUsePollTimer, QCheckBox)                     \
    X(btnRevealApp, QPushButton) X(GroupScripting, QGroupBox) X(chkRemoteSocket, QCheckBox)            \
    X(labPort, QLabel) X(txtPort, QLineEdit) X(chkAppleScript, QCheckBox) X(txtHTTPPort, QLineEdit)    \
    X(labHTTPPort, QLabel) X(chkHTTPSocket, QCheckBox) X(labLocalIP_1, QLabel)                         \
    X(labLocalIP_2, QLabel) X(btnHelp, QPushButton) X(GroupConnectionSettings, QGroupBox)              \
    X(chkSkipSave, QCheckBox) X(chkAutoRefreshSerialPorts, QCheckBox) X(labDefault, QLabel)            \
    X(chkIncludePort, QCheckBox) X(chkIncludeWindow, QCheckBox) X(chkAutoSave, QCheckBox)
