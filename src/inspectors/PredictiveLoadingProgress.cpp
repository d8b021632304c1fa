/*
 * Installs a callback on the gig that shows, hides and fills a pane's progress bar, and removes it
 * again; the gig has one such callback, so following with another pane replaces the first.
 */
#include "inspectors/PredictiveLoadingProgress.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "ui/KVSimpleProgressBar.h"

void PredictiveLoadingProgress::show (KVSimpleProgressBar& bar, double fraction)
{
    bar.setText (fraction < 1.0 ? "Predicting..." : "Loaded");
    bar.setProgress (fraction);
}

void PredictiveLoadingProgress::follow (EngineContext& context, juce::Component& pane, KVSimpleProgressBar& bar)
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    // The bar is a part of the pane: alive as long as the pane is.
    juce::Component::SafePointer<juce::Component> owner (&pane);
    auto* shownOn = &bar;

    g->predictiveLoadingProgress = [owner, shownOn] (bool on, double fraction)
    {
        if (owner == nullptr)
            return;

        // The pane is laid out only when the visibility changes, not on each progress report.
        if (on != shownOn->isVisible())
        {
            shownOn->setVisible (on);
            owner->resized();
        }

        show (*shownOn, fraction);
    };
}

void PredictiveLoadingProgress::stopFollowing (EngineContext& context)
{
    // Clears the callback whichever pane had set it.
    if (auto* g = context.findGig())
        g->predictiveLoadingProgress = nullptr;
}
