/*
 * Takes the gig's rackspaces off the air while tuner mode is on and shows what the tuner
 * rackspace's detector hears. setTunerMode records the request, then defers it or carries it out
 * under two locks, and leaves the visible part to showModeOnMessageThread, which starts or stops
 * the refresh timer. On a tick, refreshStep passes a reading through a short history to the
 * labels, the needle and the OSC client. The tuner rackspace is built on first need; building it
 * fills the input selector, whose notification connects the input.
 */
#include "internalplugins/TunerView.h"
#include "engine/RackSpacePlayback.h"

#include "base/KVOptionsFile.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/TunerRackSpace.h"
#include "osc/OSCServer.h"

#include <cmath>

namespace
{
    const juce::Colour background (0xff2a2a2a);
    const juce::Colour noSignal (0xffff0000);
    const juce::Colour scaleText (0xff808080);
    // The exit hint and the reference frequency's "A" and "Hz" are read from across the
    // stage: grey as the scale's figures (white at 1/8 was lost on the background).
    const juce::Colour hintText (scaleText);
    const juce::Colour scaleLines (0xfff5f5f5);
    // Green bright enough to read on the background (0xff008000 stood at 2.8:1).
    const juce::Colour a4AtConcertPitch (0xff00a000);
    const juce::Colour a4Elsewhere (0xffff8c00);
    const juce::String fieldCharacters ("-1234567890.:");

    juce::Font regular (float height)   { return juce::Font (height, juce::Font::plain); }

    // Saves at once instead of waiting for some later save, so a setting entered on stage is
    // written when it is made. Options that are not a KVOptionsFile just take the value.
    void storeOption (EngineContext& context, const char* key, const juce::var& value)
    {
        auto& options = context.getOptions();
        options.setValue (key, value);

        // The options file's own save writes it whole (the base class's does not).
        if (auto* file = dynamic_cast<KVOptionsFile*> (&options))
            file->saveIfNeeded();
    }
}

//==============================================================================
TunerView::TunerCentsDisplay::TunerCentsDisplay()
{
    setOpaque (true);
    // Clicks on the needle display fall through to the view behind it, whose mouseDown leaves
    // tuner mode.
    setInterceptsMouseClicks (false, false);
}

// Takes over the target at once but leaves the displayed value to easeStep. The view sets a new
// target every 100 ms at most, so about three steps of 30 ms run before the next one arrives.
void TunerView::TunerCentsDisplay::setTarget (float deviation, bool ease)
{
    target = deviation;
    repaint();

    if (ease)
        startTimer (30);
}

void TunerView::TunerCentsDisplay::easeStep()
{
    // The timer serves as a one-shot: it is stopped here and started again below only while the
    // needle still has some way to go, so a resting needle costs no timer calls.
    stopTimer();

    // Easing needs two real values. If either one is noValue, a tenth of the distance would be a
    // meaningless jump of millions of cents, so the else branch goes straight to the target.
    if (target < noValue && displayed < noValue)
    {
        // A step covers a tenth of the remaining distance: from 0 towards 10 the needle stands at
        // 1.0, then 1.9, then 2.71. Such a series never quite arrives, so within 0.1 cent it snaps
        // to the target, which also lets the comparison below end the easing.
        if (target - displayed > 0.1f)
            displayed += (target - displayed) / 10.0f;
        else if (displayed - target > 0.1f)
            displayed -= (displayed - target) / 10.0f;
        else
            displayed = target;

        repaint();

        if (displayed != target)
            startTimer (30);
    }
    else
    {
        displayed = target;
        repaint();
    }
}

