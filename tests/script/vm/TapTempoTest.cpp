// The tap-tempo detector with taps at given times of the millisecond counter: the
// series rules (first tap, pause, outlier), every estimator, the sensitivity clamp
// and the choice of estimator.
#include "script/vm/TapTempoDEWMA.h"
#include "script/vm/TapTempoEWMA.h"
#include "script/vm/TapTempoLineFit.h"
#include "script/vm/TapTempoMA.h"
#include "script/vm/TapTempoMA2.h"
#include "script/vm/TapTempoPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Lets the detectors read and set a tempo of the test's own while it lives. */
struct FakeGig
{
    double tempo = 100.0;
    std::vector<double> reported;

    FakeGig()
    {
        TapTempoDetector::getTempoAccess().get = [this] { return tempo; };
        TapTempoDetector::getTempoAccess().set = [this] (double bpm) { tempo = bpm; reported.push_back (bpm); };
    }
    ~FakeGig()   { TapTempoDetector::getTempoAccess() = {}; }
};

/** Taps at 1000 ms and then after each interval; returns the tempi reported. */
std::vector<double> tapIntervals (TapTempo& t, FakeGig& gig, std::initializer_list<double> intervals)
{
    gig.reported.clear();
    double time = 1000.0;
    t.tapAt (time);
    for (auto d : intervals)
        t.tapAt (time += d);
    return gig.reported;
}
} // namespace

TEST (TapTempo, TapsEvery500MsReport120FromTheSecondTapOnWithEveryEstimator)
{
    FakeGig gig;

    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        auto t = TapTempo::create (type);
        const auto reported = tapIntervals (*t, gig, { 500, 500, 500, 500, 500, 500, 500, 500 });
        ASSERT_EQ (reported.size(), 8u) << "the first tap only starts the clock";
        for (auto bpm : reported)
            EXPECT_NEAR (bpm, 120.0, 1e-9);
    }
}

TEST (TapTempo, EachEstimatorWeighsAnUnevenSeriesItsOwnWay)
{
    FakeGig gig;

    // Intervals 500, 520, 480, 510 (all within 15 % of the running estimate).
    struct Case { int type; double expected; };
    const double d[] = { 500, 520, 480, 510 };
    const double ewma = [&] { double s = d[0]; for (int i = 1; i < 4; ++i) s = s * 2.0 / 3.0 + d[i] / 3.0; return 60000.0 / s; }();
    const double dewma = [&]
    {
        double s1 = d[0], s2 = d[0];
        for (int i = 1; i < 4; ++i) { s1 = 0.5 * s1 + 0.5 * d[i]; s2 = 0.5 * s2 + 0.5 * s1; }
        return 60000.0 / s2;
    }();
    // Tap times after the first: 500, 1020, 1500, 2010; pairs give (Pb - Pa) / (b - a).
    const double ma2 = [&]
    {
        const double p[] = { 500, 1020, 1500, 2010 };
        double total = 0; int pairs = 0;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b, ++pairs)
                total += (p[b] - p[a]) / (b - a);
        return 60000.0 / (total / pairs);
    }();
    // The least-squares line through (k, time of tap k + 1): slope in taps per ms.
    const double lineFit = [&]
    {
        const double y[] = { 500, 1020, 1500, 2010 };
        double sx = 0, sy = 0, syy = 0, sxy = 0;
        for (int k = 1; k <= 4; ++k) { sx += k; sy += y[k - 1]; syy += y[k - 1] * y[k - 1]; sxy += k * y[k - 1]; }
        return 60000.0 * (4 * sxy - sx * sy) / (4 * syy - sy * sy);
    }();

    const Case cases[] = {
        { 0, lineFit },
        { 1, 60000.0 / 510 },
        { 2, 60000.0 / 502.5 },
        { 3, ma2 },
        { 4, ewma },
        { 5, dewma },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto t = TapTempo::create (c.type);
        const auto reported = tapIntervals (*t, gig, { 500, 520, 480, 510 });
        ASSERT_EQ (reported.size(), 4u);
        EXPECT_NEAR (reported.back(), c.expected, 1e-9);
        EXPECT_NEAR (gig.tempo, c.expected, 1e-9) << "the gig's tempo is set";
    }

    // Line fit and pairwise mean refine nothing before the third tap.
    for (int type : { 0, 3 })
    {
        auto t = TapTempo::create (type);
        EXPECT_NEAR (tapIntervals (*t, gig, { 480 }).back(), 125.0, 1e-9);
    }
}

