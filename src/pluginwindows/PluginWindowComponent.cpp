/*
 * Puts a block's editor under a 48 pixel strip and keeps the two in step. Size flows upwards: an
 * editor that resizes itself reports to the component listener, which resizes this component,
 * whose layout then moves only the strip's controls and never the editor. Every query about the
 * block goes through the node to its processor, so a missing node or processor turns the actions
 * into no-ops. Bypass and caption changes made elsewhere arrive over the globals bus, and a bypass
 * click goes out through the rackspace. The presets menu is built afresh on each opening and acts
 * on its choice later, from an asynchronous callback.
 */
#include "pluginwindows/PluginWindowComponent.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/PanelWidget.h"
#include "engine/PluginPresetFiles.h"
#include "engine/PresetMenus.h"
#include "engine/RackSpace.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/RandomizerWindow.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"
#include "ui/ToolWindowArtwork.h"
#include "ui/WebLinks.h"

namespace
{
    constexpr int stripHeight = 48;

    enum MenuIds
    {
        // The ids start at 1 because a pop-up menu returns 0 when it is dismissed. They follow the
        // order of getPresetMenuEntries, so that id - 1 is the entry's index: importFxp is 3 and
        // its entry is entries[2]. A new item must go into both at the same place.
        loadPreset = 1, savePreset, importFxp, refreshWidgets, soundDesigner, moreAbout, cancel
    };

    /** The presets button's picture: three slider tracks with their knobs. */
    juce::Drawable* makePresetsIcon()
    {
        juce::Path path;

        for (int i = 0; i < 3; ++i)
        {
            // The tracks lie at y = 5, 12 and 19, with the knobs centred at x = 7, 15 and 11.
            const float y = 5.0f + 7.0f * (float) i;
            path.addRoundedRectangle (2.0f, y - 1.0f, 20.0f, 2.0f, 1.0f);
            const float x = i == 1 ? 15.0f : i == 0 ? 7.0f : 11.0f;
            path.addEllipse (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
        }

        auto* icon = new juce::DrawablePath();
        icon->setPath (path);
        icon->setFill (juce::Colour (0xffd8d8de));
        return icon;
    }
}

//==============================================================================
PluginWindowComponent::PluginWindowComponent (RackSpace* r) : rackspace (r)
{
    topPanel.setName ("pnlTop");
    topPanel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (topPanel);

    bypassButton.setName ("btnBypass");
    bypassButton.setButtonText ("Bypass");
    bypassButton.setTooltip ("Controls whether incoming audio or MIDI is modified by this plugin or passed through unchanged");
    bypassButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff4444));
    bypassButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    bypassButton.addListener (this);
    addAndMakeVisible (bypassButton);

    nameLabel.setName ("laPluginName");
    nameLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 12.0f));
    nameLabel.setEditable (false, false, false);
    nameLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (nameLabel);

    presetsButton.setImage (makePresetsIcon());
    presetsButton.setTooltip ("Access to KV User presets and Probabilistic Sound Designer tool");
    presetsButton.addListener (this);
    addAndMakeVisible (presetsButton);

    // Runs resized() while there is no editor yet, so the strip first gets the provisional centred
    // layout.
    setSize (600, 400);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        // The callbacks capture this and are registered under it, which lets the destructor drop
        // both with one call.
        bus->subscribe (NotificationNames::pluginBypassChanged, this, [this]
        {
            auto* processor = getProcessor();
            auto* gig = rackspace != nullptr ? rackspace->getContext().findGig() : nullptr;

            if (processor == nullptr || rackspace == nullptr || gig == nullptr)
                return;

            // Only a block of the current or the global rackspace follows the notification; the
            // button in a window of another rackspace keeps its state. Setting it without a
            // notification keeps buttonClicked out of the loop.
            if (rackspace == gig->getCurrentRackspace (false) || rackspace == gig->getGlobalRackspace())
                bypassButton.setToggleState (processor->isSuspended(), juce::dontSendNotification);
        });
        bus->subscribe (NotificationNames::pluginBlockCaptionChanged, this, [this]
        {
            // Without a rackspace the caption comes straight from the node's "nodeName" property.
            if (node != nullptr)
                updateTitle (rackspace != nullptr ? rackspace->blockNames().getNodeName (node) : node->properties["nodeName"].toString());
        });
    }
}

