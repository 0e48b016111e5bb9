/*
 * Holds the rules by which the preferences window loads, checks and stores its values, free of any
 * widget, so they can be used without a window. The table ties control names to application
 * properties; WinPrefs walks it once to fill the controls and once to store them. The remaining
 * functions turn raw input, such as a typed port or a stored page number, into a value the window
 * can use, with a fallback for input that does not fit.
 */
#include "dialogs/prefs/PrefsRules.h"

#include "formats/LeadingNumber.h"

namespace PrefsRules {

const QList<PrefRow>& prefRows()
{
    using A = AppPrefs;
    // Built on the first call and shared afterwards. Each kind must match the type of its field,
    // Check with bool, Text with QString and the others with qint64, because WinPrefs picks the
    // variant's alternative by kind and std::get throws on a mismatch.
    static const QList<PrefRow> rows = {
        {"chkRestorePreviousSessions", RowKind::Check, &A::Pref_RestoreLastSession},
        {"chkDisableShortcuts", RowKind::Check, &A::Pref_DisableShortCuts},
        {"chkTxMacroUseFkeys", RowKind::Check, &A::Pref_TxMacroUseFkeys},
        {"chkHelpUseBrowser", RowKind::Check, &A::Pref_HelpUseBrowser},
        {"pDateFormat", RowKind::Popup, &A::Pref_DateTimeFormat},
        {"chkSmartPause", RowKind::Check, &A::Pref_SmartPause},
        {"chkUseScrollKeys", RowKind::Check, &A::Pref_UseScrollKeys},
        {"chkAvoidUIFlicker", RowKind::Check, &A::Pref_AvoidUIFlicker},
        {"chkPrintMode", RowKind::PrintMode, &A::Pref_PrintMode},
        {"chkAllowNotifications", RowKind::Check, &A::Pref_AllowNotifications},
        {"chkAutoRefreshSerialPorts", RowKind::Check, &A::Pref_AutoRefreshSerialPorts},
        {"chkSkipSave", RowKind::Check, &A::Pref_SkipSave},
        {"chkAutoSave", RowKind::Check, &A::Pref_AutoSave},
        {"chkIncludePort", RowKind::Check, &A::Pref_DefaultIncludePort},
        {"chkIncludeWindow", RowKind::Check, &A::Pref_DefaultIncludeWindowPos},
        {"chkUpdateCheck", RowKind::Check, &A::Pref_UpdateCheck},
        {"chkUpdateCheckBeta", RowKind::Check, &A::Pref_UpdateCheckBeta},
        {"chkUseProxy", RowKind::Check, &A::Pref_UseProxy},
        {"txtProxyIP", RowKind::Text, &A::Pref_ProxyIP},
        {"txtProxyPort", RowKind::Port, &A::Pref_ProxyPort},
        {"chkUseProxyAuth", RowKind::Check, &A::Pref_UseProxyAuthentication},
        {"txtProxyUsername", RowKind::Text, &A::Pref_ProxyUsername},
        {"txtProxyPassword", RowKind::Text, &A::Pref_ProxyPassword},
        {"chkRemoteSocket", RowKind::Check, &A::Pref_RemoteSocketEnable},
        {"txtPort", RowKind::Port, &A::Pref_RemoteSocketPort},
        {"chkHTTPSocket", RowKind::Check, &A::Pref_HTTPSocketEnable},
        {"txtHTTPPort", RowKind::Port, &A::Pref_HTTPSocketPort},
        {"chkAppleScript", RowKind::Check, &A::Pref_AppleScriptEnable},
        {"chkSkipPortEnumeration", RowKind::Check, &A::Pref_SkipPortEnumeration},
        {"chkRemoteSocketUsePollTimer", RowKind::Check, &A::Pref_RemoteSocketUsePollTimer},
    };
    return rows;
}

qint64 portFromText(QStringView text)
{
    // "8080 tcp" gives 8080 and "80.9" gives 80.
    return truncatedInteger(leadingNumber(text));
}

int dateFormatRow(qint64 stored)
{
    // The range is tested on the 64-bit number before the cast, so a huge value can't wrap into a
    // valid row: 2 stays 2, while 3 and -1 give 0.
    return stored >= 0 && stored < kDateFormatCount ? int(stored) : 0;
}

int startRow(qint64 lastPage, int rowCount)
{
    // With four rows, 3 stays 3 and 4 gives 0. An empty list makes the upper limit -1, so the
    // result is 0 there too.
    return lastPage < 0 || lastPage > rowCount - 1 ? 0 : int(lastPage);
}

QString helpTopic(int page)
{
    // Pages 1 and 4 end in the default, and btnHelp_Action takes the empty text as nothing to
    // show.
    switch (page) {
    case 0: return QStringLiteral("MiscSettings");
    case 2: return QStringLiteral("Scripting");
    case 3: return QStringLiteral("Updates");
    default: return QString();
    }
}

QString localIPText(const QString& address)
{
    return address.isEmpty() ? QStringLiteral("No Network Available") : QStringLiteral("Local IP: ") + address;
}

} // namespace PrefsRules