TEST (TapTempo, APauseOrAnOutlierStartsANewSeriesAndReportsNothing)
{
    FakeGig gig;
    TapTempoPoint t;

    // A pause of 1300 ms (slower than 50 bpm) starts a new series.
    EXPECT_EQ (tapIntervals (t, gig, { 500, 500, 1300 }).size(), 2u);
    EXPECT_TRUE (t.getIntervals().empty());
    EXPECT_EQ (t.getTempo(), 120.0) << "a new series starts from the gig's tempo";

    // At 120 bpm (500 ms expected, sensitivity 0.15): 70 ms off is taken, 80 ms off is not.
    t.reset();
    EXPECT_EQ (tapIntervals (t, gig, { 500, 570 }).size(), 2u);
    t.reset();
    EXPECT_EQ (tapIntervals (t, gig, { 500, 580 }).size(), 1u);
    EXPECT_TRUE (t.getIntervals().empty());

    // The tap that broke the series is the first of the next one.
    gig.reported.clear();
    t.tapAt (1000 + 500 + 580 + 400);
    ASSERT_EQ (gig.reported.size(), 1u);
    EXPECT_DOUBLE_EQ (gig.reported[0], 150.0);

    // A small deviation (under 10 ms) never breaks a series, however sensitive.
    t.setSensitivity (0.0);
    t.reset();
    EXPECT_EQ (tapIntervals (t, gig, { 100, 109, 100 }).size(), 3u);
}

TEST (TapTempo, SensitivityIsClampedAndTheEstimatorChoiceIsOneOfSix)
{
    FakeGig gig;
    TapTempoEWMA t;
    EXPECT_EQ (t.getSensitivity(), 0.15);
    EXPECT_EQ (t.setSensitivity (2.0), 0.99);
    EXPECT_EQ (t.setSensitivity (0.01), 0.075);
    EXPECT_EQ (t.getSensitivity(), 0.075);

    for (int type = 0; type < 6; ++type)
    {
        setTapTempoAlgorithm (type);
        EXPECT_EQ (getTapTempoAlgorithm(), type);
    }
    // An unknown estimator (a hand-edited option) falls back to the first one: there
    // is always a detector to tap.
    for (int unknown : { 6, -1 })
    {
        setTapTempoAlgorithm (5);
        setTapTempoAlgorithm (unknown);
        ASSERT_NE (getTapTempoDetector(), nullptr);
        EXPECT_EQ (getTapTempoAlgorithm(), 0) << unknown;
        EXPECT_NE (dynamic_cast<TapTempoLineFit*> (getTapTempoDetector()), nullptr) << unknown;
    }

    // The replaced detector stays alive until the next replacement: a holder of the
    // old pointer (a tap being measured) still reaches a whole object.
    auto* held = getTapTempoDetector();
    setTapTempoAlgorithm (2);
    EXPECT_NE (getTapTempoDetector(), held);
    held->tapAt (0);
    held->reset();

    // The process-wide detector sets the gig's tempo from taps made on this thread.
    setTapTempoAlgorithm (1);
    gig.reported.clear();
    getTapTempoDetector()->tapAt (0);
    getTapTempoDetector()->tapAt (400);
    EXPECT_EQ (gig.reported, std::vector<double> { 150.0 });
    resetTapTempo();
    EXPECT_EQ (dynamic_cast<TapTempo*> (getTapTempoDetector())->getIntervals().size(), 0u);

    deleteTapTempoDetector();
    EXPECT_EQ (getTapTempoDetector(), nullptr);
    EXPECT_EQ (getTapTempoAlgorithm(), -1);
}
