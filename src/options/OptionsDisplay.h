#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The Display page of the options window: plug-in editor windows, channels drawn on
    blocks, touch keypad, full screen, tooltips, hints, name sizes, widget indications,
    fonts, hippy mode, silenced warnings and the graphics engine.

    The number fields, "Hide all tooltips", the hippy-mode switch, the buttons and the
    engine act at once; the other switches are written when the page is destroyed.
    The page keeps no copy of an option: the store and its controls hold everything.

    Every control carries the component name tests and the look refer to
    ("tglKeepPluginsOnTop", "sliderTooltipDelay", "cbGraphicEngines" ...).

    Threads: message thread.
*/
class OptionsDisplay : public juce::Component,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener
{
public:
    explicit OptionsDisplay (EngineContext& context);
    ~OptionsDisplay() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void setExcludeLabelsVisible (bool visible);
    void updateTooltipDelayVisibility();

    /** Gives every widget of every rackspace, then of the global rackspace, the
        default sans-serif font at its current height. */
    void resetAllWidgetFonts();

private:
    EngineContext& context;
    struct Controls;
    std::unique_ptr<Controls> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsDisplay)
};
