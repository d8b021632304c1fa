#pragma once

class EngineContext;
class KVSimpleProgressBar;

namespace juce { class Component; }

/**
    How a pane's status bar follows the gig's predictive loading: the gig reports whether
    it is on and how far it has come, the bar shows or hides itself with it (the pane is
    laid out again when that changes) and says "Predicting..." until the whole is loaded.

    Threads: message thread.
*/
class PredictiveLoadingProgress
{
public:
    /** The fraction on the bar: "Predicting..." below 1, then "Loaded". */
    static void show (KVSimpleProgressBar& bar, double fraction);

    /** From now on the gig (if any) reports to the bar of the pane; nothing once the
        pane is gone. */
    static void follow (EngineContext& context, juce::Component& pane, KVSimpleProgressBar& bar);

    /** The gig (if any) reports to no pane any more. */
    static void stopFollowing (EngineContext& context);
};
