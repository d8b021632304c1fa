#pragma once

#include "EngineTestEnvironment.h"
#include "base/DialogService.h"
#include "engine/RackSpace.h"
#include "script/host/GigScript.h"
#include "setlist/SetlistCollection.h"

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
    GigFileBuilder()
    {
        auto& services = EngineServices::getInstance();
        services.gigScript = &script;
        services.setlists = &setlists;
        env.gig->recreateGlobalRackspace (2);
    }

    ~GigFileBuilder()
    {
        env.gig->deleteAllRackspaces (true);
        env.gig->deleteGlobalRackspace();
        auto& services = EngineServices::getInstance();
        services.gigScript = nullptr;
        services.setlists = nullptr;
    }

    GigManager& gig()   { return *env.gig; }

    /** A new rackspace of that name, not switched to. */
    RackSpace* addRackspace (const juce::String& name)
    {
        return env.gig->getRackspace (env.gig->addNewRackspace (name, true));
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
    SetlistCollection setlists { "Song", "Setlist" };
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
