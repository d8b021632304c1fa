#pragma once

#include <juce_core/juce_core.h>

size_t defaultMaxStateSize();

/*
    The compressed form of plug-in states in documents: one zlib stream (deflate,
    level 9, window bits 15, memory level 8, default strategy).

    Pure functions; any thread.
*/

/** The bytes as one zlib stream at the highest level. */
juce::MemoryBlock deflateState (const juce::MemoryBlock& bytes);

/** Inflates one zlib stream. False, with the result empty, when the stream is damaged,
    truncated, or would inflate beyond maxBytes. */
bool inflateState (const juce::MemoryBlock& compressed, juce::MemoryBlock& result,
                   size_t maxBytes = defaultMaxStateSize());

/** Decodes the base-64 memory-block text of a state ("size.characters"). The size
    before the dot is checked before anything is allocated: it must be a plain decimal
    number no larger than maxBytes and no larger than the characters can hold. False,
    with the result empty, otherwise. */
bool decodeStateText (const juce::String& text, juce::MemoryBlock& result, size_t maxBytes = defaultMaxStateSize());

/** Decodes a stored state: the base-64 text, inflated when it is compressed (the zlib
    header 0x78 0xDA follows and compressedAllowed is set). The reason when it fails. */
bool decodeStoredState (const juce::String& text, bool compressedAllowed, juce::MemoryBlock& result,
                        juce::String& problem, size_t maxBytes = defaultMaxStateSize());

/** The largest state a document may hold or inflate to (a damaged or hostile file
    cannot exhaust memory): the option "maxPluginStateMB" of these options, kept within
    1 MB .. 2 GB. */
size_t maxStateSizeFor (const juce::PropertySet& options);

/** The same for the option's default (a state read outside any engine context, a
    plug-in preset file). */
size_t defaultMaxStateSize();
