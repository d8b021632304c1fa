// The tempo area of a running main window over a real engine: values typed into its
// labels and its buttons go to the gig engine, and what it shows comes back from the
// engine's announcements.

#include "LinkSessionLock.h"
#include "MainWindowTestHost.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "engine/GigManager.h"
#include "mainwindow/MainInfoPanel.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"

#include <ableton/Link.hpp>
#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

struct InfoPanel : public ::testing::Test
{
    kvtest::MainWindowTestHost host;
    std::unique_ptr<MainWindow> window;

    InfoPanel()
    {
        window = std::make_unique<MainWindow> (host);
        window->setSize (1280, 800);
        window->setVisible (true);
        gig().setTempo (120.0f, false);
        gig().setTimeSignatureNumerator (4, false);
        gig().setTimeSignatureDenominator (4, false);
        pump (50);
    }

    ~InfoPanel() override
    {
        window.reset();
        MainWindowCommandTargets::clear();
    }

    GigManager& gig()        { return *host.env.gig; }
    MainInfoPanel& info()    { return window->getMainPanel()->getMainInfoPanel(); }

    juce::String text (const char* name)
    {
        auto* c = info().findControl (name);
        EXPECT_NE (c, nullptr) << name;
        if (auto* label = dynamic_cast<juce::Label*> (c))
            return label->getText();
        if (auto* button = dynamic_cast<juce::Button*> (c))
            return button->getButtonText();
        return {};
    }

    /** Types into a label's editor as the performer would, then confirms. */
    void type (const char* name, const juce::String& typed)
    {
        auto* label = dynamic_cast<juce::Label*> (info().findControl (name));
        ASSERT_NE (label, nullptr) << name;
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << name;
        editor->selectAll();
        editor->insertTextAtCaret (typed);
        label->hideEditor (false);
        pump (40);
    }

    static juce::MouseEvent pressAt (juce::Component& c, juce::Point<int> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p.toFloat(), now, 1, false);
    }

    void click (const char* name)
    {
        auto* button = dynamic_cast<juce::Button*> (info().findControl (name));
        ASSERT_NE (button, nullptr) << name;
        button->triggerClick();
        pump (40);
    }
};

TEST_F (InfoPanel, TypedValuesReachTheEngineOrTheLabelShowsTheEngineAgain)
{
    info().toggleExpanded();
    ASSERT_TRUE (info().isExpanded());

    struct Case
    {
        const char* label;
        const char* typed;
        double tempo;
        int numerator, denominator, transpose;
        const char* shown;          // the label's text afterwards
        const char* signature;      // the row's time signature
    };

    const Case cases[] = {
        { "lblBPM",         "100",     100.0, 4,  4, 0,  "100.0", "4/4" },
        { "lblBPM",         "-100",    100.0, 4,  4, 0,  "100.0", "4/4" },   // the minus sign is dropped
        { "lblBPM",         "700",     100.0, 4,  4, 0,  "100.0", "4/4" },   // out of range: the engine's tempo again
        { "lblBPM",         "97.5bpm",  97.5, 4,  4, 0,  "97.5",  "4/4" },   // the editor takes digits, point and signs
        { "lblBPM",         "1234567",  97.5, 4,  4, 0,  "97.5",  "4/4" },   // and six of them: 123456 is out of range
        { "lblDenominator", "7",        97.5, 4, 4, 0,  "4",     "4/4" },
        { "lblDenominator", "8",        97.5, 4, 8, 0,  "8",     "4/8" },
        { "lblDenominator", "0",        97.5, 4, 8, 0,  "8",     "4/8" },
        { "lblNumerator",   "33",       97.5, 4, 8, 0,  "4",     "4/8" },
        { "lblNumerator",   "7",        97.5, 7, 8, 0,  "7",     "7/8" },
        { "lblNumerator",   "0",        97.5, 7, 8, 0,  "7",     "7/8" },
        { "lblTranspose",   "5",        97.5, 7, 8, 5,  "+5",    "7/8" },
        { "lblTranspose",   "60",       97.5, 7, 8, 5,  "5",     "7/8" },   // refused: the number, no plus sign
        { "lblTranspose",   "-12",      97.5, 7, 8, -12, "-12",  "7/8" },
    };

    for (auto& c : cases)
    {
        const auto what = juce::String (c.label) + " <- \"" + c.typed + "\"";
        type (c.label, c.typed);
        EXPECT_NEAR (gig().getCurrentTempo(), c.tempo, 0.01) << what;
        EXPECT_EQ (gig().getCurrentTimeSigNumerator(), c.numerator) << what;
        EXPECT_EQ (gig().getCurrentTimeSigDenominator(), c.denominator) << what;
        EXPECT_EQ (gig().globalTranspose.load(), c.transpose) << what;
        EXPECT_EQ (text (c.label), c.shown) << what;
        EXPECT_EQ (text ("mlblTimeSignature"), c.signature) << what;
    }

    // The row follows too.
    EXPECT_EQ (text ("mlblBPM"), "97.5");
    EXPECT_EQ (text ("mlblTranspose"), "-12");
}

