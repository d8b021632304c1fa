#pragma once

#include "pluginwindows/RandomParameterListPanel.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class KVVisualScaleEditor;
class OldParameterListState;
class ParameterRandomizerItem;
class RackSpace;

/**
    The sound designer: a list of a block's parameters, each with a probability curve,
    that "Randomize" gives new values drawn through their curves (one undo step).
    Parameters touched in the plug-in's editor join the list while capturing is on.
    The list, with the plug-in's state, is saved to and loaded from a RANDOMIZER file
    (".kvpsd_" and the plug-in format in lower case) in the plug-in's PSD folder.

    Shift+Randomize also gives every parameter not listed a uniform random value and
    switches capturing off; the whole change is one undo step. Closing the window
    leaves the undo history alone: an undo step whose sound designer has gone changes
    nothing.

    Threads: message thread.
*/
class ParameterRandomizerEditorComponent : public juce::Component,
                                           public juce::Button::Listener
{
public:
    ParameterRandomizerEditorComponent (RackSpace* rackspace, juce::AudioProcessorGraph::Node* node);
    ~ParameterRandomizerEditorComponent() override;

    /** The processor randomised (null without a node). */
    juce::AudioProcessor* getProcessor() const;

    /** Adds a touched parameter to the list (not while loading, with capturing off, or
        when it is listed already). */
    void captureParameter (int parameterIndex);

    /** Gives the listed parameters that are not held new values through their curves;
        with allParameters (Shift) every unlisted parameter a uniform one too. */
    void randomize (bool allParameters);

    /** The value a curve gives for a uniform draw u in [0, 1): the curve's point at
        10 x (100 u), rounded half away from zero, divided by 100. */
    static double drawFromCurve (const KVVisualScaleEditor& curve, double u);

    /** The listed parameters' knob values, by parameter index. */
    std::map<int, float> captureCurrentValues() const;

    /** The RANDOMIZER element: the items, the plug-in's state and its description. */
    std::unique_ptr<juce::XmlElement> createRandomizerXml() const;

    /** The file's extension for this plug-in: ".kvpsd_" and its format in lower case. */
    juce::String getFileExtension() const;

    /** The Save... button: chooses a file in the PSD folder and writes the list. */
    void saveToFile();

    /** Writes the list to the file (whole or not at all). */
    juce::Result writeToFile (const juce::File& file) const;

    /** The Load... button: chooses a file and reads it. */
    void loadFromFile();

    /** Reads a RANDOMIZER file: the list is replaced; the plug-in's state is restored
        when the performer says so. A file that is not one changes nothing and says why. */
    void loadFile (const juce::File& file);

    /** Sets every item's Hold but this one's (Shift on Hold). */
    void setHoldOfOtherItems (ParameterRandomizerItem& item, bool held);

    /** Removes the item of that parameter. */
    void removeItem (int parameterIndex);

    /** Scrolls the list so that the item's top shows, when it is out of view. */
    void scrollToItem (ParameterRandomizerItem& item);

    bool isRandomising() const noexcept           { return randomising; }
    bool isCapturing() const                      { return captureSwitch.getToggleState(); }
    RandomParameterListPanel& getList() noexcept  { return list; }

    /** Applies stored values: to the listed items' knobs, else to the plug-in. */
    void applyValues (const std::map<int, float>& values);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::AudioPluginInstance* getPlugin() const;
    void restorePluginState (const juce::XmlElement& stateElement);

    RackSpace* rackspace;
    juce::AudioProcessorGraph::Node* node;
    bool randomising = false;
    bool loading = false;
    juce::Image headerImage;

    RandomParameterListPanel list { *this };
    juce::Viewport viewport;
    juce::TextButton loadButton, saveButton, randomizeButton, removeAllButton;
    juce::Component headerPanel;
    KVToggleSwitch captureSwitch { "tglCapture" };
    KVClickableLabel captureLabel { "labelOpenPluginWhenInserted", "Capture Parameters" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterRandomizerEditorComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRandomizerEditorComponent)
};
