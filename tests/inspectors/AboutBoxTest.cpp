// The About box: its version text and where its texts sit as the box widens.

#include "inspectors/AboutBox.h"

#include "Screenshot.h"

#include <gtest/gtest.h>

// Checks that a customisation name is added to the version in brackets, and that the version label
// stays centred at the same share of the width when the box is resized.
TEST (AboutBox, VersionTextAndProportionalLayout)
{
    EXPECT_EQ (AboutBox::makeVersionText ("4.7", {}), "4.7");
    EXPECT_EQ (AboutBox::makeVersionText ("4.7", "Stage Rig"), "4.7 (Stage Rig)");

    AboutBox box ("4.7");
    EXPECT_EQ (box.getVersionLabel().getText(), "4.7") << "no customisation file";
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 512, 260));
    // 0.7559 * 512 rounds to 387; half the label's 150 taken off puts its left edge at 312.
    EXPECT_EQ (box.getVersionLabel().getBounds(), juce::Rectangle<int> (juce::roundToInt (0.7559 * 512) - 75, 64, 150, 24));
    kvtest::saveScreenshot (box, "about-box");

    box.setSize (1024, 260);
    EXPECT_EQ (box.getVersionLabel().getBounds().getCentreX(), juce::roundToInt (0.7559 * 1024)) << "centred on 75.59 % of the width";
}
