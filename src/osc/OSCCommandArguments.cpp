/*
 * Reads one OSC message's arguments by kind for a command. The kind tests go through at(), which
 * gives null for an index out of range, so a missing argument fails like one of the wrong kind.
 * The getters test first and throw ParseFailure, which run() catches around the whole command.
 */
#include "osc/OSCCommandArguments.h"

#include <cmath>
#include <iostream>

const juce::OSCArgument* OSCCommandArguments::at (int index) const noexcept
{
    return index >= 0 && index < message.size() ? &message[index] : nullptr;
}

bool OSCCommandArguments::isInt32 (int index) const noexcept
{
    auto* a = at (index);
    return a != nullptr && a->isInt32();
}

bool OSCCommandArguments::isFloat32 (int index) const noexcept
{
    auto* a = at (index);
    return a != nullptr && a->isFloat32();
}

bool OSCCommandArguments::isString (int index) const noexcept
{
    auto* a = at (index);
    return a != nullptr && a->isString();
}

int OSCCommandArguments::roundHalfAwayFromZero (float value)
{
    if (! std::isfinite (value))
        throw ParseFailure();
    const double rounded = std::round ((double) value);   // halves away from zero
    // Compared as double because float cannot hold the int32 maximum exactly: 2147483648.0f is
    // refused here, before the cast could overflow.
    if (rounded < (double) std::numeric_limits<int>::min() || rounded > (double) std::numeric_limits<int>::max())
        throw ParseFailure();
    return (int) rounded;
}

int OSCCommandArguments::getInteger (int index) const
{
    if (isInt32 (index))
        return message[index].getInt32();
    if (isFloat32 (index))
        return roundHalfAwayFromZero (message[index].getFloat32());
    throw ParseFailure();
}

float OSCCommandArguments::getReal (int index) const
{
    if (isFloat32 (index))
        return message[index].getFloat32();
    // Above 2^24 the conversion may round: 16777217 becomes 16777216.
    if (isInt32 (index))
        return (float) message[index].getInt32();
    throw ParseFailure();
}

juce::int32 OSCCommandArguments::getInt32 (int index) const
{
    if (! isInt32 (index))
        throw ParseFailure();
    return message[index].getInt32();
}

float OSCCommandArguments::getFloat32 (int index) const
{
    if (! isFloat32 (index))
        throw ParseFailure();
    return message[index].getFloat32();
}

juce::String OSCCommandArguments::getString (int index) const
{
    if (! isString (index))
        throw ParseFailure();
    return message[index].getString();
}

void OSCCommandArguments::run (const juce::OSCMessage& message, const std::function<void (const OSCCommandArguments&)>& command)
{
    try
    {
        // The arguments object only refers to the message, so a command must not keep it. Nothing
        // is rolled back after a throw, so a command has to read its arguments before it acts.
        command (OSCCommandArguments (message));
    }
    catch (...)
    {
        std::cout << parseFailureLine << std::endl;
    }
}
