#pragma once

#include "widgets/KVVisualScaleEditor.h"
#include "widgets/WidgetValueModel.h"

#include <juce_core/juce_core.h>

#include <memory>

class VantorWidget;

/**
    What a widget's value is besides the number itself (which the engine's PanelWidget
    holds): the scale curve the performer edits, the value road's state that threads
    touch (WidgetValueModel: the plain curve, the controller settings, the echo window,
    the work handed to the message thread), the double-click value, the link group the
    value is shared with, and the value's place in the rackspace's variations.

    Link groups. A link group passes a new value to its other members on the message
    thread; each member then writes it once. Every member owes at most one echo per
    waiting group value (linkSuppressCount), which its write of that value takes back,
    so the counts return to 0 whatever the order of the updates. Link groups are walked
    and edited on the message thread only.

    Threads: message thread, except the model (see WidgetValueModel).
*/
class WidgetValue
{
public:
    explicit WidgetValue (VantorWidget& owner);
    ~WidgetValue();

    /** The value road's state that threads touch. */
    WidgetValueModel& getModel() noexcept               { return model; }
    const WidgetValueModel& getModel() const noexcept   { return model; }

    /** The curve the performer edits; each change is copied to the model's plain curve. */
    KVVisualScaleEditor& getScaleEditor() noexcept               { return *scaleEditor; }
    const KVVisualScaleEditor& getScaleEditor() const noexcept   { return *scaleEditor; }

    /** Puts the value scale back to a straight line over the whole range. */
    void resetScale();

    /** The middle of the curve's output range (percent): pseudo-parameters above it are on. */
    double getCurveMiddle() const;

    float getPreviousValue() const noexcept   { return model.getPreviousValue(); }
    double getResetValue() const noexcept     { return model.getResetValue(); }

    //==============================================================================
    // Link groups
    /** Joins a link group: 0 done, -1 a member is bound to the same parameter, -2 refused
        (no rackspace, an empty name, the current group, a button of a radio group). */
    int setLinkGroup (const juce::String& name);
    void leaveLinkGroup();
    const juce::String& getLinkGroup() const noexcept   { return groupName; }
    int getLinkSuppressCount() const noexcept           { return model.handOff().linkSuppressCount.load(); }

    /** Another member of the group is bound to that node and parameter. */
    bool hasLinkedWidgetOnParameter (const juce::String& name, juce::uint32 node, int parameter) const;

    //==============================================================================
    // Variations
    /** Stores the value in the current variation (and in all of them when the widget
        ignores variations). */
    void storeInVariations (float newValue);

    /** The widget sets its value when the gig is loaded: every variation's load value
        is taken from what it stores. */
    void setUpdateOnLoadGig (bool shouldUpdate);

    /** How many times the value reached the script and extensions. */
    int getNotificationCount() const noexcept   { return notificationCount; }
    void countNotification() noexcept           { ++notificationCount; }

    //==============================================================================
    /** Marks this thread's write of the widget's parameter while it runs; nested when the
        thread is already writing it. No allocation: a write runs on MIDI and OSC threads
        too. */
    class ParameterWriteScope
    {
    public:
        explicit ParameterWriteScope (const VantorWidget& w) noexcept;
        ~ParameterWriteScope();
        bool isNested() const noexcept   { return nested; }

    private:
        bool nested = false;
        JUCE_DECLARE_NON_COPYABLE (ParameterWriteScope)
    };

private:
    VantorWidget& widget;
    WidgetValueModel model;
    std::unique_ptr<KVVisualScaleEditor> scaleEditor;
    juce::String groupName;
    int notificationCount = 0;

    JUCE_DECLARE_NON_COPYABLE (WidgetValue)
};
