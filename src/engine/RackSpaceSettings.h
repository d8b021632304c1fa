#pragma once

/**
    The settings a rackspace stores with itself: the tempo and time signature it may
    impose on the gig, how it fades out when it is left, and where its wiring view
    was scrolled and zoomed. A plain value; the rackspace holds one
    (RackSpace::getSettings) and its document reads and writes it.
*/
struct RackSpaceSettings
{
    float bpm = 120.0f;
    int timeNum = 4, timeDen = 4;
    bool resetTimeInfo = false;
    bool syncClock = false;

    /** Fade-out times of the output and input blocks on deactivation (seconds). */
    float maxDeactivationTime = 2.5f;
    float maxDeactivationTimeIn = 0.0f;

    /** Blocks that still sound keep sounding after a switch instead of fading. */
    bool useHoldover = false;

    double zoomLevel = 1.0;
    int viewX = 0, viewY = 0;
};
