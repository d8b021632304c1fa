#pragma once

#include "engine/RackSpace.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/**
    The file form of a rackspace: the PROCESSOR element of one block, the RACKSPACE
    element of the whole rackspace, and the rackspace file that holds one. It reads
    into and writes from the rackspace it is made for, through the rackspace's public
    calls and its parts (state, settings, script owner), never its private members;
    it holds nothing of its own,
    so the rackspace makes one for each read or write (RackSpace::createXml and the
    other document calls forward here).

    Threads: the message thread.
*/
class RackSpaceDocument
{
public:
    explicit RackSpaceDocument (RackSpace& rackspace);

    /** The PROCESSOR element of a block (null for a node that holds no plug-in). */
    static std::unique_ptr<juce::XmlElement> createProcessorXml (const RackSpace& rackspace, const RackSpace::Node& node,
                                                                 bool uncompressedState);

    /** Adds the block an element describes; see RackSpace::restoreProcessorFromXml.
        restored is set to the node added (null when none was). */
    bool restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                  const std::function<void (const juce::String&)>& progress,
                                  RackSpace::Node*& restored);

    /** See RackSpace::createXml and RackSpace::restoreFromXml. */
    std::unique_ptr<juce::XmlElement> createXml (bool uncompressedState);
    void restoreFromXml (const juce::XmlElement& element, int& maxInputChannel, int& maxOutputChannel,
                         bool asCopy, bool placeholders,
                         const std::function<void (const juce::String&)>& progress);

    /** Brings block positions of an older document into the wiring view's range (the
        audio blocks to the origin, the others clamped to 0..1); without a main window
        they stay as they are. */
    void convertLegacyBlockPositions();

    /** The rackspace file: read whole and checked, or written whole. */
    juce::Result load (const juce::File& file);
    juce::Result save (const juce::File& file);

    /** Set by rackspace and song import around a restore: no program changes are
        registered; cleared by the restore. */
    static void setImportRunning (bool running) noexcept;

private:
    static std::atomic<bool> importRunning;

    RackSpace& rackspace;
    EngineContext& context;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceDocument)
};
