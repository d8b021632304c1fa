/*
 * Builds an EngineContext from the process-wide EngineServices. Plain pieces are copied as
 * pointers, while the services' hooks are reached through one Bridges object that stands behind
 * three of the context's interfaces. The engine calls an interface, Bridges looks up the matching
 * hook and forwards the call, or falls back to a default when the hook is empty.
 */
#include "app/EngineServicesContext.h"

#include "engine/EngineHost.h"
#include "engine/EngineServices.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpaceOSCCommands.h"
#include "engine/RackSpaceParameterListeners.h"

namespace
{
EngineServices& services()   { return EngineServices::getInstance(); }

// A free function because the context takes its address. The atomic hook is loaded once, so the
// null test and the call use the same pointer even if another thread swaps it in between. Without
// a hook it returns false.
bool sendFeedback (const char* handle, int parameterIndex, float value) noexcept
{
    auto* send = services().sendParameterFeedback.load();
    return send != nullptr && send (handle, parameterIndex, value);
}
} // namespace

// Looks each hook up at the moment of the call, so a hook installed or replaced after construction
// takes effect without rebuilding the context.
struct EngineServicesContext::Bridges : public EngineHost,
                                        public MidiPortDirectory,
                                        public RackspaceAttachments
{
    void showStatusMessage (const juce::String& text) override
    {
        if (auto& f = services().showStatusMessage)
            f (text);
    }

    void restartAudioSystem() override
    {
        if (auto& f = services().restartAudioSystem)
            f();
    }

    void setMasterVolume (float position) override
    {
        // Without a hook the position still has an effect: it is passed on unchanged as the master
        // gain.
        if (auto& f = services().setMasterVolume)
            f (position);
        else
            services().setMasterGain (position);
    }

    void clearScriptLog() override
    {
        if (auto& f = services().clearScriptLog)
            f();
    }

    void setOSCSuspended (bool suspended) override
    {
        if (auto& f = services().setOSCSuspended)
            f (suspended);
    }

    void emptyMainWindowEditorArea() override
    {
        if (auto& f = services().emptyMainWindowEditorArea)
            f();
    }

    KVScriptManager* getCurrentSongScript() override
    {
        auto& f = services().getCurrentSongScript;
        return f ? f() : nullptr;
    }

    bool isMidiPortDisabled (const juce::String& name, bool isInput) override
    {
        auto& f = services().isMidiPortDisabled;
        return f && f (name, isInput);
    }

    bool isMidiOutputAvailable (const juce::String& name) override
    {
        auto& f = services().isMidiOutputAvailable;
        // A missing hook means available here, whereas isMidiPortDisabled answers false without
        // one; so with neither hook installed no port is held back.
        return ! f || f (name);
    }

    juce::String getRigAliasForMidiDevice (const juce::String& name) override
    {
        auto& f = services().getRigAliasForMidiDevice;
        return f ? f (name) : juce::String();
    }

    std::unique_ptr<RackPanelView> createPanelView (RackSpace& r) override
    {
        auto& f = services().createPanelView;
        // Null without a hook, as with the other create functions below, so callers have to cope
        // with a part that is absent.
        return f ? f (r) : nullptr;
    }

    std::unique_ptr<RackSpaceOSCCommands> createOSCCommands (RackSpace& r) override
    {
        auto& f = services().createOSCCommands;
        return f ? f (r) : nullptr;
    }

    std::unique_ptr<RackSpaceParameterListeners> createParameterListeners (RackSpace& r) override
    {
        auto& f = services().createParameterListeners;
        return f ? f (r) : nullptr;
    }

    juce::AudioProcessorEditor* createAudioBlockEditor (IOAudioProcessor& p) override
    {
        auto& f = services().createAudioBlockEditor;
        return f ? f (p) : nullptr;
    }
};

// The bridges must exist before the context, which is given raw pointers to them. The header
// declares them in that order too, so the context is destroyed first.
EngineServicesContext::EngineServicesContext()
    : bridges (std::make_unique<Bridges>())
{
    auto& s = services();
    EngineContext::Pieces pieces;
    pieces.deviceManager = s.deviceManager;
    pieces.callbackHub = s.callbackHub;
    pieces.formatManager = s.formatManager;
    pieces.broadcaster = s.broadcaster;
    pieces.midiControl = s.midiControlListener;
    pieces.options = s.options;
    pieces.blockWindows = s.blockWindows;
    pieces.host = bridges.get();
    pieces.midiPorts = bridges.get();
    pieces.attachments = bridges.get();
    pieces.parameterFeedback = &sendFeedback;
    context = std::make_unique<EngineContext> (pieces);

    // The gig parts are attached together or not at all; one null among the three leaves the
    // context without a gig.
    if (s.gigManager != nullptr && s.setlists != nullptr && s.gigScript != nullptr)
        context->attachGig (*s.gigManager, *s.setlists, *s.gigScript);

    // Copies the mode as it is now; nothing here passes on a later change of the service's flag.
    context->setSetlistMode (s.setlistMode.load());
}

// Defined here, where Bridges is a complete type, because unique_ptr needs that to delete it.
EngineServicesContext::~EngineServicesContext() = default;