PluginWindowComponent::~PluginWindowComponent()
{
    // The bus goes first, so that no notification reaches a component that is partly taken down.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    randomizerWindow.reset();

    // The listener is removed while the editor still exists; the deletion then cannot call back
    // into this component.
    if (editor != nullptr)
        editor->removeComponentListener (this);

    editor.reset();
}

//==============================================================================
juce::AudioProcessor* PluginWindowComponent::getProcessor() const
{
    return node != nullptr ? node->getProcessor() : nullptr;
}

juce::AudioPluginInstance* PluginWindowComponent::getPlugin() const
{
    // Null for a processor that is not a plug-in instance as well as for a missing one, so callers
    // test the result before using it.
    return dynamic_cast<juce::AudioPluginInstance*> (getProcessor());
}

bool PluginWindowComponent::isInternal() const
{
    return dynamic_cast<InternalPlugin*> (getProcessor()) != nullptr;
}

bool PluginWindowComponent::userPresetsEnabled() const
{
    // A processor that isn't an InternalPlugin has no say here and counts as supporting presets;
    // an internal one decides for itself. soundDesignerEnabled follows the same pattern.
    auto* internal = dynamic_cast<InternalPlugin*> (getProcessor());
    return internal == nullptr || internal->supportsUserPresets();
}

bool PluginWindowComponent::soundDesignerEnabled() const
{
    auto* internal = dynamic_cast<InternalPlugin*> (getProcessor());
    return internal == nullptr || internal->supportsSoundDesigner();
}

//==============================================================================
void PluginWindowComponent::setEditor (juce::AudioProcessorEditor* newEditor, juce::AudioProcessorGraph::Node* newNode)
{
    // The old editor has to lose its listener before reset() deletes it.
    if (editor != nullptr)
        editor->removeComponentListener (this);

    editor.reset (newEditor);
    node = newNode;

    if (editor != nullptr)
    {
        // The editor is placed below the strip before listening starts; fitToEditor() then takes
        // over its present size once, since later changes alone are reported.
        editor->setTopLeftPosition (0, stripHeight);
        addAndMakeVisible (editor.get());
        editor->addComponentListener (this);
        fitToEditor();
    }

    if (auto* processor = getProcessor())
    {
        bypassButton.setToggleState (processor->isSuspended(), juce::dontSendNotification);
        // Internal blocks may forbid bypassing; for other processors the button is always enabled.
        auto* internal = dynamic_cast<InternalPlugin*> (processor);
        bypassButton.setEnabled (internal == nullptr || internal->bypassable);
    }

    // A new editor of the same size as the last causes no resize, so the layout is run explicitly
    // to leave the provisional one.
    resized();
}

void PluginWindowComponent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // A mere move of the editor doesn't change the size needed here.
    if (&component == editor.get() && wasResized)
        fitToEditor();
}

void PluginWindowComponent::fitToEditor()
{
    if (editor == nullptr)
        return;

    // An editor of 500 x 300 makes the component 500 x 348.
    const int w = editor->getWidth(), h = stripHeight + editor->getHeight();

    if (getWidth() != w || getHeight() != h)
        setSize (w, h);
}

void PluginWindowComponent::updateTitle (const juce::String& text)
{
    nameLabel.setText (text, juce::dontSendNotification);

    // The text itself goes only into the strip. The window's title is built from the editor's
    // name, and until the component sits in a document window there is no title to set.
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();

    if (window == nullptr || rackspace == nullptr || editor == nullptr || node == nullptr)
        return;

    // The editor is renamed before the title is put together, because the title reads the name
    // back: rackspace "Lead" and editor "EQ" give "Lead : EQ".
    if (getPlugin() != nullptr)
        editor->setName (PluginWindow::makeEditorName (rackspace, *node, editor->getName()));

    window->setName (rackspace->getName() + " : " + editor->getName());
}

