#include "internalplugins/TunerView.h"

#include "base/AppProperties.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "internalplugins/TunerRackSpace.h"
#include "osc/OSCServer.h"

namespace
{
    const juce::Colour background (0xff2a2a2a);
    const juce::Colour noSignal (0xffff0000);
    const juce::Colour faint (0x20ffffff);
}

TunerView::TunerView (EngineContext& engineContext)
    : context (engineContext)
{
    LifecycleTrace::created ("TunerView");
    setOpaque (true);

    note.setFont (juce::Font (220.0f));
    note.setJustificationType (juce::Justification::centred);
    cents.setFont (juce::Font (28.0f));
    cents.setJustificationType (juce::Justification::centred);
    exitHint.setFont (juce::Font (15.0f));
    exitHint.setJustificationType (juce::Justification::centred);
    exitHint.setColour (juce::Label::textColourId, faint);

    // A click on a label reaches the view, which leaves tuner mode.
    for (auto* label : { &note, &cents, &exitHint })
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    inputSelection.setTextWhenNothingSelected ({});
    inputSelection.setTextWhenNoChoicesAvailable ("(no choices)");
    inputSelection.addListener (this);
    addAndMakeVisible (inputSelection);

    setWantsKeyboardFocus (true);
    setSize (600, 400);
}

TunerView::~TunerView()
{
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
        const bool gigChanged = gig != nullptr && gig->hasChangedSinceSaved();

        tuner = std::make_unique<TunerRackSpace> (context);
        refreshInputChoices();

        if (gig != nullptr && ! gigChanged && gig->hasChangedSinceSaved())
            gig->setChangedFlag (false);
    }

    return *tuner;
}

void TunerView::refreshInputChoices()
{
    const int inputs = context.getNumActiveInputChannels();
    int stored = context.getIntOption (OptionKeys::tunerInputChannel);

    if (stored < 0 || stored > inputs)
        stored = 0;

    inputSelection.clear (juce::dontSendNotification);
    inputSelection.addItem ("Auto detect channel", 1);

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

    if (auto* options = AppProperties::getInstanceIfCreated())
    {
        options->getPropertiesFile()->setValue (OptionKeys::tunerInputChannel, channel);
        options->getPropertiesFile()->saveIfNeeded();
    }

    if (isVisible())
        grabKeyboardFocus();
}

void TunerView::setTunerMode (bool on)
{
    if (on == tunerMode)
        return;

    auto* gig = context.findGig();
    auto& rackspace = getTunerRackSpace();

    if (on)
    {
        if (gig != nullptr)
        {
            if (auto* current = gig->getCurrentRackspace (false); current != nullptr && current->isActive())
                current->deactivate (false, false);

            if (auto* global = gig->getGlobalRackspace())
                global->deactivate (false, false);
        }

        rackspace.activate (true);

        note.setText ({}, juce::dontSendNotification);
        cents.setText ("no signal", juce::dontSendNotification);
        cents.setColour (juce::Label::textColourId, noSignal);

        tunerMode = true;
        setVisible (true);

        if (isShowing())
            grabKeyboardFocus();
    }
    else
    {
        setVisible (false);
        rackspace.deactivate (true, false);

        if (gig != nullptr)
        {
            if (auto* current = gig->getCurrentRackspace (false))
                current->activate (false);

            if (auto* global = gig->getGlobalRackspace())
                global->activate (false);
        }

        tunerMode = false;
        context.broadcast (NotificationNames::rackSpaceSwitched);
        context.broadcast (NotificationNames::rackSpaceModified);
    }

    // A control surface shows the tuner's state.
    if (context.getBoolOption (OptionKeys::OSCEnabled) && ! context.isLoadingGig())
        if (auto* server = OSCServer::getInstanceIfExists())
            server->sendMessage (juce::OSCMessage ("/TunerView/SetValue", on ? 1.0f : 0.0f));

    if (onTunerModeChanged)
        onTunerModeChanged (on);
}

void TunerView::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void TunerView::resized()
{
    const int w = getWidth(), h = getHeight();
    note.setBounds (w / 2 - 160, h / 2 + 48, 320, 162);
    cents.setBounds (w / 2 - juce::jmax (0, w - 720) / 2, h / 2, juce::jmax (0, w - 720), 32);
    inputSelection.setBounds (5, 5, 200, 24);
    exitHint.setBounds (w / 2 - 272, 8, 544, 24);
}

void TunerView::mouseDown (const juce::MouseEvent&)
{
    setTunerMode (false);
}

bool TunerView::keyPressed (const juce::KeyPress&)
{
    setTunerMode (false);
    return true;
}
