#pragma once

#include "script/vm/KVRuntimeException.h"

/*
    A run-time error found by an opcode handler or by the loader. The interpreter
    reports it with the owner's prefix, "KVScript Runtime Exception: " and the source
    location, stops the owner's script and ends the run quietly.

    Opcode handlers throw it only through RuntimeEngine::raiseRuntimeError, which
    stops the owner's script first. Any thread.
*/
class KVScriptRuntimeException : public KVRuntimeException
{
public:
    explicit KVScriptRuntimeException (const juce::String& message) noexcept
        : buffer (message) {}

    const char* what() const noexcept override   { return buffer.text; }

private:
    MessageBuffer buffer;
};
