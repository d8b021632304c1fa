#pragma once

#include <juce_core/juce_core.h>

/*
    The compressed form of plug-in states in documents: one zlib stream (deflate,
    level 9, window bits 15, memory level 8, default strategy).

    Pure functions; any thread.
*/

/** The bytes as one zlib stream at the highest level. */
juce::MemoryBlock deflateState (const juce::MemoryBlock& bytes);

/** Inflates one zlib stream. False, with the result empty, when the stream is damaged,
    truncated, or would inflate beyond maxInflatedStateSize. */
bool inflateState (const juce::MemoryBlock& compressed, juce::MemoryBlock& result);

/** The largest state a document may inflate to (a damaged or hostile file cannot
    exhaust memory). */
constexpr size_t maxInflatedStateSize = (size_t) 1 << 30;
