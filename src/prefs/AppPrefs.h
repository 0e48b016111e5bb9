// AppPrefs: the application's preference values (the Pref_ fields, read and written by
// AppContext::ReadPrefs/WritePrefs) and the plain values the whole run shares (dialogs
// suppressed, a script running, the last folders, the non-printing character, the ANSI
// palette, the web addresses). Plain data only: code that reads or sets a value includes
// this header alone and reaches the one instance through AppPrefs::current(), null only
// before the application exists.
#pragma once

#include "prefs/WindowSettings.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

struct AppPrefs {
    // The application's values (the application object is one); null before it exists.
    static AppPrefs* current();

    // ---- Preferences (stored in the preferences file) ----
    QString Pref_ExecutableFile;
    QString Pref_Version;
    WindowSettings Pref_WinHelp;
    bool Pref_AutoRefreshSerialPorts = false;
    bool Pref_RestoreLastSession = false;
    bool Pref_SkipSave = false;
    bool Pref_AutoSave = false;
    bool Pref_SmartPause = true;
    bool Pref_DefaultIncludePort = false;
    bool Pref_DefaultIncludeWindowPos = false;
    bool Pref_TxMacroUseFkeys = false;
    bool Pref_HelpUseBrowser = false;
    bool Pref_UseScrollKeys = false;
    bool Pref_DisableShortCuts = false;
    bool Pref_AllowNotifications = false;
    qint64 Pref_PrintMode = 0;
    bool Pref_AvoidUIFlicker = false;
    qint64 Pref_DateTimeFormat = 0;
    bool Pref_RemoteSocketEnable = false;
    qint64 Pref_RemoteSocketPort = 50001;
    bool Pref_HTTPSocketEnable = false;
    qint64 Pref_HTTPSocketPort = 0;
    bool Pref_AppleScriptEnable = false;
    bool Pref_UpdateCheck = false;
    bool Pref_UpdateCheckBeta = false;
    QString Pref_UpdateServer = QStringLiteral("https://quillmar.example.invalid");  // "/version/…" below it
    bool Pref_UseProxy = false;
    QString Pref_ProxyIP;
    qint64 Pref_ProxyPort = 0;
    bool Pref_UseProxyAuthentication = false;
    QString Pref_ProxyUsername;
    QString Pref_ProxyPassword;  // plain in memory only; never log it
    QString Pref_UserEmail;
    bool Pref_SkipPortEnumeration = false;
    bool Pref_RemoteSocketUsePollTimer = false;
    // The page the preferences window showed when it last closed; for the run only.
    qint64 Pref_LastPrefTab = 0;
    // Both servers listen on every interface instead of the loopback address only.
    bool Pref_RemoteAllInterfaces = false;

    // ---- Shared values of the run ----
    bool AppIsStarting = false;
    bool SuppressDialogs = false;
    bool ScriptIsRunning = false;
    bool ExpertMode = false;
    QString NonPrintChar;
    QList<int> npChars;
    QString LastSettingsFolder, LastCaptureFolder, LastSendTextFolder, LastReceiveFolder, LastSaveFolder;
    QString SessionDocument;
    QString PageSetup;
    // Addresses the Help menu, the About window and the update check open; neutral until
    // the user's settings set them.
    QUrl WebsiteUrl;
    QUrl DonationUrl;
    // The 256-colour palette of ANSI escapes, filled by AppContext::GenerateANSIcolors.
    QList<QColor> ANSIcolors;
};
