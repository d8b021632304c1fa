/*
 * Free functions that let other subsystems act on Globals, the current gig and the main window
 * without holding references to them. Each call looks these objects up again and gives up, or
 * returns a default, when one it needs is missing. A rig change passes through the most parts: it
 * updates the rig manager first, and then the plug-in types, blocks, widgets, global actions,
 * inputs, options and scripts follow it. The view functions work through the main panel, and
 * showSetlistView finishes its work in a later message.
 */
#include "app/GlobalOperations.h"
#include "scripthost/KVScriptManager.h"
#include "ui/ApplicationUndoManager.h"

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/NotificationNames.h"
#include "base/RuntimeFlags.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPluginFormat.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "mainwindow/MIDIMonitorWindow.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/RigManager.h"
#include "setlist/SetlistCollection.h"

//==============================================================================
void showBubbleMessage (const juce::String& text, const juce::MouseEvent& event)
{
    auto* g = Globals::getInstance();
    if (g == nullptr || g->getBubble() == nullptr)
        return;

    auto& bubble = *g->getBubble();
    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff3c3c3c));
    bubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xff808080));

    // The one bubble is reused, so it is put on the desktop just once. It ignores key presses,
    // which keeps typing in the window it belongs to.
    if (! bubble.isOnDesktop())
        bubble.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);

    juce::AttributedString attributed;
    attributed.append (text, juce::Font (14.0f), juce::Colour (0xfff5f5f5));
    attributed.setWordWrap (juce::AttributedString::byWord);

    const auto at = event.getMouseDownScreenPosition();
    // The 1 by 1 area makes the bubble point at the exact spot of the click. The true lets a mouse
    // click dismiss it early; the false stops it deleting itself, which would leave Globals with a
    // dangling pointer.
    bubble.showAt ({ at.x, at.y, 1, 1 }, attributed, 3000, true, false);
}

void logOutgoingMidiToMonitor (const juce::String& deviceName, const juce::MidiMessage& message)
{
    auto* g = Globals::getInstanceIfExists();
    if (g == nullptr || g->getMidiMonitorWindow() == nullptr)
        return;

    // Both switches are atomics because MIDI and audio threads come through here while the message
    // thread may change them.
    if (g->getMidiMonitorWindow()->isMonitoring.load() && RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor.load())
        g->getMidiMonitorWindow()->addMidiMessage (deviceName, message, true);
}

//==============================================================================
namespace
{
/** A rackspace's MIDI In blocks take the new rig's device aliases, its widgets bound
    to control aliases the new rig's controls. */
void followRigChange (RackSpace& rackspace)
{
    rackspace.midiBlocks().refreshMidiInBlockNames();

    if (auto* view = rackspace.getPanelView())
    {
        // A widget is resolved again if it is a MIDI control listener with a rig id or a MIDI
        // source name; one that has neither is not bound to an alias and stays as it is.
        view->visitWidgets ([] (PanelWidget* widget) {
            if (auto* callback = dynamic_cast<MIDIControlListenerCallback*> (widget))
                if (callback->rigId != 0 || callback->midiSource.isNotEmpty())
                    callback->resolveRigAlias (nullptr, nullptr);
            return true;
        });
    }
}
} // namespace

juce::Result applyRigSetup (const RigManager& rig)
{
    auto* g = Globals::getInstance();
    // Checked before anything is touched, so this failure, unlike the one at the end, means that
    // nothing was applied.
    if (g == nullptr || g->getRigManager() == nullptr)
        return juce::Result::fail ("There is no rig manager.");

    auto& applied = *g->getRigManager();
    // Has to come first: the steps below take their names, controls and clock flags from the
    // applied rig, not from the argument.
    applied.copyFrom (rig);
    refreshInternalPluginTypes();

    // Without a gig there are no blocks or widgets to update, but the rig still takes effect and
    // is stored.
    if (auto* gig = getGigManager())
    {
        for (int i = 0; i < gig->getNumRackspaces(); ++i)
            if (auto* rackspace = gig->getRackspace (i))
                followRigChange (*rackspace);

        if (auto* global = gig->getGlobalRackspace())
            followRigChange (*global);
    }

    for (int action = 0; action < MIDIControlListener::numGlobalActions; ++action)
        if (auto* target = g->getMidiControlListener().getGlobalActionTarget (action))
            target->resolveRigAlias (nullptr, nullptr);

    g->getDeviceManager().setMidiInputsRespondingToClock (applied.getInputsRespondingToMidiClock());

    if (auto xml = applied.createXml())
        getAppProperties().getPropertiesFile()->setValue (OptionKeys::rig_setup, xml.get());
    // The result is kept instead of returned at once, so the scripts are recompiled even when
    // saving fails.
    const bool saved = saveSettingsIfNeeded();

    KVScriptManager::recompileScriptsOnMessageThread (false);

    return saved ? juce::Result::ok() : juce::Result::fail ("The options file could not be saved: the rig setup will be lost when Korvane closes.");
}