void TunerView::TunerCentsDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (background);

    // The scale: the centre, a small tick every 2 cents up to 8, a large one every 10.
    g.setColour (scaleLines);
    // Three pixels wide and starting one left of the middle, so that the line is centred on w / 2
    // just like the needle, which covers it at 0 cents.
    g.fillRect (w / 2 - 1, (int) ((float) h / 2.0f - 0.375f * (float) h), 3, (int) (0.75f * (float) h));

    // The pixel distance is an integer division made before multiplying by k, which keeps the
    // ticks evenly spaced: a display 536 wide gets (536 - 48) / 50 = 9 pixels for 2 cents, so
    // ticks at 9, 18, 27 and 36 on both sides.
    for (int k = 1; k <= 4; ++k)
        for (int side : { -1, 1 })
            g.fillRect (w / 2 + side * k * ((w - 48) / 50), h / 2 - h / 8, 1, (h / 2) / 2);

    for (int k = 1; k <= 5; ++k)
        for (int side : { -1, 1 })
            g.fillRect (w / 2 + side * k * ((w - 48) / 10), (int) (0.25f * (float) h), 1, (int) (0.5f * (float) h));

    // Without a value the scale stays but bar and needle are left out; the arithmetic below would
    // otherwise turn 2^31 cents into a position no int can hold.
    if (displayed >= noValue)
        return;

    // 50 cents span half the width less 24 pixels.
    const float halfScale = (float) (w / 2 - 24);
    // The colour follows the target, not the moving needle, so it agrees with the note and cents
    // labels from the first frame. The limit itself counts as in tune: with an accuracy of 5, a
    // target of -5 is green.
    const bool inTune = (float) accuracy >= std::abs (target);
    g.setColour (juce::Colour (inTune ? inTuneColour : outOfTuneColour).withAlpha ((juce::uint8) 0x7f));

    // For a width of 536 the half scale is 268 - 24 = 244 pixels, so 25 cents give a bar of 122
    // pixels. Larger deviations than 50 run into the 24 pixel margin and are then clipped by the
    // component's edge.
    const int length = (int) (std::abs (displayed) / 50.0f * halfScale);

    if (displayed > 0.0f)
        g.fillRect (w / 2, 0, length, h);
    else if (displayed < 0.0f)
        g.fillRect (w / 2 - length, 0, length, h);

    g.setColour (juce::Colour (needleColour));
    g.fillRect ((int) (displayed / 50.0f * halfScale) + w / 2 - 1, 0, 3, h);
}

//==============================================================================
TunerView::TunerView (EngineContext& engineContext)
    : context (engineContext)
{
    LifecycleTrace::created ("TunerView");

    auto addText = [this] (juce::Label& label, float height, juce::Justification justification)
    {
        label.setFont (regular (height));
        label.setJustificationType (justification);
        addAndMakeVisible (label);
    };

    auto addTexts = [this] (std::initializer_list<juce::Label*> labels, juce::Colour colour)
    {
        for (auto* label : labels)
        {
            label->setFont (regular (15.0f));
            label->setColour (juce::Label::textColourId, colour);
            addAndMakeVisible (label);
        }
    };

    a4Field.setTooltip ("A4 Frequency");
    a4Field.setFont (regular (16.0f));
    a4Field.setJustificationType (juce::Justification::centred);
    a4Field.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    a4Field.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
    addAndMakeVisible (a4Field);

    addText (note, 220.0f, juce::Justification::centred);
    addText (cents, 28.0f, juce::Justification::centred);

    inputSelection.setJustificationType (juce::Justification::centredLeft);
    inputSelection.setEditableText (false);
    inputSelection.setTextWhenNothingSelected ({});
    inputSelection.setTextWhenNoChoicesAvailable ("(no choices)");
    // The listener is in place before there are any items: refreshInputChoices relies on its
    // notification to connect the detector.
    inputSelection.addListener (this);
    addAndMakeVisible (inputSelection);

    addText (tunedWithin, 15.0f, juce::Justification::centredRight);
    addText (accuracyUnit, 15.0f, juce::Justification::centredLeft);

    addAndMakeVisible (centsDisplay);

    plusFifty.setJustificationType (juce::Justification::bottomRight);
    minusFifty.setJustificationType (juce::Justification::bottomRight);
    zero.setJustificationType (juce::Justification::centredBottom);

    addTexts ({ &plusFifty, &minusFifty, &zero }, scaleText);

    accuracyField.setTooltip ("View will be green within this number of cents");
    accuracyField.setFont (regular (15.0f));
    accuracyField.setJustificationType (juce::Justification::centred);
    accuracyField.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
    addAndMakeVisible (accuracyField);

    hertzUnit.setJustificationType (juce::Justification::centredLeft);
    a4Name.setJustificationType (juce::Justification::centredLeft);
    exitHint.setJustificationType (juce::Justification::centred);

    addTexts ({ &hertzUnit, &a4Name, &exitHint }, hintText);

    // Being opaque is a promise to JUCE that paint covers the whole area, which its fillAll keeps;
    // what lies behind the view is then not drawn.
    setOpaque (true);

    accuracyField.setRange (1.0, 5.0, fieldCharacters);
    accuracyField.setDragSensitivity (250.0f);
    // Set silently and before onValueEntered is assigned, so that showing the stored value does
    // not write it back to the options.
    accuracyField.setValue (context.getIntOption (OptionKeys::tunerAccuracy), juce::dontSendNotification);
    accuracyField.onValueEntered = [this] (juce::String, double value) { accuracyEntered (value); };

    a4Field.setRange (400.0, 480.0, fieldCharacters);
    a4Field.setDragSensitivity (150.0f);
    // A fraction in the stored text is dropped: "441.7" is shown as 441.
    showA4 (std::trunc (context.getStringOption (OptionKeys::tunerA4Freq).getDoubleValue()));
    a4Field.onValueEntered = [this] (juce::String, double value) { a4Entered (value); };

    // A click on any label but the two fields reaches the view, which leaves tuner mode.
    for (auto* label : { &note, &cents, &tunedWithin, &accuracyUnit, &plusFifty, &minusFifty, &zero, &hertzUnit, &a4Name, &exitHint })
        label->setInterceptsMouseClicks (false, false);

    // Needed for keyPressed, which is one of the ways out of tuner mode.
    setWantsKeyboardFocus (true);
    // The first size also runs resized, so it comes after the children have been set up.
    setSize (600, 400);
}

