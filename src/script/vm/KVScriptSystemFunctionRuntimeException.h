#pragma once

#include "script/vm/KVScriptRuntimeException.h"

/*
    A run-time error found by a system function, or a NaN caught by the double push
    when run-time checking is on. Reported with "KVScript System Function Exception: ";
    catching KVScriptRuntimeException also catches this class. Any thread.
*/
class KVScriptSystemFunctionRuntimeException : public KVScriptRuntimeException
{
public:
    explicit KVScriptSystemFunctionRuntimeException (const juce::String& message) noexcept
        : KVScriptRuntimeException (message) {}
};

/** Throws KVScriptSystemFunctionRuntimeException with the message: the way system
    functions report a failure. */
[[noreturn]] void throwSystemFunctionRuntimeException (const juce::String& message);
