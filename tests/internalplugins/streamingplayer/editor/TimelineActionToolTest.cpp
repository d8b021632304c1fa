// The timeline action tool: rows of every kind built from their layout texts, inserted,
// moved, duplicated, removed and switched off, then saved to the marker or cancelled.

#include "../StreamingPlayerFixture.h"
#include "Screenshot.h"
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"
#include "ui/IntLabelWithDialpad.h"

#include <gtest/gtest.h>

namespace
{
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
    }

    void click (juce::Button& b)
    {
        const auto centre = b.getLocalBounds().getCentre().toFloat();
        juce::Component& c = b;    // as the desktop delivers them
        c.mouseDown (mouseAt (b, centre));
        c.mouseUp (mouseAt (b, centre));
    }

    /** Chooses a kind in "(Insert a new action)" as the performer would. */
    TimelineActionContainer* insert (TimelineActionToolEditorComponent& tool, const juce::String& kind)
    {
        auto& box = tool.cbActionList;

        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == kind)
            {
                const int before = tool.listPanel.containers.size();
                box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
                return tool.listPanel.containers.size() > before ? tool.listPanel.containers.getLast() : nullptr;
            }

        return nullptr;
    }

    struct ToolRig
    {
        ToolRig()
        {
            track = rig.player.getTrackList().addTrackEntry (folder.get().getChildFile ("song.wav").getFullPathName());
            marker = track->addMarker (2.0f, Marker::cueMarker, 0xffa8a8a8, "Intro");
        }

        kvtest::RecordingActions actions;
        kvtest::TempFolder folder;
        kvtest::StreamRig rig;
        Track* track = nullptr;
        Marker* marker = nullptr;
    };
}

TEST (TimelineActionTool, OffersEveryKindAndBuildsItsRowFromTheLayout)
{
    ToolRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    EXPECT_EQ (tool.getWidth(), 696);
    EXPECT_EQ (tool.getHeight(), 400);
    EXPECT_EQ (tool.labelMarkerName.getText(), "Intro");
    EXPECT_EQ (tool.labelTrackName.getText(), "song.wav");

    const auto& names = MarkerActionRegistry::getKindNames();
    ASSERT_EQ (tool.cbActionList.getNumItems(), names.size());

    for (int i = 1; i < tool.cbActionList.getNumItems(); ++i)    // code-point order of the names
        EXPECT_LT (tool.cbActionList.getItemText (i - 1).compare (tool.cbActionList.getItemText (i)), 0);

    for (auto& name : names)
    {
        auto* row = insert (tool, name);
        ASSERT_NE (row, nullptr) << name;
        EXPECT_GT (row->itemHolder.getNumChildComponents(), 0) << name;
        EXPECT_TRUE (row->toggleEnable.getToggleState());
        EXPECT_EQ (row->getName(), "Action" + juce::String (tool.listPanel.containers.size() - 1));
    }

    EXPECT_EQ (tool.cbViewActions.getNumItems(), names.size());
    EXPECT_EQ (tool.listPanel.insertAction ("No Such Kind"), nullptr);
    EXPECT_TRUE (rig.marker->actions.actions.isEmpty());    // nothing saved yet
}

TEST (TimelineActionTool, CancelLeavesTheMarkerAndSaveWritesTheRows)
{
    ToolRig rig;
    rig.marker->actions.addAction ("Set Global BPM", { { "bpm", "96" }, { "actionEnabled", "1" } });

    {
        TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
        ASSERT_EQ (tool.listPanel.containers.size(), 1);
        EXPECT_FALSE (tool.listPanel.hasChanges);
        auto* bpm = tool.listPanel.containers[0]->findLabel ("bpm");
        ASSERT_NE (bpm, nullptr);
        EXPECT_EQ (bpm->getText().getDoubleValue(), 96.0);

        auto* display = insert (tool, "Display Message");
        ASSERT_NE (display, nullptr);
        display->findTextEditor ("Display")->setText ("Go!", false);
        EXPECT_TRUE (tool.listPanel.hasChanges);

        bool closed = false, saved = true;
        tool.onClose = [&] (bool s) { closed = true; saved = s; };
        click (tool.btnCancel);
        EXPECT_TRUE (closed);
        EXPECT_FALSE (saved);
    }

    ASSERT_EQ (rig.marker->actions.actions.size(), 1);
    EXPECT_EQ (rig.marker->actions.actions[0]->actionName, "Set Global BPM");

    {
        TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
        auto* display = insert (tool, "Display Message");
        display->findTextEditor ("Display")->setText ("Go!", false);
        auto* program = insert (tool, "Send Program Change");
        ASSERT_NE (program, nullptr);
        program->findIntLabelWithDialpad ("PC")->setValue (12, juce::dontSendNotification);
        click (program->toggleEnable);                  // switched off
        EXPECT_FALSE (program->toggleEnable.getToggleState());

        click (display->btnUp);                          // Display Message first now
        EXPECT_EQ (tool.listPanel.indexOf (display), 0);
        EXPECT_EQ (display->lblPosition.getText(), "1");

        auto* extra = insert (tool, "Metronome On/Off");
        click (extra->btnRemove);
        EXPECT_EQ (tool.listPanel.containers.size(), 3);

        click (tool.btnClose);
    }

    auto& saved = rig.marker->actions.actions;
    ASSERT_EQ (saved.size(), 3);
    EXPECT_EQ (saved[0]->actionName, "Display Message");
    EXPECT_EQ (saved[0]->values["Display"].toString(), "Go!");
    EXPECT_EQ (saved[1]->actionName, "Set Global BPM");
    EXPECT_EQ ((double) saved[1]->values["bpm"], 96.0);
    EXPECT_EQ (saved[2]->actionName, "Send Program Change");
    EXPECT_EQ ((int) saved[2]->values["PC"], 12);
    EXPECT_FALSE ((bool) saved[2]->values["actionEnabled"]);
    EXPECT_TRUE ((bool) saved[0]->values["actionEnabled"]);

    // The saved actions run as they were saved: the switched-off one does nothing.
    rig.marker->actions.triggerAll (nullptr);
    const auto taken = rig.actions.taken();
    ASSERT_EQ (taken.size(), 1u);
    EXPECT_EQ (taken[0], "Display Message:Go!");
}