TunerView::~TunerView()
{
    // Stopped first, because a refresh would reach for the rackspace that is taken down below, and
    // getTunerRackSpace would even build a new one.
    refreshTimer.stopTimer();
    inputSelection.removeListener (this);

    if (tuner != nullptr && tuner->isActive())
        tuner->deactivate (true, false);

    tuner.reset();
    LifecycleTrace::deleted ("TunerView");
}

TunerRackSpace& TunerView::getTunerRackSpace()
{
    if (tuner == nullptr)
    {
        // Building a rackspace marks the gig changed; the tuner is no part of the gig.
        auto* gig = context.findGig();
        // The flag is read before the rackspace is built, so that only a mark made by the building
        // is removed. A gig that already had unsaved changes keeps its flag.
        const bool gigChanged = gig != nullptr && gig->hasChangedSinceSaved();

        tuner = std::make_unique<TunerRackSpace> (context);
        // Must follow the assignment to tuner: the selection made in there calls comboBoxChanged,
        // which calls getTunerRackSpace again. With the pointer set, that inner call just returns
        // the rackspace; otherwise it would build another one without end.
        refreshInputChoices();

        if (gig != nullptr && ! gigChanged && gig->hasChangedSinceSaved())
            gig->setChangedFlag (false);
    }

    return *tuner;
}

PitchDetectorAudioProcessor* TunerView::getPitchDetector()
{
    return getTunerRackSpace().pitchDetector;
}

void TunerView::refreshInputChoices()
{
    const int inputs = context.getNumActiveInputChannels();
    int stored = context.getIntOption (OptionKeys::tunerInputChannel);

    // A choice stored with a larger device may no longer exist: channel 4 with 2 inputs falls back
    // to 0, auto detection. As the selection below is announced, comboBoxChanged also stores that
    // 0.
    if (stored < 0 || stored > inputs)
        stored = 0;

    // Clearing drops the selection too, so the selection below counts as a change and is announced
    // even if it is the same choice as before.
    inputSelection.clear (juce::dontSendNotification);
    inputSelection.addItem ("Auto detect channel", 1);

    // Item ids start at 1 because JUCE reserves 0 for no selection. The index is what matters: it
    // equals the number connectInputChannel expects, 0 for auto and n for input n.
    for (int n = 1; n <= inputs; ++n)
        inputSelection.addItem ("Use channel " + juce::String (n), n + 1);

    // Announced like a choice of the performer's: the detector gets its input.
    inputSelection.setSelectedItemIndex (stored, juce::sendNotificationSync);
}

