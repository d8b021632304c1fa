#pragma once

#include "script/vm/ScriptOwnerKind.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** One entry of a template list: an item (item title and the text it inserts), or,
    with only a submenu title, the end of the submenu that holds the items before it. */
struct CodeTemplateEntry
{
    juce::String submenuTitle;
    juce::String itemTitle;
    juce::String codeTemplate;

    bool closesSubmenu() const noexcept     { return submenuTitle.isNotEmpty(); }
};

/**
    The templates one kind of script owner is offered: snippet lists joined in a fixed
    order. Entry i is the menu item baseItemId + i.

    Threads: message thread (menus); the lists themselves are constants.
*/
struct CodeTemplateList
{
    static constexpr int defaultBaseItemId = 0x50000;

    int baseItemId = defaultBaseItemId;
    std::vector<CodeTemplateEntry> entries;

    /** Appends a whole snippet list. */
    void appendTemplateEntries (const std::vector<CodeTemplateEntry>& list);

    /** Fills the menu: one submenu per closing entry, holding the items before it. */
    void addToMenu (juce::PopupMenu& menu) const;

    /** The entry of a menu item id, or nullptr. */
    const CodeTemplateEntry* findItem (int itemId) const;

    /** The joined list of an owner kind (a rackspace's for every kind without a list of
        its own). */
    static const CodeTemplateList& forOwnerKind (ScriptOwnerKind kind);
};
