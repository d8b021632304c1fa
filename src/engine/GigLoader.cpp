/*
 * Replaces the open gig by the one an XML element describes. The element is first reduced to plain
 * values and pointers, so nothing has changed yet when its reading ends. The old rackspaces and
 * script then go, the performer is asked about missing channels, and the new rackspaces are added
 * in document order without a switch, each moving a running fraction that feeds the progress
 * display. The gig's loading flag is set through all of this and cleared before the cached handles
 * are rebuilt and the start rackspace is chosen. Setlists are restored before the gig script is
 * compiled, and a guard object puts volume, flag and display back on the way out.
 */
#include "engine/GigLoader.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/GigLoadProgress.h"
#include "engine/GigManager.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/ProcessorLayoutXml.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "scripthost/GigScript.h"

namespace
{
    // Upper limit for the stereo pair count read from a gig: a document that asks for 500 gets 32,
    // one that asks for 0 gets 1.
    constexpr int maxInterRackspacePairs = 32;
}

//==============================================================================
// 1. Read
//==============================================================================
GigLoader::Model GigLoader::read (const juce::XmlElement& root)
{
    Model m;
    // Without these attributes a gig has 120 bpm, 4/4 and no transpose. No range is enforced here:
    // the gig manager's setters do that later, so a tempo of 700 is ignored there and the tempo
    // already set stays.
    m.tempo = root.getDoubleAttribute ("gbpm", 120.0);
    m.timeSigNumerator = root.getIntAttribute ("gtimeNum", 4);
    m.timeSigDenominator = root.getIntAttribute ("gtimeDen", 4);
    m.transpose = root.getIntAttribute ("gTranspose", 0);
    m.globalStereoCount = juce::jlimit (1, maxInterRackspacePairs, root.getIntAttribute ("globalStereoCount", 2));
    // Kept as written, even when negative or past the end: load() limits it once it is known how
    // many rackspaces were really built.
    m.activeRackspace = root.getIntAttribute ("activeRackSpace", 0);
    m.globalPanelVisible = root.getBoolAttribute ("globalPanelVisible", false);
    // Counts every child, the setlists and the script too. With one global rackspace, ten
    // rackspaces, setlists and a script that is 13, so the bar stands at 11/13 when the last
    // rackspace is built.
    m.numChildren = root.getNumChildElements();

    // The counts come from the connections in the document, so they are limited to what the
    // callback hub can carry before anything is sized by them.
    findUsedAudioChannels (root, m.usedInputs, m.usedOutputs);
    m.usedInputs = juce::jlimit (0, AudioCallbackHub::maxChannels, m.usedInputs);
    m.usedOutputs = juce::jlimit (0, AudioCallbackHub::maxChannels, m.usedOutputs);

    // Document order is kept, because the position of a rackspace element becomes its index in the
    // gig, which is what activeRackSpace counts in. Children with other tags are passed over here.
    for (auto* child : root.getChildIterator())
    {
        if (child->hasTagName (DocumentNames::globalRackspace))
            m.globalRackspaces.push_back (child);
        else if (child->hasTagName (DocumentNames::rackspace))
            m.rackspaces.push_back (child);
    }

    // Both pointers are null when the child is missing, and load() tests each of them before use.
    m.setlists = root.getChildByName (DocumentNames::setlists);
    m.script = root.getChildByName (DocumentNames::scriptContent);
    return m;
}

//==============================================================================
GigLoader::GigLoader (GigManager& g, GigLoadProgress* p) : gig (g), progress (p)
{
    // Handed to each restore, so that the texts a rackspace reports go out with the fraction
    // reached so far. It captures this, which holds because a loader cannot be copied.
    reportText = [this] (const juce::String& message) { report (message); };
}

// The fraction is a sum of rounded steps and may end a hair above 1, hence the limit. An empty
// message moves the bar and leaves the text alone, which is also how texts are kept back when
// showTexts is off.
void GigLoader::report (const juce::String& message)
{
    if (progress != nullptr)
        progress->gigLoadProgressed (juce::jlimit (0.0, 1.0, fraction), showTexts ? message : juce::String());
}

