// StackCleaner: turns an exception's call stack into readable lines, one per frame, for the
// crash report and the debug window.
//
// Stack entries of the form "name%result%parameters" (a method's dotted name, its result's
// type code and its parameters' type codes, with the markers "$" extension, "=" assignment,
// "*" parameter array and "#" event in the name) become signatures:
//   "App.ReadSettings%b%o<App>o<FolderItem>&s" -> "Function App.ReadSettings( FolderItem, byref string ) as boolean"
// The frames a RuntimeException recorded are already readable signatures; they lose only the
// program's start-up frames. Nothing here throws, whatever the text: it runs inside the
// handler of an unhandled exception.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>

namespace StackCleaner {

// One word per type code: "i8" int64, "u1" uint8, "b" boolean, "s" string, "f4"/"f8"
// single/double, "c" color, "o<Class>" the class name, "A<n>" an array of n dimensions
// ("string(,)"), "&" byref.
QStringList ParseParams(QStringView codes);
// The signature of one "name%result%parameters" entry; "" for a start-up entry or a text
// with fewer than three fields.
QString CleanMangledFunction(QStringView entry);
// The entries cleaned in order, empty results left out.
QStringList CleanStack(const QStringList& entries);
// One recorded frame: its text, or "" for a start-up frame of the program.
QString CleanFrame(QStringView frame);
// The cleaned frames of a RuntimeException; none for any other exception.
QStringList CleanStack(const std::exception& e);

} // namespace StackCleaner
