#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    The setlists as the gig document reaches them: written into the gig file as its
    "SETLISTS" element, read back from it, and emptied for a new gig. The setlist
    collection implements it (EngineContext::getSetlists).

    Threads: message thread (the rackspace hooks run after the switch lock is released).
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

    /** A rackspace was deleted: song parts on it take the new current rackspace and
        its variation, parts on later rackspaces move down by one. */
    virtual void rackspaceDeleted (int /*deletedIndex*/, int /*newCurrentRackspace*/, int /*newCurrentVariation*/) {}

    /** A rackspace moved in the list: song parts keep pointing at the same rackspaces. */
    virtual void rackspaceMoved (int /*from*/, int /*to*/) {}

    /** The songs of the current setlist, each as the rackspace indexes of its parts in
        order (-1 for a part without one), and the position of the current song (-1
        for none); false without a current setlist. */
    virtual bool getCurrentSetlistSongs (std::vector<std::vector<int>>& /*songs*/, int& /*currentPosition*/) const   { return false; }

    /** A variation of a rackspace was deleted: parts on it take the new current one,
        parts on later variations move down by one. */
    virtual void variationDeleted (int /*rackspaceIndex*/, int /*deletedVariation*/, int /*newCurrentVariation*/) {}
};
