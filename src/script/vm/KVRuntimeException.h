#pragma once

#include <juce_core/juce_core.h>
#include <exception>

/*
    The common base of the exceptions that a running script causes. It is never
    thrown by itself. Its subclasses keep their message in a fixed buffer inside the
    exception object, so that throwing and copying them never touches the heap and
    the message outlives the string it was made from.

    Class tree:
        KVRuntimeException
            KVScriptRuntimeException                 errors found by opcodes and the loader
                KVScriptSystemFunctionRuntimeException   errors found by system functions
            KVPluginBlockRuntimeException            a declared block is missing or not enabled

    Any thread.
*/
class KVRuntimeException : public std::exception
{
public:
    KVRuntimeException() = default;
    ~KVRuntimeException() override = default;

    const char* what() const noexcept override   { return "Unhandled runtime exception - ooops\n"; }

    /** A message buffer of 1024 bytes holding null-terminated UTF-8 text. A longer
        message is cut at the last whole character that fits. */
    struct MessageBuffer
    {
        static constexpr size_t capacity = 1024;

        MessageBuffer() noexcept   { text[0] = 0; }
        explicit MessageBuffer (const juce::String& message) noexcept;

        char text[capacity];
    };
};

/** Copies at most maxBytes - 1 bytes of the UTF-8 text into dest, never splitting a
    character, and terminates it. Returns the number of bytes copied. */
size_t copyUTF8Truncated (char* dest, size_t maxBytes, const char* utf8) noexcept;