void TunerView::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &inputSelection || inputSelection.getSelectedItemIndex() < 0)
        return;

    const int channel = inputSelection.getSelectedItemIndex();
    getTunerRackSpace().connectInputChannel (channel);
    storeOption (context, OptionKeys::tunerInputChannel, channel);

    // The selector has taken the keyboard focus; without it the view would not see the key press
    // that leaves tuner mode.
    if (isVisible())
        grabKeyboardFocus();
}

void TunerView::showA4 (double hertz)
{
    a4Field.setValue (hertz, juce::dontSendNotification);
    a4Field.setColour (juce::Label::textColourId, hertz == 440.0 ? a4AtConcertPitch : a4Elsewhere);
}

// The field already shows the value, so only its colour is renewed. Asking for the detector builds
// the tuner rackspace if it does not exist yet.
void TunerView::a4Entered (double hertz)
{
    storeOption (context, OptionKeys::tunerA4Freq, hertz);

    if (auto* detector = getPitchDetector())
        detector->setA4 (hertz);

    a4Field.setColour (juce::Label::textColourId, hertz == 440.0 ? a4AtConcertPitch : a4Elsewhere);
}

void TunerView::accuracyEntered (double value)
{
    // The cast cuts off a fraction, so 3.7 is stored as 3. The display then takes its accuracy
    // from the options, as switchOn does, and needs the repaint because setAccuracy only stores
    // the number.
    storeOption (context, OptionKeys::tunerAccuracy, (int) value);
    centsDisplay.setAccuracy (context.getIntOption (OptionKeys::tunerAccuracy));
    centsDisplay.repaint();
}

//==============================================================================
void TunerView::setTunerMode (bool on)
{
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // The last request holds: one that goes on later (below) is dropped when tuner mode
    // was asked off meanwhile.
    modeWanted = on;

    if (on && ! onMessageThread)
    {
        // Tuner mode goes on from the message thread only (the view takes the focus).
        juce::WeakReference<TunerView> self (this);
        // The weak reference covers a view deleted before the message arrives, and modeWanted a
        // request withdrawn in the meantime. The call then starts over from the top and passes
        // through the checks below.
        juce::MessageManager::callAsync ([self] { if (self != nullptr && self->modeWanted.load()) self->setTunerMode (true); });
        return;
    }

    if (on && ! tunerMode.load())
    {
        // A switch under way on another thread (a control surface, a script, a program
        // change) is still activating the rackspace it switches to: tuner mode comes on
        // once the switch is done, so that it takes that rackspace off the air instead
        // of leaving it to start playing under the tuner.
        if (auto* gig = context.findGig(); gig != nullptr && gig->isSwitching())
        {
            juce::WeakReference<TunerView> self (this);
            // The retry runs the whole method again, so it keeps polling until no switch is under
            // way. Waiting by timer leaves the message thread free, which a blocking wait would
            // not.
            juce::Timer::callAfterDelay (switchWaitMs, [self] { if (self != nullptr && self->modeWanted.load()) self->setTunerMode (true); });
            return;
        }
    }

    {
        // A program change ends tuner mode on its MIDI input thread, which holds the
        // MIDI-callback lock and then needs this one; rackspace activation takes the
        // MIDI-callback lock too: so it is always taken first.
        const juce::ScopedLock midi (context.getMidiCallbackLock());
        const juce::ScopedLock sl (modeLock);

        // The earlier look at tunerMode was made without the lock, so this is the one that counts:
        // of two threads asking for the same mode, the second finds it set and leaves without
        // switching or sending anything.
        if (on == tunerMode.load())
            return;

        if (on)
            switchOn();
        else
            switchOff();

        // A control surface shows the tuner's state.
        if (oscEnabled() && ! context.isLoadingGig() && ! context.state().shuttingDown.load())
            sendOSC (juce::OSCMessage ("/TunerView/SetValue", on ? 1.0f : 0.0f));

        // Set after the rackspaces have been switched, so isTunerMode reports on only once the
        // tuner rackspace has been activated; until then refreshStep does nothing.
        tunerMode = on;
    }

    // After the locks: an extension may ask for the tuner's state from its hook.
    if (auto* extensions = context.state().extensionEvents.load())
        extensions->tunerModeChanged (on);

    if (! on)
    {
        context.broadcast (NotificationNames::rackSpaceSwitched);
        context.broadcast (NotificationNames::rackSpaceModified);
    }

    if (onMessageThread)
    {
        showModeOnMessageThread (on);
    }
    else
    {
        // Only switching off gets here, as a request to switch on from another thread has been
        // passed on above.
        juce::WeakReference<TunerView> self (this);
        juce::MessageManager::callAsync ([self, on]
        {
            // Tuner mode may have gone on again meanwhile: then the view stays.
            if (self != nullptr && self->tunerMode.load() == on)
                self->showModeOnMessageThread (on);
        });
    }
}

