#pragma once

#include "widgets/VantorWidget.h"

/**
    The label widget.

    This is the minimal form that the widgets subsystem will replace.

    Threads: message thread.
*/
class VantorLabel : public VantorWidget
{
public:
    explicit VantorLabel (RackSpace* owner);
    ~VantorLabel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorLabel)
};
