#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    The setlists as the gig document reaches them: written into the gig file as its
    "SETLISTS" element, read back from it, and emptied for a new gig. The setlist
    collection implements it (EngineServices::setlists).

    Threads: message thread.
*/
class GigSetlists
{
public:
    virtual ~GigSetlists() = default;

    /** The "SETLISTS" element (null: nothing to write). */
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;

    /** Replaces the setlists with those of a "SETLISTS" element. */
    virtual void restoreFromXml (const juce::XmlElement& element) = 0;

    /** Back to the setlists of a new gig. */
    virtual void reset() = 0;
};
