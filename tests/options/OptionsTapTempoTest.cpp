// The Tap Tempo page: the six algorithms, the stored index and the detector the
// choice puts in place at once.

#include "options/OptionsTapTempo.h"
#include "script/vm/TapTempoDEWMA.h"
#include "script/vm/TapTempoLineFit.h"
#include "script/vm/TapTempoPoint.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace optionstest;

TEST (OptionsTapTempo, APickStoresItsIndexAndReplacesTheDetectorAtOnce)
{
    FreshOptions fresh;
    uitest::SystemLook look;
    setTapTempoAlgorithm (0);

    {
        OptionsTapTempo page;
        EXPECT_TRUE (page.getSwitch (0).getToggleState()) << "with nothing stored: Legacy";
        EXPECT_FALSE (options().containsKey ("tapTempoAlgorithm")) << "opening stores nothing";

        auto* before = getTapTempoDetector();
        page.getSwitch (1).triggerClick();
        kvtest::pump (5);
        EXPECT_EQ (options().getValue ("tapTempoAlgorithm"), "1");
        EXPECT_NE (dynamic_cast<TapTempoPoint*> (getTapTempoDetector()), nullptr);
        EXPECT_NE (getTapTempoDetector(), before);

        // The switch that is on stays on and makes a fresh detector of its kind.
        auto* point = getTapTempoDetector();
        page.getSwitch (1).triggerClick();
        kvtest::pump (5);
        EXPECT_TRUE (page.getSwitch (1).getToggleState());
        EXPECT_NE (getTapTempoDetector(), point);
        EXPECT_NE (dynamic_cast<TapTempoPoint*> (getTapTempoDetector()), nullptr);

        // A click on a caption picks its algorithm; the others go off.
        auto& label = *find<KVClickableLabel> (page, "labelExponentialB");
        label.mouseDown (uitest::mouseAt (label, { 4, 4 }));
        kvtest::pump (5);
        EXPECT_EQ (options().getValue ("tapTempoAlgorithm"), "5");
        EXPECT_NE (dynamic_cast<TapTempoDEWMA*> (getTapTempoDetector()), nullptr);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE (page.getSwitch (i).getToggleState()) << i;
        kvtest::saveScreenshot (page, "options-taptempo-page");
    }

    // A hand-edited index out of range shows Legacy, the algorithm the detector falls
    // back to; opening the page leaves the running detector alone.
    options().setValue ("tapTempoAlgorithm", 9);
    setTapTempoAlgorithm (9);
    EXPECT_NE (dynamic_cast<TapTempoLineFit*> (getTapTempoDetector()), nullptr);
    auto* running = getTapTempoDetector();
    OptionsTapTempo page;
    EXPECT_TRUE (page.getSwitch (0).getToggleState());
    EXPECT_EQ (getTapTempoDetector(), running);
    EXPECT_EQ (options().getValue ("tapTempoAlgorithm"), "9");
}
