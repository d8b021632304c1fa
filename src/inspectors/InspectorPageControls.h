#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

class EngineContext;

/**
    What the widget inspector's pages share in building their controls and in reporting
    their edits.

    Threads: message thread.
*/
class InspectorPageControls
{
public:
    /** A control of a page at its fixed place, with its tooltip (empty: none). */
    struct Placed
    {
        juce::Component* component;
        int x, y, width, height;
        const char* tooltip;
    };

    /** Places each control on the page and shows it; labels get the pages' plain
        15-point font, are not editable and take the justification; switches lose
        their own text (the label beside them is their caption). */
    static void place (juce::Component& page, std::initializer_list<Placed> controls, juce::Justification labelJustification);

    /** Marks the gig as changed, as every click on a page does. */
    static void markGigChanged (EngineContext&);
};
