/*
 * Turns activity reports into short lightings by way of one asynchronous update. trigger() and
 * flash() leave their wishes in atomics and post the update; handleAsyncUpdate() marks the lamp
 * lit, counts the lighting and starts the timer; timerCallback() makes it dark again. paint()
 * picks the colour from that shared state.
 */
#include "ui/ActivityIndicatorComponent.h"

#include "base/LifecycleTrace.h"

ActivityIndicatorComponent::ActivityIndicatorComponent (juce::Colour on, juce::Colour off, juce::Colour outline)
    : onColour (on), offColour (off), outlineColour (outline), flashColour (off)
{
    LifecycleTrace::created ("ActivityIndicatorComponent");
    setOpaque (true);
    setPaintingIsUnclipped (true);
    setInterceptsMouseClicks (false, true);
}

ActivityIndicatorComponent::~ActivityIndicatorComponent()
{
    // A posted update or a running timer must not reach a half-destroyed lamp, and the desktop's
    // animator may still be fading it.
    cancelPendingUpdate();
    stopTimer();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    LifecycleTrace::deleted ("ActivityIndicatorComponent");
}

void ActivityIndicatorComponent::trigger (bool shouldFadeOut)
{
    if (lit.load())
        return;

    fadeOut = shouldFadeOut;
    flashTimeMs = 150;
    triggerAsyncUpdate();
}

void ActivityIndicatorComponent::flash (juce::Colour colour)
{
    stopTimer();
    // Clearing lit lets the posted update pass the test in handleAsyncUpdate(), so a lamp that is
    // already lit starts a new lighting.
    lit = false;
    flashColour = colour;
    useFlashColour = true;
    flashTimeMs = 150;
    triggerAsyncUpdate();
}

void ActivityIndicatorComponent::handleAsyncUpdate()
{
    if (lit.load() && ! fadeOut.load())
        return;

    lit = true;
    timesLit.fetch_add (1);

    // exchange() uses up the fade request, so the next lighting is a plain one unless trigger()
    // asks again.
    if (fadeOut.exchange (false))
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        animator.cancelAnimation (this, false);
        setAlpha (1.0f);
        animator.animateComponent (this, getBounds(), 0.0f, fadeTimeMs - 50, false, 1.0, 1.0);
        // With 500 ms the fade ends at 450, and the timer then has 50 ms in hand before it
        // restores the alpha.
        startTimer (fadeTimeMs);
        return;
    }

    repaint();
    startTimer (flashTimeMs.load());
}

void ActivityIndicatorComponent::timerCallback()
{
    // One shot per lighting.
    stopTimer();
    lit = ! lit.load();
    // A fade leaves the component at alpha 0; without this the dark lamp would stay invisible.
    setAlpha (1.0f);
    repaint();
}

void ActivityIndicatorComponent::paint (juce::Graphics& g)
{
    juce::Colour colour = lit.load() ? onColour : offColour;
    if (useFlashColour)
    {
        colour = flashColour;
        useFlashColour = false;
    }

    // Painting is unclipped: fill the lamp's own bounds only, never the whole context.
    g.setColour (colour);
    g.fillRect (getLocalBounds());

    if (outlineThickness > 0)
    {
        g.setColour (outlineColour);
        g.drawRect (getLocalBounds(), outlineThickness);
    }
}
