/*
 * Fills, filters and draws the rows of the code helper and hands the chosen text to the enclosing
 * code editor. loadEntries builds the panel's vector, which the list reads through a pointer;
 * updateFilter narrows it to a vector of row indices, where an empty index vector stands for the
 * whole list. The list is also its own ListBoxModel, so filtering, drawing and choosing share that
 * state directly. Width and insertion depend on a KVCodeEditorComponent among the parents: without
 * one the width stays and nothing is inserted.
 */
#include "scripthost/ScriptHelperPanel.h"
#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/SystemFunctionInfo.h"

#include <cmath>

namespace
{
// Keeps the colour and cuts its alpha to three tenths: alpha 200 becomes 60. The cast to uint8
// selects the withAlpha overload that takes 0 to 255; the float one expects 0 to 1.
juce::Colour faded (juce::Colour c)
{
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * 0.3f)));
}
} // namespace

//==============================================================================
ScriptHelperPanel::SuggestionsListBox::SuggestionsListBox (ScriptHelperPanel& owner)
    : juce::ListBox ("lbSuggestions", nullptr), panel (owner)
{
    // Set here and not through the base constructor, because the ListBox base is built before the
    // ListBoxModel base and would be handed a model that does not exist yet.
    setModel (this);
    setOutlineThickness (2);
    // Alpha zero turns the 2 pixel outline into an invisible margin around the rows.
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00ffffff));
}

// Has to agree with getNumRows: both take an empty filteredRows as "no filter". With filteredRows
// {4, 9}, row 1 is entry 9 and row 2 gives nullptr; with it empty, row 2 is entry 2.
const ScriptHelperPanel::HelperEntry* ScriptHelperPanel::SuggestionsListBox::entryForRow (int row) const
{
    if (entries == nullptr || row < 0)
        return nullptr;

    if (! filteredRows.empty())
        return row < (int) filteredRows.size() ? &(*entries)[(size_t) filteredRows[(size_t) row]] : nullptr;

    return row < (int) entries->size() ? &(*entries)[(size_t) row] : nullptr;
}

int ScriptHelperPanel::SuggestionsListBox::getNumRows()
{
    if (! filteredRows.empty())
        return (int) filteredRows.size();
    return entries != nullptr ? (int) entries->size() : 0;
}

KVCodeEditorComponent* ScriptHelperPanel::SuggestionsListBox::findCodeEditor() const
{
    return findParentComponentOfClass<KVCodeEditorComponent>();
}

// The match may lie anywhere in the display text, so "osc" finds the SendOSCMessage forms. When
// nothing matches, the index vector stays empty, which shows all entries, and the width is left
// alone.
void ScriptHelperPanel::SuggestionsListBox::updateFilter()
{
    filteredRows.clear();
    juce::String longest;

    if (entries != nullptr)
    {
        for (size_t i = 0; i < entries->size(); ++i)
        {
            const auto& text = (*entries)[i].displayText;
            if (filterText.isEmpty() || text.containsIgnoreCase (filterText))
            {
                filteredRows.push_back ((int) i);
                // Compares character counts; fitWidthTo measures just the winner in pixels.
                if (text.length() > longest.length())
                    longest = text;
            }
        }
    }

    if (longest.isNotEmpty())
        panel.fitWidthTo (longest);

    updateContent();
    selectRow (0);
    // selectRow does nothing when row 0 is already selected, although another entry may now stand
    // there, so the description is refreshed by hand.
    selectedRowsChanged (0);
}

juce::String ScriptHelperPanel::SuggestionsListBox::getSelectedInsertText() const
{
    const int row = getLastRowSelected();
    if (row < 0 || ! isRowSelected (row))
        return {};

    const auto* entry = entryForRow (row);
    return entry != nullptr ? entry->insertText : juce::String();
}

void ScriptHelperPanel::SuggestionsListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (faded (findColour (juce::TextEditor::highlightColourId)));

    // ListBox may ask for rows past the last one; these have no entry and get no text.
    if (const auto* entry = entryForRow (row))
    {
        if (auto* editor = findCodeEditor())
            g.setFont (editor->getFont());
        g.setColour (juce::Colour (0xff000000));
        g.drawText (entry->displayText, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
}

void ScriptHelperPanel::SuggestionsListBox::selectedRowsChanged (int row)
{
    // Row -1, passed when the selection is cleared, has no entry, so the previous description
    // stays.
    if (const auto* entry = entryForRow (row))
        panel.lblDescription->setText (entry->description, juce::dontSendNotification);
}

// Takes a copy of the text and looks up the editor before hiding, so the insertion needs nothing
// more from the list. The panel hides even when no row is selected.
void ScriptHelperPanel::SuggestionsListBox::chooseSelected()
{
    const auto text = getSelectedInsertText();
    auto* editor = findCodeEditor();
    panel.setVisible (false);

    if (editor != nullptr && text.isNotEmpty())
        editor->insertSuggestion (text);
}

void ScriptHelperPanel::SuggestionsListBox::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    chooseSelected();
}

