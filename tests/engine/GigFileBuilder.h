#pragma once

#include "EngineTestEnvironment.h"
#include "base/DialogService.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "scripthost/GigScript.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

namespace kvtest
{

/**
    An engine of its own on which a test builds a gig to hand to the application as a
    file: the gig script and setlists the document needs are in place, message boxes
    are answered, and everything built is taken down again when the builder goes.

    @code
    kvtest::GigFileBuilder builder;
    auto* r = builder.addRackspace ("Synth");
    ... add blocks and connections to r ...
    ok = builder.save (file, problem);
    @endcode
*/
class GigFileBuilder
{
public:
    /** outputs: the audio output channels of the device the gig is built on, and so
        of every rackspace's audio output block (a wire to a channel beyond them is
        refused). */
    explicit GigFileBuilder (int outputs = 2)
        : env (48000.0, 512, 2, outputs)
    {
        env.attachGigParts (&setlists, &script);
        env.gig->recreateGlobalRackspace (2);
    }

    ~GigFileBuilder()
    {
        env.gig->deleteAllRackspaces (true);
        env.gig->deleteGlobalRackspace();
        env.attachGigParts (nullptr, nullptr);
    }

    GigManager& gig()   { return *env.gig; }

    /** The gig script, saved with the gig. */
    GigScript& getGigScript()   { return script; }

    /** The gig's setlists ("All Songs" first), saved with it. */
    SetlistCollection& getSetlists()   { return setlists; }

    /** A new song of "All Songs" whose parts, named in order, play the rackspaces of
        the same index (variation 0); the parts are at least those named (a new song
        comes with the default parts). */
    Song* addSong (const juce::String& name, const juce::StringArray& partNames)
    {
        auto* song = setlists.getAllSongsList()->addNewSong (name);
        while (song->getNumParts() < partNames.size())
            song->addPart ("Part");
        for (int i = 0; i < partNames.size(); ++i)
        {
            song->getPart (i)->setName (partNames[i]);
            song->getPart (i)->rackspaceIndex = i;
            song->getPart (i)->variationIndex = 0;
        }
        return song;
    }

    /** A new rackspace of that name, not switched to. */
    RackSpace* addRackspace (const juce::String& name)
    {
        return env.gig->getRackspace (env.gig->addNewRackspace (name, true));
    }

    /** Gives every block what the wiring view gives a block it shows: both visible
        pin limits (256, no limit) and a position, so that a gig the application only
        opens and saves keeps its bytes. */
    void placeBlocksAsTheWiringViewDoes()
    {
        juce::Array<RackSpace*> rackspaces;
        for (int i = 0; i < env.gig->getNumRackspaces(); ++i)
            rackspaces.add (env.gig->getRackspace (i));
        rackspaces.add (env.gig->getGlobalRackspace());

        for (auto* r : rackspaces)
        {
            int placed = 0;

            for (auto* node : r->getGraph()->getNodes())
            {
                // The blocks of the global rackspace are saved without pin limits.
                auto& p = node->properties;
                if (! r->isGlobalRackspace() && ! p.contains ("MaxInputPins"))
                    p.set ("MaxInputPins", 256);
                if (! r->isGlobalRackspace() && ! p.contains ("MaxOutputPins"))
                    p.set ("MaxOutputPins", 256);

                // (0, 0) is "not placed yet": the view would choose a place.
                if ((double) p.getWithDefault ("x", 0.0) == 0.0 && (double) p.getWithDefault ("y", 0.0) == 0.0)
                {
                    p.set ("x", 0.5);
                    p.set ("y", 0.1 + 0.05 * placed++);
                }
            }
        }
    }

    /** Makes the first rackspace the active one and saves the gig as the file. */
    bool save (const juce::File& file, juce::String& problem)
    {
        env.gig->switchToRackspace (0, -1, true, nullptr);
        if (env.gig->saveAs (file, false, false, false) == juce::FileBasedDocument::savedOk)
            return true;

        problem = "the gig was not written";
        return false;
    }

private:
    EngineTestEnvironment env;
    GigScript script;
    SetlistCollection setlists { env.context(), "Song", "Setlist" };
    DialogService::ScopedHandler boxes;

    JUCE_DECLARE_NON_COPYABLE (GigFileBuilder)
};

/** The active rackspace and its active variation as a saved gig file stores them
    ("1/2"), "unreadable" for a file that is no gig. */
inline juce::String savedActiveRackspaceAndVariation (const juce::File& gig)
{
    auto xml = juce::parseXML (gig);
    if (xml == nullptr)
        return "unreadable";

    const int rack = xml->getIntAttribute ("activeRackSpace", -1);
    int index = 0;
    for (auto* r : xml->getChildWithTagNameIterator ("RACKSPACE"))
        if (index++ == rack)
            return juce::String (rack) + "/" + r->getStringAttribute ("activePreset");

    return juce::String (rack) + "/?";
}

} // namespace kvtest
