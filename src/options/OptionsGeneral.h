#pragma once

#include "options/ChannelSelectorListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The General page of the options window: start-up, advanced and metronome options.

    The page reads its options when it is built and writes them when it is destroyed
    (the window closes); while the window is open a change only alters the controls.
    Exceptions: the metronome outputs list stores and re-routes at each tick, and
    "Check Now" asks the update checker at once. During shut-down only the predictive
    loading limit and switch, "autoAssignPC", "noPrompts" and "noCrashRep" are written.

    Every control carries the component name tests and the look refer to
    ("chkScanOnStartup", "sliderMaxDynamicRackspaces", "pnlMetronomeChannels" ...).

    Threads: message thread.
*/
class OptionsGeneral : public juce::Component,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public juce::ComboBox::Listener
{
public:
    using ChannelSelectorListBox = ::ChannelSelectorListBox;

    explicit OptionsGeneral (EngineContext& context);
    ~OptionsGeneral() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setLastGigOptionsVisible (bool reloadLastGig);
    void setPredictiveLoadingLimitVisible (bool on);

    /** The master trim level label of a slider value 0..1000 ("0dB", "-6.5dB", "-∞"). */
    static juce::String formatTrimLevel (double sliderValue);

    /** The predictive-loading limit: odd whole numbers 1..49. */
    static bool isValidLimitEntry (const juce::String& text);
    /** One step of the limit field from value by step, always to an odd value in 1..49. */
    static int stepLimit (int value, int step);

    static constexpr const char* builtInSoundText = "Korvane built in sound";
    static constexpr const char* missingSoundTooltip = "This file is missing. Default sound will be used instead.";

private:
    EngineContext& context;
    struct Controls;
    std::unique_ptr<Controls> controls;

    void showSound (juce::Label& label, const juce::String& path, const juce::String& ownTooltip);
    void chooseSound (juce::Label& label, const char* optionKey, const juce::String& ownTooltip);
    juce::String soundPathOf (const juce::Label& label) const;
    void storeAtClose();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsGeneral)
};
