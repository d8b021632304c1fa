// The code templates: the five joined lists (sizes, ids, submenu order), the texts
// that differ between owner kinds, and the menu built from them.
#include "script/host/CodeSnippets.h"
#include "script/host/CodeTemplateList.h"
#include <gtest/gtest.h>

namespace
{
/** The submenu titles of a menu and, per submenu, its (id, text) items. */
struct MenuShape
{
    // Kept in step with items: submenus[i] is the title whose rows are items[i], which lets the
    // tests index items by a submenu's position.
    juce::StringArray submenus;
    std::vector<std::vector<std::pair<int, juce::String>>> items;
};

// Builds the real popup menu for the owner kind and reads it back, so the tests check what
// addToMenu produces and not just the entries it starts from.
MenuShape shapeOf (ScriptOwnerKind kind)
{
    juce::PopupMenu menu;
    CodeTemplateList::forOwnerKind (kind).addToMenu (menu);
    MenuShape shape;

    // The iterator doesn't descend by itself, so this loop sees top-level items only; the inner
    // loop walks each one's submenu.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        shape.submenus.add (item.text);
        // Added before the submenu check, so a top-level item without a submenu still gets an
        // empty row list and later indices don't shift.
        shape.items.emplace_back();
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                shape.items.back().emplace_back (sub.getItem().itemID, sub.getItem().text);
    }
    return shape;
}

// Finds an entry by its exact title, where occurrence 0 means the first match. The && only counts
// occurrence down on a matching title: with 1, the first match compares 1 and leaves 0, and the
// second match is returned. The reference points into the list's own entries, so it relies on that
// list outliving the call.
const CodeTemplateEntry& entryTitled (ScriptOwnerKind kind, const juce::String& title, int occurrence = 0)
{
    for (auto& e : CodeTemplateList::forOwnerKind (kind).entries)
        if (e.itemTitle == title && occurrence-- == 0)
            return e;
    // Static, so that the returned reference stays valid. ADD_FAILURE marks the test as failed but
    // doesn't stop it, and the caller goes on with this default entry.
    static const CodeTemplateEntry none;
    ADD_FAILURE() << "no item " << title;
    return none;
}

using K = ScriptOwnerKind;
} // namespace