// Runs with both locks held. The gig's rackspaces go off before the tuner rackspace is activated,
// and switchOff takes the opposite order, so the two sides are not switched on together.
void TunerView::switchOn()
{
    auto& rackspace = getTunerRackSpace();

    if (auto* gig = context.findGig())
    {
        // Whatever of the current rackspace can be heard goes: active, or with its player
        // still registered (its activation not finished, or fading out).
        if (auto* current = gig->getCurrentRackspace (false); current != nullptr && (current->isActive() || current->getPlayback().isPlayerRegistered()))
            current->deactivate (false, false);

        if (auto* global = gig->getGlobalRackspace())
            global->deactivate (false, false);
    }

    rackspace.activate (true);
    centsDisplay.setAccuracy (context.getIntOption (OptionKeys::tunerAccuracy));
    // Readings from the last time the tuner was on must not take part in the vote. With the
    // counter at 0 the first display update comes with the fourth refresh, 100 ms after the start.
    history.clearQuick();
    tickCounter = 0;
}

void TunerView::switchOff()
{
    // Whatever thread asks: the rackspaces are switched here, the view follows on the
    // message thread (showModeOnMessageThread).
    getTunerRackSpace().deactivate (true, false);

    if (auto* gig = context.findGig())
    {
        if (auto* current = gig->getCurrentRackspace (false))
            current->activate (false);

        if (auto* global = gig->getGlobalRackspace())
            global->activate (false);
    }
}

void TunerView::showModeOnMessageThread (bool on)
{
    if (on)
    {
        refreshTimer.startTimer (refreshPeriodMs);
        setVisible (true);

        // Made visible, the view can still be hidden by a parent or not be on the desktop; it can
        // take the focus only when it is really showing.
        if (isShowing())
            grabKeyboardFocus();
    }
    else
    {
        setVisible (false);
        refreshTimer.stopTimer();
    }

    // Called last, so that the listener finds the view and its timer already in the new state.
    if (onTunerModeChanged)
        onTunerModeChanged (on);
}

bool TunerView::oscEnabled() const
{
    return context.getBoolOption (OptionKeys::OSCEnabled);
}

void TunerView::sendOSC (const juce::OSCMessage& message) const
{
    // Uses the server only if one already exists; without it the message is dropped.
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message);
}

//==============================================================================
int TunerView::mostFrequent (const juce::Array<int>& readings)
{
    int best = 0, bestCount = 0;

    // Counts every candidate against the whole list, which is cheap for the four readings kept.
    // For 3, 5, 5, 3 both values count 2 and the smaller, 3, wins. The first candidate always
    // counts at least 1, so the initial 0 is returned only for an empty list.
    for (int candidate : readings)
    {
        int count = 0;

        for (int r : readings)
            count += r == candidate ? 1 : 0;

        if (count > bestCount || (count == bestCount && candidate < best))
        {
            best = candidate;
            bestCount = count;
        }
    }

    return best;
}

