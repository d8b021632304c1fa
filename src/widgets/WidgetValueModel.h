#pragma once

#include "widgets/WidgetScaleCurve.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class RackSpace;

/**
    What a widget's value road keeps besides the value itself (which the engine's
    PanelWidget base holds): the plain scale curve the parameter is written through,
    the previous value, how a learned controller moves the widget (inversion, the rig's
    polarity, the relative modes, jump or catch, and the catch state), the window in
    which the plug-in's echo of the widget's own write is dropped, the double-click
    value, a processor bound directly, and the work other threads hand to the message
    thread (HandOff).

    It holds no Component and calls none: every member may be read and written on the
    message thread, the MIDI input threads and the OSC receiver (atomics), except the
    direct binding, which is set and read on the message thread.
*/
class WidgetValueModel
{
public:
    WidgetValueModel() = default;

    //==============================================================================
    /** The curve the value goes through to the parameter (any thread). */
    WidgetScaleCurve& getCurve() noexcept               { return curve; }
    const WidgetScaleCurve& getCurve() const noexcept   { return curve; }

    /** The parameter value (0..1) for a widget value, and whether a pseudo-parameter
        (bypass, editor) is then on. Any thread; never locks or allocates. */
    struct ParameterValue
    {
        double value = 0.0;
        WidgetScaleCurve::Sample curve;

        /** Whether a pseudo-parameter (bypass, editor) is on at this value. */
        bool isOn() const noexcept   { return value * 100.0 > curve.middle(); }
    };

    ParameterValue parameterValueFor (float widgetValue, bool withRange = true) const noexcept
    {
        ParameterValue p;
        const auto input = (double) widgetValue * 100.0;

        if (withRange)
            p.curve = curve.sample (input);
        else
            p.curve.output = curve.output (input);   // isOn() is then not asked

        p.value = juce::jlimit (0.0, 1.0, p.curve.output / 100.0);
        return p;
    }

    //==============================================================================
    float getPreviousValue() const noexcept   { return previousValue.load (std::memory_order_relaxed); }
    void setPreviousValue (float v) noexcept  { previousValue.store (v, std::memory_order_relaxed); }

    //==============================================================================
    // A learned controller
    bool isMidiInverted() const noexcept          { return invertMIDI.load(); }
    void setMidiInverted (bool b) noexcept        { invertMIDI = b; }
    bool isOSCInverted() const noexcept           { return invertOSC.load(); }
    void setOSCInverted (bool b) noexcept         { invertOSC = b; }
    bool isRigPolarityInverted() const noexcept   { return rigPolarityInverted.load(); }
    void setRigPolarityInverted (bool b) noexcept { rigPolarityInverted = b; }

    /** True when a value to or from the MIDI controller is turned over (the widget's
        own inversion and the rig's polarity cancel out). */
    bool turnsMidiOver() const noexcept           { return invertMIDI.load() != rigPolarityInverted.load(); }

    /** 0 absolute, 1 offset, 2 signed 1 bit, 3 signed 2 bit, 4 two's complement. */
    int getRelativeMode() const noexcept          { return relativeMode.load(); }
    void setRelativeMode (int mode) noexcept      { relativeMode = mode; }

    /** 0 jump, 1 catch. */
    int getMoveBehaviour() const noexcept         { return moveBehaviour.load(); }
    void setMoveBehaviour (int behaviour) noexcept { moveBehaviour = behaviour; }

    /** A value was set from elsewhere: the next controller value has to catch it again. */
    void restartCatch() noexcept
    {
        catchPending = true;
        caught = false;
        firstMidiValueAfterSet = -1.0f;
    }

    /** Whether a controller value x (0..1, already turned over) moves a widget now at
        current, under the move behaviour and the catch state (which it advances). */
    bool controllerMoves (float current, float x) noexcept
    {
        const auto behaviour = moveBehaviour.load();
        return behaviour == 0 || (behaviour == 1 && catches (current, x));
    }

    /** The value a controller value x gives under the relative mode, from current. */
    float applyRelativeMode (float current, float x) const noexcept
    {
        const auto mode = relativeMode.load();
        return mode == 0 ? (float) juce::jlimit (0.0, 1.0, (double) x) : applyRelative (mode, current, x);
    }

