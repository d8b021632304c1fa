#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The content component of the options window.

    This is the minimal form that the options dialogs subsystem will replace: the
    class by which the rest of the system recognises the open options window.

    Threads: message thread.
*/
class OptionsDialog : public juce::Component
{
public:
    OptionsDialog();
    ~OptionsDialog() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsDialog)
};
