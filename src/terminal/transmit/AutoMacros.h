// AutoMacros: the window's automatic prefix and postfix macros. When either label names a
// macro record, data to send is put between their macro texts and run as one macro, labelled
// "PRE|<TXData>|POST" (the parts present), so the status bar shows what runs.
#pragma once

#include "terminal/transmit/SendData.h"

#include <QString>
#include <QStringList>
#include <optional>

struct AutoMacroRun {
    SendData macro;
    QString label;
};

// None when neither label names a record: the data is then sent as it is.
std::optional<AutoMacroRun> wrapWithAutoMacros(const SendData& data, const QString& prefixLabel,
                                               const QString& postfixLabel, const QStringList& records);