//==============================================================================
// 2. Ask
//==============================================================================
void GigLoader::askQuestions (const Model& model)
{
    auto& s = gig.getContext();

    // Audio channels the gig uses beyond the device's: virtual channels, if wanted.
    const int inputs = model.usedInputs, outputs = model.usedOutputs;
    const int activeInputs = s.getNumActiveInputChannels();
    const int activeOutputs = s.getNumActiveOutputChannels();

    if (outputs > activeOutputs || inputs > activeInputs)
    {
        const auto text = "Your current audio device does not have enough I/O channels.\n"
                          "This gig was created using an audio interface with " + juce::String (inputs) + " input and "
                          + juce::String (outputs) + " output channel(s) while your current audio interface has "
                          + juce::String (activeInputs) + " input and " + juce::String (activeOutputs) + " output channel(s).\n\n"
                          "Korvane can create additional virtual audio channels so that you don't lose any connections to audio channels that are not available.\n\n"
                          "This will allow you to edit and save your gig and reload it later when your original audio interface is available.\n\n"
                          "If you do not enable virtual audio channels and you save your changes, you will lose your connections to audio channels that do not currently exist.\n\n"
                          "Do you want to enable virtual audio channels?";

        // The answer is the index of the button, so 0 is "Yes". Declining leaves the virtual
        // channels as they are and skips the second question.
        if (DialogService::show ({ DialogService::Icon::question, "Enable virtual audio channels?", text, { "Yes", "No" } }) == 0)
        {
            const bool route = DialogService::show ({ DialogService::Icon::question, "Route virtual outputs to physical?",
                                                      "Korvane can internally route the virtual outputs to your first real outputs. "
                                                      "This will allow you to hear sound routed to virtual output channels.\n\n"
                                                      "Do you want to route virtual outputs to physical ones?", { "Yes", "No" } }) == 0;

            // The shortfall is added to the virtual channels there already: a gig with 8 outputs
            // on a device with 2 adds 6. One side alone may have raised the question, so the side
            // that has enough must add 0 and not a negative number.
            s.state().virtualInputChannels = juce::jmax (0, inputs - activeInputs) + s.state().virtualInputChannels;
            s.state().virtualOutputChannels = juce::jmax (0, outputs - activeOutputs) + s.state().virtualOutputChannels;
            s.state().routeVirtualOutputs = route;
        }
    }
}

bool GigLoader::performerStopsTheLoad()
{
    // Asked before each rackspace for as long as Shift is down: a rackspace that cannot
    // be loaded safely is left out this way, with the ones before it kept.
    if (gig.isShiftKeyDown == nullptr || ! gig.isShiftKeyDown())
        return false;

    return DialogService::show ({ DialogService::Icon::question, "Cancel Gig File Loading?",
                                  "Are you sure you want to stop loading the current gig file?",
                                  { "Yes, cancel", "No, continue" } }) == 0;
}

//==============================================================================
// 3. Build
//==============================================================================
void GigLoader::buildGlobalRackspace (const Model& model)
{
    // The new global rackspace plays once it is built, not before.
    gig.deleteGlobalRackspace();
    // Made after the old one is gone, so the two never exist side by side. The pair count was
    // limited to 1..32 in read().
    gig.globalRackspace = std::make_unique<GlobalRackspace> (gig.getContext(), model.globalStereoCount);
    auto* global = gig.getGlobalRackspace();

    // Several such elements are restored into the same object one after the other; with none, the
    // global rackspace stays as its constructor made it.
    for (auto* element : model.globalRackspaces)
    {
        global->restoreFromXml (*element, maxInputChannel, maxOutputChannel, false, false, reportText);
        fraction += step;
        report ({});
    }

    global->activate (true);
}

