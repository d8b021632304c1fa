/*
 * Connects the lower layers to the application through installed host objects, function pointers
 * and lambdas stored in WiringHost and OptionsDialogServices. The lambdas capture nothing: each
 * looks up the main window, main panel, Globals or application object when it is called, because
 * wiring happens before these exist. Where such a lookup gives null, the lambda does nothing or
 * answers with a default. The last two functions build and check the engine context, turning a
 * MissingPiece exception into a report and a null or false result.
 */
#include "app/LayerWiring.h"

#include "app/ApplicationWidgetHost.h"
#include "app/KVSplashScreen.h"
#include "base/ApplicationFrame.h"
#include "base/DialogService.h"
#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "app/GlobalsScriptMidiDevices.h"
#include "base/AppProperties.h"
#include "inspectors/QuickPluginSelector.h"
#include "internalplugins/EngineAttachments.h"
#include "app/TheVantorApplication.h"
#include "mainwindow/UIStateQueries.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "pluginwindows/WiringHost.h"
#include "midicontrol/RigManager.h"
#include "options/OptionsDialogServices.h"
#include "ui/DontShowAgain.h"
#include "widgets/VantorWidget.h"

#include <iostream>

void wireLayers()
{
    // Warnings the performer may silence ask the UI toolkit's question.
    DialogService::setSilenceableWarning (warnWithDontShowAgain);

    // The windows' start-up steps show on the splash screen.
    ApplicationFrame::setSplashProgress (updateSplashScreenProgress);

    // The engine's neighbours.
    attachSubsystemsToEngine();

    // Widgets mirror their values to the MIDI output of their choice and open and close
    // the editor windows of the blocks they are bound to.
    static ApplicationWidgetHost widgetHost;
    // Only an address is handed over, so the host is a function-local static: it stays valid after
    // wireLayers returns and is constructed once, however often the function runs. The script MIDI
    // devices below follow the same pattern.
    WidgetHost::install (&widgetHost);

    // The MIDI device functions of scripts: the physical ports in use and sending
    // straight out of one (shown in the global MIDI monitor).
    static GlobalsScriptMidiDevices scriptMidiDevices;
    ScriptMidiDevices::install (&scriptMidiDevices);

    // What the wiring view offers and where it reports.
    auto& wiring = WiringHost::get();
    wiring.knownPlugins = [] { return getKnownPluginList(); };
    wiring.internalBlocks = []
    {
        juce::Array<juce::PluginDescription> result;

        // A null type list gives an empty array. The descriptions are copied into the result, so
        // the caller does not depend on the lifetime of the originals.
        if (auto* types = getInternalPluginTypes())
            for (auto* type : *types)
                result.add (*type);

        return result;
    };
    wiring.isGlobalRackspaceSelected = [] { return isGlobalRackspaceSelected(); };
    wiring.addLogMessage = [] (const juce::String& text)
    {
        if (auto* panel = getMainPanel())
            panel->addLogMessage (text, true);
    };
    wiring.showReplaceDialog = [] (juce::uint32 nodeId)
    {
        // The dialog needs the main window's context, so without a main window the request is
        // dropped. The insert finder below does the same.
        if (auto* window = getMainWindow())
            showReplacePluginDialog (window->getContext(), nodeId);
    };
    wiring.showInsertFinder = []
    {
        if (auto* window = getMainWindow())
            showQuickPluginFinder (window->getContext());
    };
    wiring.autoOpenEditors = []
    {
        // Without an options store the answer is no: editors open by themselves only when the
        // option can be read and is on.
        auto* options = AppProperties::getInstanceIfCreated();
        return options != nullptr && options->getAutoOpenPluginUI();
    };
    wiring.commandKeys = []() -> juce::KeyListener*
    {
        // JUCE's key mapping set is itself a KeyListener, so key presses in the wiring view can
        // reach the application's commands through it. Callers must accept null when there is no
        // application object.
        auto* app = TheVantorApplication::getInstance();
        return app != nullptr ? app->getCommandManager().getKeyMappings() : nullptr;
    };

    // What the options window asks of the running system.
    auto& options = OptionsDialogServices::get();
    options.isGlobalRackspaceSelected = [] { return isGlobalRackspaceSelected(); };
    options.isAudioDeviceConnected = []
    {
        // No Globals counts as connected, unlike the other defaults here, so a missing device is
        // reported only when Globals says so.
        auto* globals = Globals::getInstanceIfExists();
        return globals == nullptr || globals->isDeviceConnected();
    };
    options.applyAudioSettings = [] (const juce::XmlElement* setup)
    {
        if (auto* globals = Globals::getInstanceIfExists())
            globals->applyAudioSettings (setup);
    };
    options.setMidiPortExcluded = [] (const juce::String& name, bool isInput, bool excluded)
    {
        if (auto* globals = Globals::getInstanceIfExists())
        {
            if (excluded)
                globals->excludeMidiPort (name, isInput);
            else
                globals->includeMidiPort (name, isInput);
        }
    };
    options.isDefaultInstance = [] { return isDefaultInstance(); };
    options.getRenderingEngines = []
    {
        auto* window = getMainWindow();
        return window != nullptr ? window->getRenderingEngines() : juce::StringArray();
    };
    options.getActiveRenderingEngine = []
    {
        // Without a window the result is -1, which cannot be mistaken for an index into the list
        // from getRenderingEngines, empty in the same case.
        auto* window = getMainWindow();
        return window != nullptr ? window->getActiveRenderingEngine() : -1;
    };
    options.setRenderingEngine = [] (int index)
    {
        if (auto* window = getMainWindow())
            window->setRenderingEngine (index);
    };
    options.setTooltipDelay = [] (int milliseconds)
    {
        if (auto* window = getMainWindow())
            window->setTooltipDelay (milliseconds);
    };
    options.getInputsRespondingToMidiClock = []
    {
        // Both steps are tested because Globals can exist while its rig manager is still null.
        auto* globals = Globals::getInstanceIfExists();
        return globals != nullptr && globals->getRigManager() != nullptr
                   ? globals->getRigManager()->getInputsRespondingToMidiClock() : juce::StringArray();
    };
}

namespace
{
void reportIncompleteEngine (const juce::String& message)
{
    // The log and stderr get the message before the box is opened, so the reason is recorded even
    // if the box cannot be shown.
    juce::Logger::writeToLog (message);
    std::cerr << message << std::endl;
    DialogService::showMessage (DialogService::Icon::warning, "Korvane cannot start", message);
}
} // namespace

std::unique_ptr<EngineContext> assembleEngineContext (const EngineContext::Pieces& pieces)
{
    // The EngineContext constructor throws for a piece left out. Only MissingPiece is handled
    // here; any other exception passes on to the caller.
    try
    {
        return std::make_unique<EngineContext> (pieces);
    }
    catch (const EngineContext::MissingPiece& missing)
    {
        reportIncompleteEngine (missing.what());
        return nullptr;
    }
}

bool checkEngineContextComplete (const EngineContext& context)
{
    // This works on a context that is already built and leaves ownership with the caller, so a
    // failure is only reported and returned as false.
    try
    {
        context.checkComplete();
        return true;
    }
    catch (const EngineContext::MissingPiece& missing)
    {
        reportIncompleteEngine (missing.what());
        return false;
    }
}
