// AboutModule: the program's version as six numbers (major, minor, patch, stage code,
// stage number, build), the one comparable number and the texts made from such a version,
// the parsing of the version text the update server answers with, and the rights line.
// Stage codes: 0 development, 1 alpha, 2 beta, 3 final.
//
//   AboutModule::VersionString(AboutModule::CurrentVersion(), true)  // "2.4.0 (Build 1425), 64-bit, x86"
//   if (auto online = AboutModule::ParseVersionText(body)) ...
//
// The update check itself (network and messages) is windows/UpdateCheck.h.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace AboutModule {

inline constexpr int MajorVersion = 2;
inline constexpr int MinorVersion = 4;
inline constexpr int BugVersion = 0;
inline constexpr int StageCode = 3;  // final release
inline constexpr int NonReleaseVersion = 1425;  // the build number

using Version = QList<qint64>;

// 2, 4, 0, 3, 0, 1425: the running program has no stage number.
Version CurrentVersion();
// The fields in base 1000, major first; 0 for a list that does not hold six fields.
// Computed in unsigned 64-bit arithmetic, so any field values give a defined result.
quint64 VersionNumber(const Version& v);
// "2.4.0 (Build 1425)", with " Dev"/"a"/"b" and the stage number for stages 0 to 2;
// the long form adds the build's traits (", 64-bit, x86"). "Invalid Version" for a list
// that does not hold six fields.
QString VersionString(const Version& v, bool longForm);
// The six fields of the running program joined by ".": "2.4.0.3.0.1425".
QString ShortVersionString();
// The program writes no version file of its own.
void WriteVersionFile();
// Two lines: the copyright years (first year to the clock's year) and holder, then a
// closing sentence.
QString CopyrightString();
// The version an update server answers with: trimmed, exactly six "."-separated fields,
// each read as its leading number (0 when it has none). None for any other answer.
std::optional<Version> ParseVersionText(QByteArrayView body);

} // namespace AboutModule