bool GigLoader::buildRackspaces (const Model& model, int active, bool mayBeStopped)
{
    auto& s = gig.getContext();
    const bool dynamicLoading = s.getBoolOption (OptionKeys::dynamicLoading);
    // Half the option on each side of the start rackspace: with 7 the window is 3, so around
    // rackspace 5 the rackspaces 2 to 8 are restored in full and the others with placeholders.
    const int window = s.getIntOption (OptionKeys::dynamicMaxRackspaces) / 2;

    for (auto* element : model.rackspaces)
    {
        // Returning here leaves the rackspaces added so far in the gig; this one and those after
        // it are not begun.
        if (mayBeStopped && performerStopsTheLoad())
            return true;

        // Added without a switch: no rackspace plays before the gig's switch at the end.
        const int i = gig.addNewRackspace ({}, true);

        bool placeholders = false;

        // In setlist mode the start rackspace is not known until the setlists are read, so each
        // one begins with placeholders and the later switch asks for the plug-ins of the one it
        // needs.
        if (dynamicLoading)
            placeholders = s.isSetlistMode() ? true : std::abs (active - i) > window;

        if (auto* r = gig.getRackspace (i))
            r->restoreFromXml (*element, maxInputChannel, maxOutputChannel, false, placeholders, reportText);

        fraction += step;
        report ({});
    }

    return false;
}

