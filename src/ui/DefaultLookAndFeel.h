#pragma once

#include "ui/VantorLookAndFeel.h"

/**
    The system's default look-and-feel, a member of the application object and the
    default of every window.

    This is the minimal form that the UI toolkit will replace: a dark colour scheme.
*/
class DefaultLookAndFeel : public VantorLookAndFeel
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};
