/*
 * Raises the system-function exception from one function that never returns.
 */
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"

void throwSystemFunctionRuntimeException (const juce::String& message)
{
    throw KVScriptSystemFunctionRuntimeException (message);
}