TEST (TimelineActionTool, DuplicateAddsAFreshRowOfTheSameKindAtTheEnd)
{
    ToolRig rig;
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    auto* first = insert (tool, "Set Global Transpose");
    insert (tool, "Playhead On/Off");
    first->findIntLabelWithDialpad ("transpose")->setValue (3, juce::dontSendNotification);
    click (first->btnDuplicate);
    ASSERT_EQ (tool.listPanel.containers.size(), 3);
    auto* copy = tool.listPanel.containers[2];
    EXPECT_EQ (copy->actionName, "Set Global Transpose");
    EXPECT_EQ (copy->findLabel ("transpose")->getText(), "0");     // the kind's fresh controls, no copy of the values
    click (tool.listPanel.containers[0]->btnUp);                   // the first row stays where it is
    EXPECT_EQ (tool.listPanel.indexOf (first), 0);
    click (copy->btnDown);                                         // so does the last
    EXPECT_EQ (tool.listPanel.indexOf (copy), 2);
}

TEST (TimelineActionTool, Screenshot)
{
    ToolRig rig;
    rig.marker->actions.addAction ("Send OSC Message", { { "edtIPAddress", "192.168.1.20" }, { "edtPort", "8000" }, { "edtOSCMessage", "/lights/go 1" } });
    rig.marker->actions.addAction ("Send Program Change", { { "PC", "5" }, { "Channel", "2" }, { "SendBank", "1" } });
    rig.marker->actions.addAction ("Previous or Next", { { "option", "2" } });
    rig.marker->actions.addAction ("Display Message", { { "Display", "Chorus!" } });
    TimelineActionToolEditorComponent tool (*rig.marker, *rig.track);
    tool.setSize (720, 560);
    tool.vpActions.setViewPosition (0, 0);
    kvtest::pump (50);
    const auto picture = kvtest::snapshotOf (tool);
    EXPECT_TRUE (kvtest::showsDetail (picture, tool.vpActions.getBounds()));
    EXPECT_TRUE (kvtest::saveScreenshot (tool, "TimelineActionTool").existsAsFile());
}

TEST (TimelineActionTool, OpensModallyFromTheMarkerListAndSavesOnClose)
{
    ToolRig rig;
    int opened = 0;

    // While the tool's window runs its modal loop, act in it as the performer would.
    auto actInTool = [&] (bool save)
    {
        juce::MessageManager::callAsync ([&opened, save]
        {
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            {
                auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i));
                auto* tool = window != nullptr ? dynamic_cast<TimelineActionToolEditorComponent*> (window->getContentComponent()) : nullptr;

                if (tool == nullptr)
                    continue;

                ++opened;
                EXPECT_EQ (window->getName(), "Timeline Actions Tool - Marker Intro");
                auto* row = insert (*tool, "Display Message");

                if (row != nullptr)
                    row->findTextEditor ("Display")->setText ("from the window", false);

                click (save ? tool->btnClose : tool->btnCancel);
                return;
            }
        });
    };

    actInTool (false);
    TimelineActionToolEditorComponent::EditActions (rig.marker, rig.track);
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (rig.marker->actions.actions.isEmpty());

    actInTool (true);
    TimelineActionToolEditorComponent::EditActions (rig.marker, rig.track);
    EXPECT_EQ (opened, 2);
    ASSERT_EQ (rig.marker->actions.actions.size(), 1);
    EXPECT_EQ (rig.marker->actions.actions[0]->values["Display"].toString(), "from the window");
}