//==============================================================================
void PluginWindowComponent::resized()
{
    const int w = getWidth();

    topPanel.setBounds (0, 0, w, stripHeight);
    bypassButton.setBounds (w / 2 - 40, 22, 80, 18);
    nameLabel.setBounds (w / 2 - (w - 133) / 2 - 36, 6, w - 133, 18);

    if (editor == nullptr)
        return;

    if (w <= 300)
    {
        // A narrow editor's window narrows the bypass button to fit beside the
        // presets button rather than push it past the left edge.
        presetsButton.setBounds (w - 22, 22, 18, 18);
        // At a width of 300 the presets button starts at 278 and the bypass button keeps its 80
        // pixels, from 196. At 100 they are 78 and min (80, 72) = 72, so the bypass button starts
        // at 4.
        const int bypassWidth = juce::jmin (80, presetsButton.getX() - 6);
        bypassButton.setBounds (presetsButton.getX() - bypassWidth - 2, 22, bypassWidth, 18);
        nameLabel.setBounds (10, 6, w - 10, 18);
    }
    else
    {
        // At a width of 600 the presets button starts at 568, the bypass button at 484, and the
        // name runs from 10 to 482, two pixels short of it.
        presetsButton.setBounds (w - 32, 12, 24, 24);
        bypassButton.setBounds (presetsButton.getX() - 84, 12, 80, 24);
        nameLabel.setBounds (10, 12, bypassButton.getX() - 12, 24);
    }

    nameLabel.setJustificationType (juce::Justification::centredLeft);
}

void PluginWindowComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    fillWithToolWindowTexture (g, getLocalBounds());
    g.setColour (juce::Colour (0xff555555));
    // The dividing line lies at y = 44, inside the strip, and stops two pixels from either side.
    g.fillRect (2, topPanel.getBottom() - 4, getWidth() - 4, 1);
}

//==============================================================================
void PluginWindowComponent::buttonClicked (juce::Button* button)
{
    if (button == &presetsButton)
    {
        showPresetMenu();
        return;
    }

    if (button != &bypassButton)
        return;

    if (auto* processor = getProcessor(); processor != nullptr && rackspace != nullptr)
    {
        // The note belongs to switching bypass on, so it appears only while the processor is still
        // running.
        if (! processor->isSuspended())
            showBypassIsNotBlockingNote();

        // A click doesn't toggle this button by itself, so its state is still the one from before
        // the click and the opposite is what the user asks for.
        rackspace->setPluginBypassed (node->nodeID.uid, ! bypassButton.getToggleState());
    }

    bypassButton.setToggleState (! bypassButton.getToggleState(), juce::dontSendNotification);
}

juce::Array<std::pair<juce::String, bool>> PluginWindowComponent::getPresetMenuEntries() const
{
    const bool internal = isInternal();
    const bool presets = userPresetsEnabled();

    juce::Array<std::pair<juce::String, bool>> entries;
    entries.add ({ "Load KV User Preset...", presets });
    entries.add ({ "Save KV User Preset...", presets });
    entries.add ({ "Import FXP/FXB File...", ! internal });
    entries.add ({ "Refresh Widgets From Plugin", getPlugin() != nullptr && rackspace != nullptr && ! internal });
    entries.add ({ "Probabilistic Sound Designer", soundDesignerEnabled() });
    entries.add ({ "More About This Plugin...", true });
    entries.add ({ "Cancel", true });
    return entries;
}