// Tries the file first and then the list of known plug-ins. The description is left alone when the
// file exists or nothing matches, and overwritten when a known plug-in matches.
bool isPluginAvailable (juce::PluginDescription& description)
{
    if (description.pluginFormatName.startsWith ("VST"))
    {
        // A VST3 plug-in on Linux is a bundle folder; any other plug-in is one file.
        const juce::File file (description.fileOrIdentifier);
        const bool isBundle = description.pluginFormatName == "VST3" && file.isDirectory();
        // A folder passes for VST3 but not for VST. A relative path does not count here, even if
        // it would resolve to a file, and goes on to the search below.
        if (juce::File::isAbsolutePath (description.fileOrIdentifier) && (file.existsAsFile() || isBundle))
            return true;
    }

    auto* g = Globals::getInstance();
    if (g == nullptr || g->getPluginTree() == nullptr)
        return false;

    for (auto* folder : g->getPluginTree()->subFolders)
    {
        // The manufacturer has to match exactly, and so does the format below; just the direct
        // subfolders of the tree are searched.
        if (folder->folder != description.manufacturerName)
            continue;

        for (auto& known : folder->plugins)
        {
            if (known.pluginFormatName != description.pluginFormatName)
                continue;

            // One match is enough, so a plug-in whose identifier has changed is still found by
            // name. The names are compared crosswise too, as a saved name may be the known
            // plug-in's descriptive name or the reverse.
            if (known.uniqueId == description.uniqueId
                || known.name == description.name
                || known.name == description.descriptiveName
                || known.descriptiveName == description.name)
            {
                // Takes over the whole known entry, including its file path: a description that
                // points to a moved file leaves here pointing to the known location.
                description = known;
                return true;
            }
        }
    }

    return false;
}

void refreshInternalPluginTypes()
{
    auto* g = Globals::getInstance();
    if (g == nullptr)
        return;

    // Emptied before refilling, so that types named after the previous rig's aliases do not stay
    // in the list.
    g->getInternalPluginTypeList().clear();
    InternalPluginFormat temporaryFormat;
    temporaryFormat.getAllTypes (g->getInternalPluginTypeList(), g->getEngineContext());
}

//==============================================================================
bool isSetlistModeActive()
{
    auto* g = Globals::getInstanceIfExists();
    // False without a main window, even if the flag in Globals is set.
    return g != nullptr && getMainWindow() != nullptr && g->isSetlistMode();
}

void showSetlistView (int program)
{
    auto* g = Globals::getInstance();
    if (g == nullptr || getMainWindow() == nullptr)
        return;

    // The flag is set at once (a program change that follows already sees setlist mode);
    // the main panel's switch shows the view.
    g->setSetlistMode (true);
    juce::MessageManager::callAsync ([program]
                                     {
                                         // Looked up when the message runs, not when it was
                                         // posted, since the window may have closed in between.
                                         auto* panel = getMainPanel();
                                         if (panel == nullptr)
                                             return;

                                         switchToRightPaneTab (0);
                                         panel->setSetlistMode (true);

                                         // Program 0 is a valid choice; a negative number such as
                                         // -1 shows the view and leaves the song part alone.
                                         if (program >= 0)
                                             if (auto* setlists = getSetlistCollection())
                                                 setlists->handleProgramChange (program);
                                     });
}

void broadcastUndoUnsupported()
{
    if (getMainWindow() == nullptr)
        return;

    sendUndoUnsupported (getActionBroadcaster());

    if (auto* panel = getMainPanel())
        if (panel->hasGlobalPanelArea())
            panel->toggleGlobalRackspacePanels();
}

bool isGlobalPanelVisible()
{
    auto* panel = getMainPanel();
    return panel != nullptr && panel->isGlobalPanelAreaShowing();
}

bool isGlobalPanelWanted()
{
    auto* panel = getMainPanel();
    // Reports the performer's wish, which can be true while isGlobalPanelVisible is false.
    return panel != nullptr && panel->hasGlobalPanelArea() && panel->isGlobalPanelWanted();
}

void setGlobalPanelWanted (bool show)
{
    auto* panel = getMainPanel();

    // Leaves early when the wish is already met, so a repeated call does not send the undo notice
    // for nothing.
    if (panel == nullptr || ! panel->hasGlobalPanelArea() || panel->isGlobalPanelWanted() == show)
        return;

    // What the undo history holds may point into the panels that come or go.
    sendUndoUnsupported (getActionBroadcaster());
    panel->setGlobalPanelWanted (show);
}

bool isGlobalRackspaceSelected()
{
    auto* panel = getMainPanel();
    return panel != nullptr && panel->isGlobalRackspaceToggleOn();
}

KVChordProWindow* getChordProWindow()
{
    auto* g = Globals::getInstance();
    if (g == nullptr)
        return nullptr;

    // The true asks for the window to be created if needed; isChordProWindowVisible passes false
    // so that a mere query does not create one.
    return g->findChordProWindow (true);
}

bool isChordProWindowVisible()
{
    auto* g = Globals::getInstanceIfExists();
    auto* window = g != nullptr ? g->findChordProWindow (false) : nullptr;
    return window != nullptr && window->isVisible();
}

void rebuildMainWindowChannelStrips()
{
    auto* window = getMainWindow();
    auto* g = Globals::getInstance();
    if (window == nullptr || g == nullptr)
        return;

    // The order matters: the timer is stopped and the old strips are deleted before the virtual
    // channels are reset, and the bottom panel is refreshed last, when nothing of the previous
    // gig's strips is left. Without a main panel the reset and the refresh still take place.
    window->stopMainTimer();
    if (auto* panel = window->getMainPanel())
        panel->deleteChannelStrips();

    g->setVirtualChannels (0, 0, false);

    window->refreshBottomPanel();
}