void TunerView::refreshStep()
{
    if (! tunerMode.load())
        return;

    auto* detector = getPitchDetector();

    if (detector == nullptr)
        return;

    // True on calls 4, 8, 12 and so on. The analysis and the vote run on every call, so an update
    // rests on fresh readings while the text changes slowly enough to read.
    const bool updateTick = ++tickCounter % readingsPerUpdate == 0;
    detector->analyse();

    juce::String oscNote ("-");
    float oscOffset = 0.5f;

    if (detector->hasSignal())
    {
        // Whole cents, halves to the even neighbour.
        history.add ((int) std::lrint (detector->getDeviation()));

        // Keeps the last four readings. A single outlier among them, as in 2, 2, 31, 2, does not
        // reach the display.
        if (history.size() > readingsPerUpdate)
            history.remove (0);

        shownDeviation = mostFrequent (history);
        const juce::String noteName = detector->getNoteName();

        if (updateTick)
        {
            centsDisplay.setTarget ((float) shownDeviation, true);

            const bool inTune = std::abs (shownDeviation) <= centsDisplay.getAccuracy();
            const juce::Colour colour (inTune ? TunerCentsDisplay::inTuneColour : TunerCentsDisplay::outOfTuneColour);

            note.setText (noteName, juce::dontSendNotification);
            note.setColour (juce::Label::textColourId, colour);
            // The plus sign is added by hand because String writes only the minus: "+7 cents", "-7
            // cents", "0 cents".
            cents.setText ((shownDeviation > 0 ? "+" : "") + juce::String (shownDeviation) + " cents", juce::dontSendNotification);
            cents.setColour (juce::Label::textColourId, colour);
        }

        // Maps -50 ... 50 cents to 0 ... 1 for the remote's control: -50 gives 0, 0 gives 0.5 and
        // 25 gives 0.75. Beyond that range the defaults "-" and 0.5 are sent.
        if (shownDeviation >= -50 && shownDeviation <= 50)
        {
            oscNote = noteName;
            oscOffset = (float) (shownDeviation + 50) / 100.0f;
        }
    }
    else
    {
        // Cleared on any refresh without a signal, so the next note is not outvoted by readings of
        // the previous one.
        history.clearQuick();

        if (updateTick)
        {
            note.setText ({}, juce::dontSendNotification);
            cents.setText ("no signal", juce::dontSendNotification);
            cents.setColour (juce::Label::textColourId, noSignal);
            centsDisplay.setTarget (TunerCentsDisplay::noValue, false);
        }
    }

    if (updateTick && oscEnabled())
    {
        sendOSC (juce::OSCMessage ("/TunerNoteName", oscNote));
        sendOSC (juce::OSCMessage ("/TunerCentsOffset/SetValue", oscOffset));
    }
}

//==============================================================================
void TunerView::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void TunerView::resized()
{
    const int w = getWidth(), h = getHeight();

    a4Field.setBounds (w / 2 - 49, h / 2 - 228, 98, 24);
    note.setBounds (w / 2 - 160, h / 2 + 48, 320, 162);
    // The text gets what is left of the width after 720 pixels, centred: a view 1280 wide gives
    // 560 pixels from x = 360. The jmax keeps a narrower view from producing a negative width.
    cents.setBounds (w / 2 - juce::jmax (0, w - 720) / 2, h / 2, juce::jmax (0, w - 720), 32);
    inputSelection.setBounds (5, 5, 200, 24);
    tunedWithin.setBounds (w - 233, 5, 150, 24);
    accuracyUnit.setBounds (w - 49, 5, 48, 24);
    centsDisplay.setBounds (32, h / 2 - 180, w - 64, 180);
    // The figures end where the needle display begins, at h / 2 - 180. They are placed by its 32
    // pixel inset and 24 pixel scale margin: "-50" spans 38 to 74, centred on 56 = 32 + 24.
    // Changing either margin means moving them too.
    plusFifty.setBounds (w - 80, h / 2 - 196, 36, 16);
    minusFifty.setBounds (38, h / 2 - 196, 36, 16);
    zero.setBounds ((w - 64) / 2 + 13, h / 2 - 196, 39, 16);
    accuracyField.setBounds (w - 82, 7, 32, 20);
    // "Hz" and "A" lie inside the frequency field's rectangle. They were added after it, so they
    // are drawn on top, and as they ignore the mouse a click on them still reaches the field.
    hertzUnit.setBounds (w / 2 + 18, h / 2 - 226, 32, 20);
    a4Name.setBounds (w / 2 - 46, h / 2 - 226, 20, 20);
    exitHint.setBounds (w / 2 - 272, 8, 544, 24);
}

void TunerView::mouseDown (const juce::MouseEvent&)
{
    setTunerMode (false);
}

bool TunerView::keyPressed (const juce::KeyPress&)
{
    setTunerMode (false);
    // Reports the key as used, so the press that ends tuner mode does not trigger anything else
    // further up.
    return true;
}