TEST_F (InfoPanel, ButtonsStepWithinTheEnginesLimits)
{
    info().toggleExpanded();

    gig().setTempo (119.6f, false);
    click ("btnBPMPlus");
    EXPECT_NEAR (gig().getCurrentTempo(), 121.0, 0.001);
    gig().setTempo (119.6f, false);
    click ("btnBPMMinus");
    EXPECT_NEAR (gig().getCurrentTempo(), 119.0, 0.001);

    // The denominators step through 1, 2, 4, 8, 16 and stay at the ends.
    gig().setTimeSignatureDenominator (16, false);
    click ("btnDenominatorPlus");
    EXPECT_EQ (gig().getCurrentTimeSigDenominator(), 16);
    click ("btnDenominatorMinus");
    EXPECT_EQ (gig().getCurrentTimeSigDenominator(), 8);
    gig().setTimeSignatureDenominator (1, false);
    click ("btnDenominatorMinus");
    EXPECT_EQ (gig().getCurrentTimeSigDenominator(), 1);
    click ("btnDenominatorPlus");
    EXPECT_EQ (gig().getCurrentTimeSigDenominator(), 2);

    click ("btnNumeratorPlus");
    EXPECT_EQ (gig().getCurrentTimeSigNumerator(), 5);
    EXPECT_EQ (text ("mlblTimeSignature"), "5/2");

    // At 48 the plus stores 49, which the engine refuses: the labels keep "+48";
    // the next minus stores 48 again and applies it.
    type ("lblTranspose", "48");
    ASSERT_EQ (text ("lblTranspose"), "+48");
    click ("btnTransposePlus");
    EXPECT_EQ (gig().globalTranspose.load(), 49);
    EXPECT_EQ (text ("lblTranspose"), "+48");
    EXPECT_EQ (text ("mlblTranspose"), "+48");
    click ("btnTransposeMinus");
    EXPECT_EQ (gig().globalTranspose.load(), 48);
    EXPECT_EQ (GigManager::effectiveTranspose.load(), 48);
    click ("btnTransposeMinus");
    EXPECT_EQ (text ("lblTranspose"), "+47");
}

TEST_F (InfoPanel, ExpandsFromTheRowAndFoldsBackWithEscapeXOrAPressOutside)
{
    auto& panel = *window->getMainPanel();
    const auto rowBounds = info().getBounds();
    EXPECT_EQ (rowBounds.getWidth(), 320);
    EXPECT_EQ (rowBounds.getHeight(), 40);
    kvtest::saveScreenshot (panel, "infopanel-collapsed");

    // Escape does nothing while collapsed, and the key passes on.
    EXPECT_FALSE (info().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &info()));

    // A press on the "BPM" caption reaches the panel and expands it in place.
    auto* caption = info().findControl ("mlblBMPStatic");
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (info().getComponentAt (caption->getBounds().getCentre()), &info()) << "the caption lets the press through";
    info().mouseDown (pressAt (info(), caption->getBounds().getCentre()));
    ASSERT_TRUE (info().isExpanded());
    EXPECT_EQ (info().getBounds(), juce::Rectangle<int> (rowBounds.getX(), rowBounds.getY(), 480, 360));
    EXPECT_EQ (info().findControl ("btnTap")->getY(), 16) << "the drop-down moves up by the row's height";
    EXPECT_LT (info().findControl ("mlblBPM")->getBottom(), 0) << "the row lies above the top edge";
    gig().setTempo (133.0f, false);
    pump (40);
    kvtest::saveScreenshot (panel, "infopanel-expanded");

    // Escape folds it back and is consumed.
    EXPECT_TRUE (info().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &info()));
    EXPECT_FALSE (info().isExpanded());
    EXPECT_EQ (info().getBounds(), rowBounds);
    EXPECT_EQ (info().findControl ("mlblBPM")->getY(), 8);

    // "X" and a press elsewhere on the main panel fold it back too.
    click ("btnExpand");
    ASSERT_TRUE (info().isExpanded());
    click ("btnCollapse");
    EXPECT_FALSE (info().isExpanded());

    click ("btnExpand");
    ASSERT_TRUE (info().isExpanded());
    panel.mouseDown (pressAt (panel, { 600, 600 }));
    EXPECT_FALSE (info().isExpanded());
    EXPECT_EQ (info().getBounds(), rowBounds);
}

TEST_F (InfoPanel, LinkShowsItsPeers)
{
    const kvtest::LinkSessionLock linkSession;
    click ("btnLink");
    EXPECT_TRUE (gig().isLinkEnabled());
    EXPECT_EQ (text ("btnLink"), "LINK");

    // A second session in this process is a peer.
    ableton::Link peer (120.0);
    peer.enable (true);
    if (! pumpUntil ([&] { return gig().playHead.getLinkPeerCount() > 0 && text ("btnLink") != "LINK"; }, 8000))
    {
        peer.enable (false);
        gig().setLinkEnabled (false);
        GTEST_SKIP() << "the Link sessions did not discover each other on this machine";
    }

    EXPECT_EQ (text ("btnLink"), "LINK [" + juce::String ((juce::int64) gig().playHead.getLinkPeerCount()) + "]");
    auto* toggle = dynamic_cast<juce::Button*> (info().findControl ("tglLink"));
    auto* button = dynamic_cast<juce::Button*> (info().findControl ("btnLink"));
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_TRUE (button->getToggleState());

    // Switching it off through the drop-down's switch: both controls out, "LINK" alone.
    info().toggleExpanded();
    click ("tglLink");
    EXPECT_FALSE (gig().isLinkEnabled());
    pump (40);
    EXPECT_EQ (text ("btnLink"), "LINK");
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_FALSE (button->getToggleState());
    peer.enable (false);
}
} // namespace