    //==============================================================================
    // The plug-in's echo of the widget's own write
    juce::uint32 getEchoWindowMs() const noexcept     { return echoWindowMs; }
    juce::uint32 getLastSelfSetTime() const noexcept  { return lastSelfSetTime.load(); }
    void setLastSelfSetTime (juce::uint32 ms) noexcept { lastSelfSetTime = ms; }
    void markSelfSet() noexcept                       { lastSelfSetTime = juce::Time::getMillisecondCounter(); }

    /** True for a report inside the window after the widget's own write; a report
        after it ends the window. */
    bool isEchoOfOwnWrite() noexcept;

    //==============================================================================
    double getResetValue() const noexcept         { return resetValue.load(); }
    void setResetValue (double v) noexcept        { resetValue = juce::jlimit (0.0, 1.0, v); }

    //==============================================================================
    // A processor bound directly (block editors, channel strips). Message thread.
    void setDirectProcessor (juce::AudioProcessor* processor, RackSpace* owner, juce::uint32 ownerNodeId);

    /** Binds the processor alone: no owner to check, and the widget stays a panel
        widget (no change gestures). */
    void setBoundProcessor (juce::AudioProcessor* processor) noexcept   { plugin = processor; }

    /** The processor, unless its owner no longer holds it as that node. */
    juce::AudioProcessor* getDirectProcessor() const
    {
        return plugin == nullptr || ! directOwnerGiven ? plugin : getProcessorFromOwner();
    }

    /** True once a processor was bound directly (the widget then has no panel). */
    bool isDirectlyBound() const noexcept         { return directProcessorMode; }

    /** The processor as it was bound, whether its owner still holds it or not. */
    juce::AudioProcessor* getBoundDirectProcessor() const noexcept   { return plugin; }

    //==============================================================================
    /** Work other threads hand to the message thread, each taken by the widget's next
        update there. */
    struct HandOff
    {
        static constexpr float nothingQueued = -1.0f;

        std::atomic<double> queuedValue { nothingQueued };     ///< double: the display offset keeps every bit of the value
        std::atomic<float> pendingSetValue { nothingQueued };
        std::atomic<float> linkedValue { nothingQueued };       ///< a value from the link group, to write
        std::atomic<bool> inLinkGroup { false };
        std::atomic<float> pendingNotification { nothingQueued };
        std::atomic<float> pendingPropagation { nothingQueued };
        std::atomic<bool> updateRequested { false };
        std::atomic<int> pendingEditorSwitch { -1 };            ///< 1 open, 0 close the bound block's editor
        std::atomic<bool> rigSettingsChanged { false };         ///< a rig set the mode or polarity, for the inspector
        std::atomic<bool> assignmentChanged { false };          ///< learned on a MIDI thread, to announce
        std::atomic<int> linkSuppressCount { 0 };               ///< group echoes this widget still owes
    };

    HandOff& handOff() noexcept               { return work; }
    const HandOff& handOff() const noexcept   { return work; }

private:
    // The slow halves of the calls above: the catch state, a relative mode, and the
    // check that the direct processor's owner still holds it.
    bool catches (float current, float x) noexcept;
    float applyRelative (int mode, float current, float x) const noexcept;
    juce::AudioProcessor* getProcessorFromOwner() const;

    WidgetScaleCurve curve;
    std::atomic<float> previousValue { 0.0f };

    std::atomic<bool> invertMIDI { false }, invertOSC { false }, rigPolarityInverted { false };
    std::atomic<int> relativeMode { 0 };
    std::atomic<int> moveBehaviour { 0 };
    std::atomic<bool> catchPending { true }, caught { false };
    std::atomic<float> firstMidiValueAfterSet { -1.0f };

    static constexpr juce::uint32 echoWindowMs = 150;
    std::atomic<juce::uint32> lastSelfSetTime { 0 };

    std::atomic<double> resetValue { 0.0 };

    juce::AudioProcessor* plugin = nullptr;
    bool directProcessorMode = false;
    juce::WeakReference<RackSpace> directOwner;
    juce::uint32 directOwnerNodeId = 0;
    bool directOwnerGiven = false;

    HandOff work;

    JUCE_DECLARE_NON_COPYABLE (WidgetValueModel)
};
