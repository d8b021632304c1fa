#pragma once

#include "base/FixedRecordQueue.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstring>

/**
    What the audio thread hands the OSC sender: one small message in a fixed record,
    so that pushing it neither allocates nor locks. The address and the host are kept
    as NUL-terminated bytes; a message that does not fit is refused by its maker.
*/
struct OSCRealtimeRecord
{
    static constexpr int maxAddressLength = 127;
    static constexpr int maxHostLength = 63;
    static constexpr int maxArguments = 8;

    struct Argument
    {
        char type = 'i';     ///< 'i' or 'f'
        juce::int32 i = 0;
        float f = 0.0f;
    };

    char address[maxAddressLength + 1] {};
    char host[maxHostLength + 1] {};   ///< empty: the remote client
    int port = -1;                     ///< negative: the remote client's port
    int numArguments = 0;
    std::array<Argument, maxArguments> arguments {};

    /** Copies the address; false when it is empty or too long. */
    bool setAddress (const char* text) noexcept
    {
        const auto length = std::strlen (text);
        if (length == 0 || length > (size_t) maxAddressLength)
            return false;
        std::memcpy (address, text, length + 1);
        return true;
    }

    bool addInt (juce::int32 value) noexcept
    {
        if (numArguments >= maxArguments)
            return false;
        arguments[(size_t) numArguments++] = { 'i', value, 0.0f };
        return true;
    }

    bool addFloat (float value) noexcept
    {
        if (numArguments >= maxArguments)
            return false;
        arguments[(size_t) numArguments++] = { 'f', 0, value };
        return true;
    }
};

/** What the audio thread hands the OSC sender: 1024 records, pushed and popped without
    a lock, an allocation or a system call. */
using OSCRealtimeQueue = FixedRecordQueue<OSCRealtimeRecord, 1024>;