//==============================================================================
bool GigLoader::load (const juce::XmlElement& root, bool applyingChanges)
{
    // Both guards last until load() returns, by whichever return. They are made before
    // RestoreOnExit and so are released after it has run.
    const GigManager::LoadScope scope (gig);
    const GigManager::OSCSuspension quiet (gig);
    auto& s = gig.getContext();

    // 1. The document, read before anything changes.
    const auto model = read (root);

    // Whatever way the load ends (finished, stopped, or an exception), the master
    // volume, the loading flag and the progress display are put back.
    struct RestoreOnExit
    {
        GigManager& gig;
        GigLoadProgress* progress;
        float volume;
        ~RestoreOnExit()
        {
            gig.loadingGig = false;

            if (progress != nullptr)
                progress->gigLoadFinished();

            gig.getContext().setMasterGain (volume);
        }
    };

    // Has to come before the volume is saved below: the reset sets the master volume from the
    // startup option, and the saved value is the one that comes back at the end.
    if (! applyingChanges)
        gig.resetTimeAndTransport();

    // The gain is saved before it goes to zero; the other way round the gig would come back
    // silent.
    RestoreOnExit restore { gig, progress, s.state().masterGain.load() };
    s.setMasterGain (0.0f);
    showTexts = ! applyingChanges;

    if (gig.globalRackspaceSelected)
        s.broadcast (NotificationNames::hideGlobalRackSpace);

    // The old global rackspace's panels go with it; the gig says whether the new one's show.
    s.getHost().showGlobalPanel (false);

    // From here on a switch stops the old rackspace without a fade and sends no broadcasts, and
    // handleProgramChange() refuses incoming program changes, so a foot controller cannot switch
    // into a half-built gig.
    gig.loadingGig = true;

    auto* script = s.findGigScript();

    if (script != nullptr)
    {
        // Compiling stays off from the moment the old source is emptied until the new one is about
        // to be set, so no script is compiled against a gig that is only partly there.
        script->compileEnabled = false;
        script->setSource ({});
        script->resetVirtualMachine();
    }

    if (progress != nullptr)
        progress->gigLoadStarted (applyingChanges ? "Applying changes..." : "Opening Gig...");

    // The current gig goes.
    gig.deleteAllRackspaces (true);
    // The deletion above was a quiet one, so the listeners learn here that the list, the current
    // rackspace and the setlists are no longer what they were.
    s.broadcast (NotificationNames::rackSpaceSwitched);
    s.broadcast (NotificationNames::rackSpaceModified);
    s.broadcast (NotificationNames::setlistChanged);
    report ({});

    // Done before the first widget of the new gig is made, so that its widgets are numbered from
    // the start again.
    PanelWidget::resetIdCounter();

    // Passing false stores the values as the gig's own and not as temporary ones; a rackspace
    // without its own tempo goes back to them when it is switched to.
    gig.setTempo ((float) model.tempo, false);
    gig.setTimeSignatureNumerator (model.timeSigNumerator, false);
    gig.setTimeSignatureDenominator (model.timeSigDenominator, false);
    gig.setPlaying (false, false);

    // 2. The questions.
    askQuestions (model);

    // Compared first, because updateTranspose() sends a panic to the MIDI blocks and fires the
    // script events.
    if (model.transpose != gig.globalTranspose)
    {
        gig.globalTranspose = model.transpose;
        gig.updateTranspose();
    }

    // 3. Every rackspace, none of them playing yet.
    step = 1.0 / juce::jmax (1, model.numChildren);
    // The saved rackspace counts only with the option on; otherwise the gig starts on its first
    // one.
    int active = s.getBoolOption (OptionKeys::switchToLastRackspace) ? model.activeRackspace : 0;

    buildGlobalRackspace (model);
    const bool stopped = buildRackspaces (model, active, ! applyingChanges);

    // Must be cleared before the switch below: with the flag set, performSwitch() would send no
    // broadcasts and run no rackspace-changed callbacks.
    gig.loadingGig = false;

    // No handle is cached while the gig loads: every rackspace's blocks, the global
    // rackspace's too, are found by their handles from here on.
    for (int i = 0; i < gig.getNumRackspaces(); ++i)
        if (auto* r = gig.getRackspace (i))
            r->getState().getCachedObjects().rebuild();

    if (auto* global = gig.getGlobalRackspace())
    {
        global->getState().getCachedObjects().rebuild();
        global->variations().switchToVariation (0, false, false, nullptr);
    }

    // 4. The one switch: in setlist mode the setlists choose, after they are read. A
    //    stopped load plays what it kept, and reads neither setlists nor script.
    active = juce::jlimit (0, juce::jmax (0, gig.getNumRackspaces() - 1), active);

    // A saved 12 in a gig of five rackspaces has become 4 here. In a gig without rackspaces the
    // index is 0, which performSwitch() finds out of range and ignores.
    if (! s.isSetlistMode())
        gig.switchToRackspace (active, -1, true, nullptr);

    if (stopped)
    {
        // The script is empty, but the performer may write one again.
        if (script != nullptr)
            script->compileEnabled = true;

        return false;
    }

    if (model.setlists != nullptr)
    {
        report ("Loading songs and setlists...");

        if (auto* setlists = s.findSetlists())
            setlists->restoreFromXml (*model.setlists);
    }

    // Covers setlist mode when the setlists chose nothing or were missing: the gig then starts
    // where it would have started without them.
    if (gig.getCurrentRackspaceIndex() < 0)
        gig.switchToRackspace (active, -1, true, nullptr);

    if (script != nullptr)
    {
        script->compileEnabled = true;

        if (model.script != nullptr)
        {
            // The source is set even when scripting is disabled, so the gig keeps its script text;
            // only the compiling is left out.
            script->setSource (model.script->getAllSubText());

            if (! s.state().scriptingDisabled.load())
                script->compileAfterGigLoad (s.getBoolOption (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading));
        }
    }

    for (auto* message : { NotificationNames::presetChanged, NotificationNames::channelMutingChanged, NotificationNames::pluginBypassChanged,
                           NotificationNames::timePropertiesChanged, NotificationNames::setlistChanged, NotificationNames::rackSpaceSwitched })
        s.broadcast (message);

    // The global rackspace's panels below the front panels come back as the gig was
    // saved; the rackspace pane stays on the rackspaces.
    if (model.globalPanelVisible && gig.getGlobalRackspace() != nullptr)
        s.getHost().showGlobalPanel (true);

    // A gig just opened counts as unchanged, while one rebuilt after an audio change is marked as
    // changed.
    gig.setChangedFlag (applyingChanges);
    return true;
}
