/*
 * Each call asks the windowing system for the modifiers held now, not those of the last event Qt
 * handled.
 */
#include "platform/KeyboardState.h"

#include <QGuiApplication>

bool RealKeyboardState::shift() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool RealKeyboardState::alt() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
}

bool RealKeyboardState::ctrl() const
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}
