#pragma once

#include "script/vm/KVRuntimeException.h"

/*
    A plug-in block that a script declares is missing from its rackspace or is not
    enabled for scripts. The interpreter reports it with its bare message, stops the
    owner's script and lets it propagate to the caller of the run. Any thread.
*/
class KVPluginBlockRuntimeException : public KVRuntimeException
{
public:
    explicit KVPluginBlockRuntimeException (const juce::String& message) noexcept
        : buffer (message) {}

    const char* what() const noexcept override   { return buffer.text; }

private:
    MessageBuffer buffer;
};
