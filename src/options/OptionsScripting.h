#pragma once

#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The Scripting page of the options window: eight on/off settings of KVScript.

    The switches show the stored values of the moment the page is built. Nothing is
    written while the window is open; the destructor writes all eight keys (changed or
    not) and copies the three compiler and run-time settings into their process-wide
    flags, which the compile and script threads read.

    Threads: message thread.
*/
class OptionsScripting : public juce::Component,
                         public juce::Button::Listener
{
public:
    OptionsScripting();
    ~OptionsScripting() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** One line of the page. */
    struct Line
    {
        const char* key;
        bool defaultValue;
        const char* caption;
        const char* tooltip;
    };

    /** The lines top to bottom. */
    static const std::vector<Line>& getLines();

    /** The switch of a key (null for a key not on the page); for tests. */
    juce::Button* getSwitch (const juce::String& key);

private:
    juce::Label heading;
    juce::OwnedArray<KVToggleSwitch> switches;
    juce::OwnedArray<KVClickableLabel> captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsScripting)
};
