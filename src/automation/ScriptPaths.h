// How an automation command turns a path text into a file: an absolute path, cleaned
// ("/a/./b/../c" is "/a/c"); none for an empty or relative text, which would depend on the
// folder the program happens to run in. The file need not exist.
#pragma once

#include <QDir>
#include <QString>
#include <optional>

inline std::optional<QString> scriptFilePath(const QString& text)
{
    if (text.isEmpty() || !QDir::isAbsolutePath(text))
        return std::nullopt;
    return QDir::cleanPath(text);
}
