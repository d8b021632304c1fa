#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"

#include <atomic>
#include <functional>
#include <memory>

class EngineContext;
class PitchDetectorAudioProcessor;
class TunerRackSpace;

/**
    The full-window tuner. It owns the tuner rackspace (made on first use), whose pitch
    detector listens to the audio inputs. Switching tuner mode on takes the current and
    the global rackspace off the air, lets the tuner rackspace listen, shows the view
    and refreshes it every 25 ms: the nearest note in large letters, the deviation in
    cents as text and on a needle display, green within the chosen accuracy, orange
    beyond it, and "no signal" in red when the input is too quiet. Every fourth refresh
    (100 ms) the note and the deviation also go to the OSC remote client
    ("/TunerNoteName", "/TunerCentsOffset/SetValue"; "-" and 0.5 when there is nothing
    to report). Any key or mouse press on the view switches tuner mode off and brings
    the rackspaces back.

    The view also edits the tuner's settings, kept in the options: the A4 reference
    (400 ... 480 Hz), the accuracy in cents (1 ... 5) and the input it listens to
    ("Auto detect channel", which hears the loudest input, or one input).

    Threads: message thread, except setTunerMode (false), which a rackspace switch may
    call from the thread that switches (a MIDI input thread): the rackspaces are then
    switched on that thread and the view is updated on the message thread.
*/
class TunerView : public juce::Component,
                  private juce::ComboBox::Listener
{
public:
    explicit TunerView (EngineContext& context);
    ~TunerView() override;

    /** Switches the tuner on or off and, with OSC on, tells the remote client
        ("/TunerView/SetValue" 1 or 0); asking for the mode the view is in changes
        nothing and sends nothing. Asked to go on while a rackspace switch runs, it goes
        on once the switch has ended (the rackspace switched to is then silenced). */
    void setTunerMode (bool on);
    bool isTunerMode() const noexcept   { return tunerMode.load(); }

    /** The mode last asked for: tuner mode asked for during a switch is not on yet, and
        goes on only if no one has asked for it off meanwhile. */
    bool isTunerModeWanted() const noexcept   { return modeWanted.load(); }

    /** The tuner rackspace, made on first use. */
    TunerRackSpace& getTunerRackSpace();

    /** The tuner rackspace's detector (null when the rackspace could not make one). */
    PitchDetectorAudioProcessor* getPitchDetector();

    /** Told on the message thread after the mode changed (the main panel sets its
        tuner button). */
    std::function<void (bool on)> onTunerModeChanged;

    /** Fills the input selector for the active inputs and selects the stored choice. */
    void refreshInputChoices();

    /** One refresh (the timer calls it every 25 ms while tuner mode is on): one analysis;
        every fourth call updates the display and the OSC client. */
    void refreshStep();

    /** The deviation shown: the most frequent of the last four rounded readings with a
        signal (the smallest of equally frequent ones). */
    int getShownDeviation() const noexcept   { return shownDeviation; }

    /** The most frequent value of the readings, the smallest among equally frequent ones
        (0 for none). */
    static int mostFrequent (const juce::Array<int>& readings);

    /** The needle display: the deviation it eases towards, drawn with a bar in the
        in-tune or out-of-tune colour and a needle. */
    class TunerCentsDisplay : public juce::Component,
                              private juce::Timer
    {
    public:
        TunerCentsDisplay();

        /** 2^31 or more: no value (the needle disappears). */
        static constexpr float noValue = 2147483648.0f;

        /** Sets the target; with ease the needle moves towards it in 30 ms steps. */
        void setTarget (float deviation, bool ease);
        float getTarget() const noexcept      { return target; }
        float getDisplayed() const noexcept   { return displayed; }

        void setAccuracy (int cents) noexcept  { accuracy = cents; }
        int getAccuracy() const noexcept       { return accuracy; }

        /** One easing step (what the display's timer runs). */
        void easeStep();

        void paint (juce::Graphics&) override;

        static constexpr juce::uint32 needleColour = 0xff8b0000, inTuneColour = 0xff228b22, outOfTuneColour = 0xffff8c00;

    private:
        void timerCallback() override   { easeStep(); }

        float target = 0.0f, displayed = 0.0f;
        int accuracy = 5;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerCentsDisplay)
    };

    //==============================================================================
    juce::ComboBox& getInputSelector() noexcept                      { return inputSelection; }
    juce::Label& getNoteLabel() noexcept                             { return note; }
    juce::Label& getCentsLabel() noexcept                            { return cents; }
    KVTouchKeypad::DblLabelWithDialpad& getA4Field() noexcept        { return a4Field; }
    KVTouchKeypad::IntLabelWithDialpad& getAccuracyField() noexcept  { return accuracyField; }
    TunerCentsDisplay& getCentsDisplay() noexcept                    { return centsDisplay; }

    /** What the A4 and accuracy fields do with an entered value. */
    void a4Entered (double hertz);
    void accuracyEntered (double cents);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void switchOn();
    void switchOff();
    void showModeOnMessageThread (bool on);
    void sendOSC (const juce::OSCMessage& message) const;
    bool oscEnabled() const;
    void showA4 (double hertz);

    struct RefreshTimer : juce::Timer
    {
        explicit RefreshTimer (TunerView& v) : view (v) {}
        void timerCallback() override   { view.refreshStep(); }
        TunerView& view;
    };

    static constexpr int refreshPeriodMs = 25, readingsPerUpdate = 4;

    /** How often tuner mode asked for during a rackspace switch looks again whether the
        switch has ended. */
    static constexpr int switchWaitMs = 10;

    EngineContext& context;
    std::unique_ptr<TunerRackSpace> tuner;
    std::atomic<bool> tunerMode { false }, modeWanted { false };
    juce::CriticalSection modeLock;   // one mode change at a time, whichever thread asks
    RefreshTimer refreshTimer { *this };
    int tickCounter = 0;
    juce::Array<int> history;
    int shownDeviation = 0;

    KVTouchKeypad::DblLabelWithDialpad a4Field { "lblFreq", "440.0" };
    KVTouchKeypad::IntLabelWithDialpad accuracyField { "lblAccuracy", "5" };
    juce::Label note { "lblNote", "A#" }, cents { "lblCents", "cents" };
    juce::ComboBox inputSelection { "cbInputSelection" };
    juce::Label tunedWithin { "new label", "Show tuned within +/-" }, accuracyUnit { "new label", "cents" };
    TunerCentsDisplay centsDisplay;
    juce::Label plusFifty { "new label", "+50" }, minusFifty { "new label", "-50" }, zero { "new label", "0" };
    juce::Label hertzUnit { "new label", "Hz" }, a4Name { "new label", "A" };
    juce::Label exitHint { "new label", "PRESS ANY KEY OR MOUSE BUTTON TO EXIT" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (TunerView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};
