#pragma once

#include "ui/KVButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;
class RandomizerWindow;

/**
    The content of a plug-in window: a strip with the bypass button, the block's name
    (or the touched parameter) and the presets button, and the block's editor below it.
    The component takes the editor's size plus the strip whenever the editor's size
    changes. It owns the editor and the sound designer window opened from its presets
    menu.

    Threads: message thread.
*/
class PluginWindowComponent : public juce::Component,
                              public juce::Button::Listener,
                              private juce::ComponentListener
{
public:
    /** rackspace may be null: then the strip offers no widget refresh. */
    explicit PluginWindowComponent (RackSpace* rackspace);
    ~PluginWindowComponent() override;

    /** Deletes the present editor and shows this one (owned) for the node. */
    void setEditor (juce::AudioProcessorEditor* editor, juce::AudioProcessorGraph::Node* node);

    /** Shows the text in the strip; with a rackspace, renames the editor by the block's
        caption and retitles the window. */
    void updateTitle (const juce::String& text);

    /** The presets button's pop-up menu. */
    void showPresetMenu();

    /** Opens the maker's page of the plug-in in the browser. */
    void openPluginInfoPage();

    /** Sets the mapped widgets of this plug-in to its parameters' present values, after
        asking (a question the performer may silence). */
    void refreshWidgetsFromPlugin();

    /** Opens a new sound designer for this block, replacing an earlier one. */
    void openRandomizer();

    /** Hands a touched parameter to the sound designer, when one is open. */
    void captureParameter (int index);

    juce::AudioProcessorEditor* getEditor() const noexcept     { return editor.get(); }
    juce::String getNameText() const                           { return nameLabel.getText(); }
    RandomizerWindow* getRandomizerWindow() const noexcept     { return randomizerWindow.get(); }

    /** What the presets menu offers for this block: (entry text, enabled) in menu order,
        items only (no headers or separators). */
    juce::Array<std::pair<juce::String, bool>> getPresetMenuEntries() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void fitToEditor();
    bool isInternal() const;
    bool userPresetsEnabled() const;
    bool soundDesignerEnabled() const;
    juce::AudioPluginInstance* getPlugin() const;
    juce::AudioProcessor* getProcessor() const;

    RackSpace* rackspace;
    juce::AudioProcessorGraph::Node* node = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<RandomizerWindow> randomizerWindow;

    juce::Component topPanel;
    juce::TextButton bypassButton;
    juce::Label nameLabel;
    KVButton presetsButton { "btnPresets" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginWindowComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowComponent)
};