// Checks each joined list from two sides: the flat entries with their count, and the menu made of
// them. Adding or removing a template changes the count here and may also move the ids checked
// further down.
TEST (CodeTemplateList, JoinedListsPerOwnerKind)
{
    // The count covers closing entries too, so it is larger than the number of rows a user can
    // pick. The submenu titles are compared in order.
    struct Case { K kind; size_t entries; juce::StringArray submenus; };
    const Case cases[] = {
        { K::rackspace, 65, { "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                              "Function declarations", "MIDI In callbacks", "System callbacks", "Examples",
                              "Rackspace management callbacks", "Blocks and widget declarations",
                              "Widget and plugins callbacks", "Sending and receiving OSC", "Time callbacks", "Beat callbacks" } },
        { K::globalRackspace, 64, { "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                                    "Function declarations", "MIDI In callbacks", "System callbacks", "Examples",
                                    "Rackspace management callbacks", "Blocks and widget declarations",
                                    "Widget and plugins callbacks", "Sending and receiving OSC", "Time callbacks", "Beat callbacks" } },
        { K::scriptlet, 40, { "Script initialization callbacks", "Rackspace activation callbacks", "Basic variable declarations",
                              "Iteration", "Choices", "Function declarations", "MIDI In callbacks",
                              "Parameter variable declarations", "Parameter change callback", "Misc functionality" } },
        { K::gigScript, 63, { "Gig script specific", "MIDI connection/disconnection", "Song changed callback",
                              "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                              "Function declarations", "System callbacks", "MIDI In callbacks", "Sending and receiving OSC",
                              "Song management callbacks", "Time callbacks", "Beat callbacks", "Basic keystroke actions" } },
        { K::song, 24, { "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                         "Function declarations", "System callbacks", "Song management callbacks" } },
    };

    for (auto& c : cases)
    {
        const auto& list = CodeTemplateList::forOwnerKind (c.kind);
        // All five lists start at the same base, so an id says nothing about the owner kind; it
        // has to be looked up in the list that built the menu.
        EXPECT_EQ (list.baseItemId, 0x50000);
        EXPECT_EQ (list.entries.size(), c.entries) << (int) c.kind;
        // The last submenu has to be closed as well, not left open at the end of the list.
        EXPECT_TRUE (list.entries.back().closesSubmenu());
        EXPECT_EQ (shapeOf (c.kind).submenus, c.submenus) << (int) c.kind;
    }

    // Item ids count every entry, closing ones included.
    const auto rack = shapeOf (K::rackspace);
    // An id is the base plus the entry's index, so the very first entry has the base itself.
    EXPECT_EQ (rack.items[0][0], std::make_pair (0x50000, juce::String ("Initialization")));
    EXPECT_EQ (rack.items[1][0], std::make_pair (0x50003, juce::String ("Integer variable")));
    // The way back from a chosen id: 0x50003 - 0x50000 = 3, the same entry the menu showed under
    // that id.
    EXPECT_EQ (CodeTemplateList::forOwnerKind (K::rackspace).findItem (0x50003)->itemTitle, "Integer variable");
    EXPECT_EQ (CodeTemplateList::forOwnerKind (K::rackspace).findItem (0x50002), nullptr);   // a closing entry
    // The list has 65 entries, so the last valid index is 64 and this id is the first one past the
    // end.
    EXPECT_EQ (CodeTemplateList::forOwnerKind (K::rackspace).findItem (0x50000 + 65), nullptr);

    // Drops the ids, so the item texts can be compared without depending on where a submenu starts
    // in its list.
    const auto titles = [] (const std::vector<std::pair<int, juce::String>>& items)
    {
        juce::StringArray t;
        for (auto& i : items)
            t.add (i.second);
        return t;
    };
    // Position 8 is "Rackspace management callbacks" in both rackspace lists. Three rows here
    // against two in the global one agrees with their totals of 65 and 64 entries.
    EXPECT_EQ (titles (rack.items[8]), juce::StringArray ({ "Activation", "Deactivation", "Variation" }));
    EXPECT_EQ (titles (shapeOf (K::globalRackspace).items[8]), juce::StringArray ({ "Rackspace", "Variation" }));
    // In the gig script list "MIDI In callbacks" comes at position 9, as its own submenus are
    // joined in front of the shared ones.
    EXPECT_EQ (titles (shapeOf (K::gigScript).items[9]).size(), 11);   // no "Sysex Message"
    EXPECT_FALSE (titles (shapeOf (K::gigScript).items[9]).contains ("Sysex Message"));
}

// Compares texts character by character, line breaks and indentation included, because they are
// inserted into a script as they are.
TEST (CodeTemplateList, TextsFollowTheOwnerKind)
{
    // The text holds only the head of the callback, its comment and "On" line; the shared body is
    // appended when comparing.
    struct Case { K kind; const char* title; int occurrence; const char* text; };
    const juce::String body ("    <Local variable declarations>\n\n    <statements>\nEnd\n");
    // The same title can give different texts: the source after "from" is a block, a device or
    // absent altogether, and the "Variation" parameters are named differently for a song and a
    // global rackspace.
    const Case cases[] = {
        { K::rackspace, "NoteOn Event", 0, "//Called when a NoteOn message is received at some MidiIn block\n"
                                           "On NoteOnEvent(m : NoteMessage) from <MidiInBlock>\n" },
        { K::scriptlet, "NoteOn Event", 0, "//Called when a NoteOn message is received\nOn NoteOnEvent(m : NoteMessage) \n" },
        { K::gigScript, "ProgramChange", 0, "//Called when a program change message is received at some MidiIn device\n"
                                            "On ProgramChangeEvent(m : ProgramChangeMessage) from <MidiInDevice>\n" },
        { K::scriptlet, "Note Event with range constraint", 0,
          "//Similar to NoteEvent callback except that you can explicitly specify\n"
          "//a range of notes that can trigger this event. All notes outside this\n"
          "//range will be passed through\n\nOn NoteEvent(m : NoteMessage) Matching [C1..Bb1]\n" },
        { K::globalRackspace, "Variation", 0, "// Called when you switch variations\n"
                                              "On Variation(oldVariationIndex : integer, newVariationIndex : integer)\n" },
        { K::song, "Variation", 0, "// Called when you switch variations\n"
                                   "On Variation(oldVariation : integer, newVariation : integer)\n" },
        { K::rackspace, "Deactivation", 0, "On Deactivate\n// Called when you switch away from a rackspace\n" },
    };

    for (auto& c : cases)
        EXPECT_EQ (entryTitled (c.kind, c.title, c.occurrence).codeTemplate, juce::String (c.text) + body) << c.title;

    // Whole texts, line breaks at the end or not.
    EXPECT_EQ (entryTitled (K::song, "'For' loop").codeTemplate, "For <assignment>; <boolean expression>; <assignment> Do\n\t<statements>\nEnd");
    // The loop templates end right after "End" without a line break, unlike the variable
    // declaration below, which ends with one.
    EXPECT_EQ (entryTitled (K::song, "'While' loop").codeTemplate, "While <boolean expression> Do\n\t<statements>\nEnd");
    EXPECT_TRUE (entryTitled (K::song, "'If' statement").codeTemplate.endsWith ("\nEnd"));
    EXPECT_EQ (entryTitled (K::song, "Integer variable").codeTemplate, "var <variable name> : Integer\n");
    EXPECT_TRUE (entryTitled (K::rackspace, "Timeline").codeTemplate.startsWith ("// Called at specfied bar:beats\n"));
    // The text ends in a line holding a single space, so trimming trailing blanks from the
    // template would fail here.
    EXPECT_TRUE (entryTitled (K::rackspace, "Timeline").codeTemplate.endsWith ("uncomment the EveryBeat keyword at the top of the callback\n \n"));
    EXPECT_EQ (entryTitled (K::gigScript, "Next").codeTemplate, "On Keystroke matching \"n\" Description \"Next\"\n    Next()\nEnd\n");
    // One entry holds several lines of keystroke code; this checks one complete block inside it,
    // with its three-space indentation and the blank line after it.
    EXPECT_TRUE (entryTitled (K::gigScript, "Select views").codeTemplate.contains ("On Keystroke matching \"vt\" Description \"Tuner\"\n"
                                                                                 "   If Not InTunerView()\n      then ToggleTunerVisible()\n   End\nEnd\n\n"));
    EXPECT_TRUE (entryTitled (K::rackspace, "Hello, world").codeTemplate.contains ("Print(\"Hello from Korvane\")"));
    EXPECT_TRUE (entryTitled (K::rackspace, "AutoSustain template").codeTemplate.contains ("On NoteEvent(m : NoteMessage) Matching [C1..C2] from <Keyboard>\n"));
}
