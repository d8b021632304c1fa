#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class GigLoadProgress;
class GigManager;

/**
    Replaces the gig manager's gig by the one of a VANTOR element, in four steps:

    1. read: the element is read into a Model (plain values and the elements of the
       rackspaces, the setlists and the script), with nothing else touched;
    2. ask: the performer's question about virtual audio channels when the gig uses
       more channels than the device has, through the dialog service, after the
       current gig is gone;
    3. build: the global rackspace and every rackspace are rebuilt from their
       elements, none of them activated (the global rackspace once, when built);
       while Shift is down the performer is asked before each rackspace of a gig that
       is opened whether to stop the load there (the rackspaces built so far are kept);
    4. switch: one switch to the rackspace the gig starts on (in setlist mode the
       setlists' own choice, else the same), then the setlists and the gig script.

    So a load activates each rackspace at most once. It runs no message loop of its
    own: progress goes to the window's GigLoadProgress, which may let the loop run.

    Threads: message thread.
*/
class GigLoader
{
public:
    /** What a gig element holds, read without side effects. The element pointers
        point into the element given to read(), which must outlive the model. */
    struct Model
    {
        double tempo = 120.0;
        int timeSigNumerator = 4, timeSigDenominator = 4;
        int transpose = 0;
        int globalStereoCount = 2;
        int activeRackspace = 0;
        bool globalPanelVisible = false;

        /** The audio channels the gig's connections use (findUsedAudioChannels). */
        int usedInputs = 0, usedOutputs = 0;

        std::vector<const juce::XmlElement*> globalRackspaces, rackspaces;
        const juce::XmlElement* setlists = nullptr;
        const juce::XmlElement* script = nullptr;

        /** The number of child elements of the gig element (the progress steps). */
        int numChildren = 0;
    };

    /** Step 1: reads the element (a VANTOR element; nothing is checked here). */
    static Model read (const juce::XmlElement& root);

    /** The loader of a gig; progress may be null. */
    GigLoader (GigManager& gig, GigLoadProgress* progress);

    /** Runs the four steps; false when the performer stopped the load (the gig then
        keeps the rackspaces built before, and has no setlists and no script).
        applyingChanges: the gig is reloaded after an audio change (the time and
        transport are kept, the progress shows no texts). */
    bool load (const juce::XmlElement& root, bool applyingChanges);

private:
    void askQuestions (const Model& model);
    void buildGlobalRackspace (const Model& model);

    /** True when the performer stopped the load before one of the rackspaces
        (mayBeStopped: a gig that is opened; one reloaded after an audio change exists
        nowhere else and is always rebuilt whole). */
    bool buildRackspaces (const Model& model, int active, bool mayBeStopped);

    /** While Shift is down (GigManager::isShiftKeyDown): "Cancel Gig File Loading?",
        true when answered "Yes, cancel". */
    bool performerStopsTheLoad();
    void report (const juce::String& message);

    GigManager& gig;
    GigLoadProgress* progress;
    bool showTexts = true;
    double fraction = 0.0, step = 0.0;
    int maxInputChannel = 0, maxOutputChannel = 0;
    std::function<void (const juce::String&)> reportText;

    JUCE_DECLARE_NON_COPYABLE (GigLoader)
};