void PluginWindowComponent::showPresetMenu()
{
    if (getProcessor() == nullptr)
        return;

    const auto entries = getPresetMenuEntries();
    // Turns a menu id into its entry's index; valid for the ids 1 to 7 only.
    auto enabled = [&entries] (int id) { return entries[id - 1].second; };

    juce::PopupMenu menu;
    menu.addSectionHeader ("Preset Management");
    menu.addItem (loadPreset, entries[0].first, enabled (loadPreset));
    menu.addItem (savePreset, entries[1].first, enabled (savePreset));
    menu.addItem (importFxp, entries[2].first, enabled (importFxp));
    menu.addSeparator();
    menu.addItem (refreshWidgets, entries[3].first, enabled (refreshWidgets));

    auto* plugin = getPlugin();

    // Needs a real plug-in instance as well as preset support, since the submenus are built from
    // the plug-in.
    if (userPresetsEnabled() && plugin != nullptr)
    {
        menu.addSeparator();
        menu.addSectionHeader ("User");
        addPresetSubMenus (plugin, menu);
    }

    menu.addSeparator();
    menu.addSectionHeader ("Sound Design");
    menu.addItem (soundDesigner, entries[4].first, enabled (soundDesigner));
    menu.addSeparator();
    menu.addSectionHeader ("Other");
    menu.addItem (moreAbout, entries[5].first);
    menu.addItem (cancel, entries[6].first);

    // The menu returns at once and its callback comes later, when the window may already be
    // closed. The weak reference turns null in that case and the choice is dropped.
    juce::WeakReference<PluginWindowComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [self] (int result)
    {
        if (self == nullptr)
            return;

        // The plug-in is looked up again at the time of the choice instead of being captured when
        // the menu opened.
        auto* p = self->getPlugin();

        switch (result)
        {
            case loadPreset:     loadPluginPresetWithDialog (p); break;
            case savePreset:     savePluginPreset (p); break;
            case importFxp:      importFxpWithChooser (p); break;
            case refreshWidgets: self->refreshWidgetsFromPlugin(); break;
            case soundDesigner:  self->openRandomizer(); break;
            case moreAbout:      self->openPluginInfoPage(); break;
            default:             break;
        }
    });
}

void PluginWindowComponent::refreshWidgetsFromPlugin()
{
    auto* processor = getProcessor();

    if (processor == nullptr || rackspace == nullptr)
        return;

    if (! askWithDontShowAgain ("Manual Widget Refresh", "Important Information",
                                "A small number of plugins do not notify their host when a new preset is loaded.\n\n"
                                "In this situation, KV cannot update mapped widgets to reflect the new plugin parameter values. "
                                "If the widgets in your rackspace do not update automatically when you load a new preset, "
                                "you can manually refresh the widgets with this command.\n\n"
                                "Are you sure you want to refresh all widgets mapped to this plugin?"))
        return;

    const auto& parameters = processor->getParameters();

    rackspace->widgets().forEachWidget ([processor, &parameters] (PanelWidget* widget)
    {
        const int index = widget->getMappedParameter();

        // Widgets bound to other processors are passed over, and the range check keeps out
        // unmapped widgets (a negative index) and indices beyond the plug-in's present parameter
        // list.
        if (widget->getBoundProcessor() == processor && index >= 0 && index < parameters.size())
            widget->setValue (parameters[index]->getValue(), {});

        return false;
    });
}

void PluginWindowComponent::openPluginInfoPage()
{
    if (auto* plugin = getPlugin())
    {
        const auto description = plugin->getPluginDescription();
        openWebLink ({ "cmd=plugindev", "manufacturer=" + description.manufacturerName, "plugin=" + description.name });
    }
}

void PluginWindowComponent::openRandomizer()
{
    if (node == nullptr || getProcessor() == nullptr)
        return;

    // The old designer is deleted before the new one is constructed; assigning alone would let
    // both exist for a moment.
    randomizerWindow.reset();
    randomizerWindow = std::make_unique<RandomizerWindow> (rackspace, node);
}

void PluginWindowComponent::captureParameter (int index)
{
    // Without an open designer the touch is simply dropped.
    if (randomizerWindow != nullptr)
        randomizerWindow->captureParameter (index);
}
