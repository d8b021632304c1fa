#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class EngineContext;
class TunerRackSpace;

/**
    The process-wide tuner view, hidden until the performer shows it. It owns the
    tuner rackspace (made on first use): switching tuner mode on silences the current
    and the global rackspace and lets the tuner rackspace listen to the inputs; any key
    or mouse press on the view switches it off and brings them back. The input
    selector chooses what the detector hears ("Auto detect channel" or one input) and
    stores the choice in the options.

    The pitch detector is still the stand-in that reports no signal, so the view shows
    "no signal" while the tuner listens.

    Threads: message thread.
*/
class TunerView : public juce::Component,
                  private juce::ComboBox::Listener
{
public:
    explicit TunerView (EngineContext& context);
    ~TunerView() override;

    /** Switches the tuner on or off and, with OSC on, tells the remote client
        ("/TunerView/SetValue" 1 or 0); asking for the mode the view is in changes
        nothing and sends nothing. */
    void setTunerMode (bool on);
    bool isTunerMode() const noexcept   { return tunerMode; }

    /** The tuner rackspace, made on first use. */
    TunerRackSpace& getTunerRackSpace();

    /** Told after the mode changed (the main panel sets its tuner button). */
    std::function<void (bool on)> onTunerModeChanged;

    /** The input selector ("Auto detect channel", "Use channel 1", ...). */
    juce::ComboBox& getInputSelector() noexcept   { return inputSelection; }

    /** Fills the input selector for the active inputs and selects the stored choice. */
    void refreshInputChoices();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    bool tunerMode = false;
    EngineContext& context;
    std::unique_ptr<TunerRackSpace> tuner;
    juce::ComboBox inputSelection { "cbInputSelection" };
    juce::Label note { "lblNote", {} }, cents { "lblCents", "cents" }, exitHint { "new label", "PRESS ANY KEY OR MOUSE BUTTON TO EXIT" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};