bool ScriptHelperPanel::SuggestionsListBox::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Return with Shift, Ctrl or Alt held goes on to ListBox, as the arrow keys do.
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown()))
    {
        chooseSelected();
        return true;
    }
    return juce::ListBox::keyPressed (key);
}

//==============================================================================
ScriptHelperPanel::ScriptHelperPanel (KVScriptManager* owner)
    : scriptManager (owner)
{
    lblDescription = std::make_unique<juce::Label> ("lblDescription", juce::String());
    lblDescription->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblDescription->setJustificationType (juce::Justification::centredLeft);
    lblDescription->setEditable (false, false, false);
    lblDescription->setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    lblDescription->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    lblDescription->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*lblDescription);

    lbSuggestions = std::make_unique<SuggestionsListBox> (*this);
    addAndMakeVisible (*lbSuggestions);

    lblDescription->setText ({}, juce::dontSendNotification);
    lblDescription->setColour (juce::Label::backgroundColourId, faded (findColour (juce::TextEditor::highlightColourId)));
    // Comes last because setSize calls resized, which uses both children.
    setSize (250, 300);
}

ScriptHelperPanel::~ScriptHelperPanel()
{
    // The list's ListBoxModel base is destroyed before its ListBox base, so the model is detached
    // while both still exist.
    lbSuggestions->setModel (nullptr);
}

const std::vector<ScriptHelperPanel::HelperEntry>& ScriptHelperPanel::statementForms()
{
    static const std::vector<HelperEntry> forms {
        { "SendOSCMessage{address : OSCAddress, values}", "Send an OSC message with one or more values",
          "SendOSCMessage { <address : OSCAddress>, <value>, <more values as needed> }" },
        { "SendOSCMessage{address : OSCAddress, values} to \"Host\":Port", "Send a message to a specific device",
          "SendOSCMessage { <address : OSCAddress>, <value>, <more values as needed> } to <hostname>:<port number>" },
        { "SendOSCMessage {address : OSCAddress, expressions} {address : OSCAddress, expressions} {address : OSCAddress, expressions}",
          "Send an OSC bundle with multiple messages",
          "SendOSCMessage { <address : OSCAddress>, <value> } { <address : OSCAddress>, <value> } { <address : OSCAddress>, <value> }" },
    };
    return forms;
}

// Strips the keywords for display: "function Foo(x : Integer) system" loses the 9 characters of
// "function " and everything from " system" on, leaving "Foo(x : Integer)". A declaration without
// these words is shown as it is.
ScriptHelperPanel::HelperEntry ScriptHelperPanel::getFunctionEntry (const SystemFunctionInfo& info)
{
    auto display = info.declaration;
    const int function = display.indexOf ("function ");
    if (function >= 0)
        display = display.substring (0, function) + display.substring (function + 9);
    const int system = display.indexOf (" system");
    if (system >= 0)
        display = display.substring (0, system);

    return { display, info.description, info.name + info.parameterHint };
}

// Rounds the text width up and adds 20 pixels for margins: 200.4 becomes 201 + 20 = 221. The
// height is kept.
void ScriptHelperPanel::fitWidthTo (const juce::String& longest)
{
    if (auto* editor = findParentComponentOfClass<KVCodeEditorComponent>())
        setSize ((int) std::ceil (editor->getFont().getStringWidthFloat (longest)) + 20, getHeight());
}

void ScriptHelperPanel::loadEntries()
{
    entries.clear();
    juce::String longest;

    const auto add = [&] (HelperEntry entry)
    {
        if (entry.displayText.length() > longest.length())
            longest = entry.displayText;
        entries.push_back (std::move (entry));
    };

    if (scriptManager != nullptr)
        for (int i = 0; i < scriptManager->getNumBuiltinDeclarations(); ++i)
            add (getFunctionEntry (scriptManager->getBuiltinDeclaration (i)));

    // The forms come after the functions; without a script manager they are the whole list.
    for (auto& form : statementForms())
        add (form);

    fitWidthTo (longest);

    // Points at the vector itself, not at its elements, so later rebuilding may reallocate them.
    // Until the first load the pointer is null and the list has no rows.
    lbSuggestions->entries = &entries;
    lbSuggestions->updateContent();
    lbSuggestions->selectRow (0);
    lbSuggestions->repaint();

    if (auto* editor = findParentComponentOfClass<KVCodeEditorComponent>())
        lblDescription->setFont (editor->getFont());
}

void ScriptHelperPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
    // The separator sits on the top edge of the 40 pixel description strip that resized lays out,
    // so both must use the same height.
    g.fillRect (0, getHeight() - 40, getWidth(), 1);
}

void ScriptHelperPanel::resized()
{
    lbSuggestions->setBounds (0, 0, getWidth(), getHeight() - 40);
    lblDescription->setBounds (0, getHeight() - 40, getWidth(), 40);
}

bool ScriptHelperPanel::keyPressed (const juce::KeyPress& key)
{
    return lbSuggestions->keyPressed (key);
}
