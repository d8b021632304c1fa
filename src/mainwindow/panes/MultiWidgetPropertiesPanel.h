#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RackView;
class VantorWidget;

/**
    The "Multi Widget Properties" page of the front view's properties area, shown while
    several widgets of a panel are selected in edit mode. Its ten buttons align, centre,
    distribute and size the selected widgets and give them the same caption height; a
    legend reminds the performer of the panel's further shortcut keys (the panel handles
    those keys itself).

    The first selected widget is the reference of every operation. Align, distribute and
    same size are the panel view's own operations (with their undo steps); centring and
    same-sized captions are done here, record no undo step and mark the rackspace
    changed. After any button the first widget's panel takes the keyboard focus, so the
    legend's keys act at once.

    The selection and its view are handed over by the front view on every change of the
    selection and held weakly: a view or widget deleted meanwhile is simply gone.

    Threads: message thread.
*/
class MultiWidgetPropertiesPanel : public juce::Component,
                                   private juce::Button::Listener
{
public:
    enum Operation
    {
        alignTop, alignLeft, alignBottom, alignRight,
        centreHorizontally, centreVertically,
        distributeHorizontally, distributeVertically,
        sameSize, captionsSameSize,
        numOperations
    };

    MultiWidgetPropertiesPanel();
    ~MultiWidgetPropertiesPanel() override;

    /** Takes the view's new selection (null or empty: none) and enables the buttons
        that fit it: the four align buttons with two or more widgets, same size when
        they are also all of one kind, the distribute buttons with three or more. */
    void setSelection (RackView* view, const juce::Array<VantorWidget*>* selectedWidgets);

    /** The button of an operation. */
    juce::Button& getButton (Operation op) noexcept   { return *buttons[op]; }

    /** Centres every other widget on the first one's horizontal (y) or vertical (x)
        centre line, kept inside its panel. Nothing with fewer than two. */
    static void centreOnLine (const juce::Array<VantorWidget*>& widgets, bool horizontalLine);

    /** Gives every other widget the first one's caption height in pixels; a widget
        smaller than that keeps its own. Nothing with fewer than two. */
    static void makeCaptionsSameSize (const juce::Array<VantorWidget*>& widgets);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void perform (Operation op);
    juce::Array<VantorWidget*> liveSelection() const;
    void addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification);

    juce::Component::SafePointer<RackView> view;
    juce::Array<juce::Component::SafePointer<VantorWidget>> selection;

    juce::Label title { "lblProperties", "Widgets alignment and distribution" };
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::ImageButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiWidgetPropertiesPanel)
};
