#include "scripthost/KVCodeEditorComponent.h"
#include "scripthost/KVScriptManager.h"
#include "scripthost/ScriptView.h"

#include <regex>

namespace
{
using Position = juce::CodeDocument::Position;

const juce::String tabStep ("    ");
constexpr int maxWordScan = 256;
constexpr int placeholderSearchLines = 10;

bool isLineSpace (juce::juce_wchar c)   { return c == ' ' || (c >= 9 && c <= 13); }

/** The line's text without its line break. */
juce::String lineText (const juce::CodeDocument& doc, int line)
{
    return doc.getLine (line).trimCharactersAtEnd ("\r\n");
}

int characterClass (juce::juce_wchar c)
{
    if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_')
        return 2;
    return juce::CharacterFunctions::isWhitespace (c) ? 0 : 1;
}

const std::wregex& placeholderPattern (bool anchored)
{
    static const std::wregex free (L"(<\\s*[A-Za-z0-9 ]+\\s*(:\\s*[A-Za-z0-9\\s]+\\s*)?>)");
    static const std::wregex atStart (L"^(<\\s*[A-Za-z0-9 ]+\\s*(:\\s*[A-Za-z0-9\\s]+\\s*)?>)");
    return anchored ? atStart : free;
}
} // namespace

const juce::String KVCodeEditorComponent::wordDelimiters ("\n\r(){}[],");
const juce::String KVCodeEditorComponent::autoDeclareStartMarker ("//$<AutoDeclare>");
const juce::String KVCodeEditorComponent::autoDeclareEndMarker ("//$</AutoDeclare>");

bool findPlaceholder (const juce::String& line, int startIndex, int& foundIndex, juce::String& foundText, bool anchored)
{
    foundIndex = -1;
    foundText = {};

    const auto from = juce::jmax (0, startIndex);
    if (from > line.length())
        return false;

    const std::wstring text (line.substring (from).toWideCharPointer());
    std::wsmatch match;

    if (! std::regex_search (text, match, placeholderPattern (anchored)))
        return false;

    foundIndex = from + (int) match.position (0);
    foundText = juce::String (match.str (0).c_str());
    return true;
}

//==============================================================================
KVCodeEditorComponent::KVCodeEditorComponent (juce::CodeDocument& doc, juce::CodeTokeniser* tokeniser, KVScriptManager* owner)
    : juce::CodeEditorComponent (doc, tokeniser), scriptManager (owner)
{
    helperPanel = std::make_unique<ScriptHelperPanel> (owner);
    helperPanel->loadEntries();
    addChildComponent (*helperPanel);

    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff000000));
    setLineNumbersShown (false);

    // The background and the selection are painted here, so that the error band can
    // lie between the selection and the text the base draws. The token colours are
    // dark: the paper is white.
    paperColour = juce::Colours::white;
    selectionColour = findColour (highlightColourId);
    setColour (backgroundColourId, juce::Colours::transparentBlack);
    setColour (highlightColourId, juce::Colours::transparentBlack);
}

KVCodeEditorComponent::~KVCodeEditorComponent() = default;

void KVCodeEditorComponent::setErrorLine (int line)
{
    if (line == errorLine)
        return;

    errorLine = line;
    repaint();
}

void KVCodeEditorComponent::fillSelectionHighlight (juce::Graphics& g)
{
    const auto region = getHighlightedRegion();
    if (region.isEmpty())
        return;

    auto& doc = getDocument();
    const Position start (doc, region.getStart()), end (doc, region.getEnd());
    const int first = juce::jmax (start.getLineNumber(), getFirstLineOnScreen());
    const int last = juce::jmin (end.getLineNumber(), getFirstLineOnScreen() + getNumLinesOnScreen() + 1);

    g.setColour (selectionColour);

    for (int line = first; line <= last; ++line)
    {
        const auto from = line == start.getLineNumber() ? start : Position (doc, line, 0);
        const auto left = getCharacterBounds (from);
        auto right = line == end.getLineNumber() ? getCharacterBounds (end).getX()
                                                 : getCharacterBounds (Position (doc, line, lineText (doc, line).length())).getRight();
        g.fillRect (left.getX(), left.getY(), juce::jmax (0, right - left.getX()), getLineHeight());
    }
}

void KVCodeEditorComponent::paint (juce::Graphics& g)
{
    g.fillAll (paperColour);

    fillSelectionHighlight (g);

    if (errorLine >= getFirstLineOnScreen() && errorLine <= getFirstLineOnScreen() + getNumLinesOnScreen())
    {
        const auto top = getCharacterBounds (Position (getDocument(), errorLine, 0)).getY();
        g.setColour (juce::Colour (errorLineColour));
        g.fillRect (0, top, getWidth(), getLineHeight());
    }

    juce::CodeEditorComponent::paint (g);
}

//==============================================================================
bool KVCodeEditorComponent::keyPressed (const juce::KeyPress& key)
{
    setErrorLine (-1);

    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::spaceKey && mods.isShiftDown() && mods.isCtrlDown())
    {
        if (helperPanel->isVisible())
            helperPanel->setVisible (false);
        else
            showHelperPanel();
        return true;
    }

    const bool plainArrow = (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
                            && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (helperPanel->isVisible() && plainArrow)
        return helperPanel->keyPressed (key);

    const bool plainTab = key.getKeyCode() == juce::KeyPress::tabKey
                          && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    bool used = plainTab && selectNextPlaceholder();
    if (! used)
        used = juce::CodeEditorComponent::keyPressed (key);

    if (helperPanel->isVisible())
        filterHelperPanel();

    return used;
}

void KVCodeEditorComponent::showHelperPanel()
{
    helperPanel->loadEntries();
    filterHelperPanel();
    const auto caret = getCaretRectangle();
    helperPanel->setTopLeftPosition (caret.getX(), caret.getBottom());
    helperPanel->setVisible (true);
}

void KVCodeEditorComponent::filterHelperPanel()
{
    helperPanel->getList().filterText = wordAtCaret();
    helperPanel->getList().updateFilter();
}

void KVCodeEditorComponent::insertTextAtCaret (const juce::String& text)
{
    bool dismiss = false;

    if (getHighlightedRegion().isEmpty())
    {
        const auto caret = getCaretPos();

        if ((text == "{" || text == "}") && caret.getLineNumber() > 0
            && lineText (getDocument(), caret.getLineNumber()).trim().isEmpty())
        {
            moveCaretToStartOfLine (true);
            juce::String blockIndent, lastLineIndent;

            if (computeBlockIndent (caret, tabStep, blockIndent, lastLineIndent))
            {
                juce::CodeEditorComponent::insertTextAtCaret (blockIndent);
                if (text == "{")
                    insertTabAtCaret();
            }
            dismiss = true;
        }
        else
        {
            dismiss = text == " " || text == "(" || text == ")" || text == ";";
        }
    }

    juce::CodeEditorComponent::insertTextAtCaret (text);
    setErrorLine (-1);

    if (dismiss)
        helperPanel->setVisible (false);
    else if (helperPanel->isVisible())
        filterHelperPanel();

    markScriptChanged();
}

void KVCodeEditorComponent::handleReturnKey()
{
    if (helperPanel->isVisible())
    {
        const auto chosen = helperPanel->getList().getSelectedInsertText();
        helperPanel->setVisible (false);
        if (chosen.isNotEmpty())
            insertSuggestion (chosen);
        markScriptChanged();
        return;
    }

    auto& doc = getDocument();
    insertTextAtCaret (doc.getNewLineCharacters());

    const auto pos = getCaretPos();
    juce::String blockIndent, lastLineIndent;
    computeBlockIndent (pos, tabStep, blockIndent, lastLineIndent);

    const auto rest = doc.getLine (pos.getLineNumber());
    const int n = leadingWhitespaceOf (rest).length();
    if (n > 0)
        doc.deleteSection (pos, pos.movedBy (n));

    insertTextAtCaret (rest.trimStart().startsWithChar ('}') ? blockIndent : lastLineIndent);

    const auto prev = lineText (doc, pos.getLineNumber() - 1).trim();
    const bool opensBlock = prev.startsWith ("if ") || prev.startsWith ("if(") || prev.startsWith ("for ")
                            || prev.startsWith ("for(") || prev.startsWith ("while(") || prev.startsWith ("while ")
                            || prev.startsWith ("then");
    if (opensBlock)
        insertTabAtCaret();
    else if (prev.startsWith ("end"))
        reindentEnd();

    markScriptChanged();
}

void KVCodeEditorComponent::reindentEnd()
{
    auto& doc = getDocument();
    const int caretLine = getCaretPos().getLineNumber();
    const int endLine = caretLine - 1;

    if (caretLine < 1 || lineText (doc, caretLine).trim().isNotEmpty())
        return;

    const auto endText = lineText (doc, endLine);
    auto indent = leadingWhitespaceOf (endText);
    if (indent.length() < tabStep.length())
        return;

    indent = indent.substring (tabStep.length());

    for (int k = endLine - 1; k >= 1; --k)
    {
        const auto text = lineText (doc, k);
        const auto lead = leadingWhitespaceOf (text);
        if (lead.length() > indent.length())
            continue;

        if (text.substring (lead.length()).startsWith ("then") && lead.length() >= tabStep.length())
            indent = indent.substring (tabStep.length());
        break;
    }

    // The whole line moves: "end" and whatever follows it on the line.
    const auto kept = endText.substring (leadingWhitespaceOf (endText).length());
    const Position lineStart (doc, endLine, 0);
    doc.deleteSection (lineStart, getCaretPos());
    doc.insertText (lineStart, indent + kept + doc.getNewLineCharacters() + indent);
    moveCaretTo (Position (doc, endLine + 1, indent.length()), false);
}

void KVCodeEditorComponent::handleTabKey()
{
    helperPanel->setVisible (false);
    insertTabAtCaret();
    markScriptChanged();
}

void KVCodeEditorComponent::handleEscapeKey()
{
    helperPanel->setVisible (false);
    juce::CodeEditorComponent::handleEscapeKey();
}

//==============================================================================
juce::String KVCodeEditorComponent::leadingWhitespaceOf (const juce::String& line)
{
    const auto text = line.removeCharacters ("\r\n");
    int n = 0;
    while (n < text.length() && isLineSpace (text[n]))
        ++n;
    return text.substring (0, n);
}

bool KVCodeEditorComponent::computeBlockIndent (Position pos, const juce::String& tab,
                                                juce::String& blockIndent, juce::String& lastLineIndent)
{
    auto& doc = getDocument();
    bool found = false;
    int count = 0;

    for (int lineNumber = pos.getLineNumber() - 1; lineNumber >= 0; --lineNumber)
    {
        const auto line = doc.getLine (lineNumber);
        const auto t = line.trimStart();

        for (int i = 0; i < t.length(); ++i)
        {
            const auto c = t[i];
            if (c == '"' || c == '\'')
            {
                const int close = t.indexOfChar (i + 1, c);
                i = close < 0 ? t.length() : close;
            }
            else if (c == '/' && t[i + 1] == '/')
            {
                break;
            }
            else if (c == '{')
            {
                ++count;
            }
            else if (c == '}')
            {
                --count;
            }
        }

        if (count > 0)
        {
            blockIndent = leadingWhitespaceOf (line);
            if (! found)
                lastLineIndent = blockIndent + tab;
            return true;
        }

        if (! found && t.trim().isNotEmpty())
        {
            found = true;
            lastLineIndent = leadingWhitespaceOf (line);
        }
    }

    return false;
}

//==============================================================================
bool KVCodeEditorComponent::selectNextPlaceholder()
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();
    const int o = caret.getLineNumber();
    const int numLines = doc.getNumLines();

    auto search = [&] (int firstLine, int fromIndex) -> bool
    {
        for (int line = firstLine; line < firstLine + placeholderSearchLines && line < numLines; ++line)
        {
            int index;
            juce::String text;
            if (findPlaceholder (lineText (doc, line), line == firstLine ? fromIndex : 0, index, text, false)
                && text.isNotEmpty())
            {
                moveCaretTo (Position (doc, line, index), false);
                moveCaretTo (Position (doc, line, index + text.length()), true);
                return true;
            }
        }
        return false;
    };

    return search (o, caret.getIndexInLine()) || search (juce::jmax (0, o - placeholderSearchLines), 0);
}

Position KVCodeEditorComponent::scanWordEnd (Position p)
{
    for (int steps = 0; steps < maxWordScan; ++steps)
    {
        const auto c = p.getCharacter();
        if (c == 0 || wordDelimiters.containsChar (c))
            break;
        p.moveBy (1);
    }
    return p;
}

Position KVCodeEditorComponent::scanWordStart (Position p)
{
    if (p.getPosition() == 0)
        return p;

    const auto before = p.movedBy (-1).getCharacter();
    if (wordDelimiters.containsChar (before))
        return p.movedBy (-1);

    const int wanted = characterClass (before);
    for (int steps = 0; steps < maxWordScan && p.getPosition() > 0; ++steps)
    {
        const auto prev = p.movedBy (-1);
        const auto c = prev.getCharacter();
        if (characterClass (c) != wanted || wordDelimiters.containsChar (c))
            break;
        p = prev;
    }
    return p;
}

juce::String KVCodeEditorComponent::wordAtCaret()
{
    const auto caret = getCaretPos();
    const bool afterSpace = caret.getPosition() > 0 && caret.movedBy (-1).getCharacter() == ' ';
    const auto start = afterSpace ? caret : scanWordStart (caret);
    return getDocument().getTextBetween (start, scanWordEnd (caret)).trim();
}

void KVCodeEditorComponent::insertSuggestion (const juce::String& text)
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();
    const bool wordBefore = caret.getIndexInLine() > 0 && caret.movedBy (-1).getCharacter() != ' ';
    const auto start = wordBefore ? scanWordStart (caret) : caret;
    auto end = start;

    const auto atStart = start.getCharacter();
    const bool nothingToReplace = juce::CharacterFunctions::isWhitespace (atStart)
                                  && (start.getIndexInLine() == 0
                                      || juce::CharacterFunctions::isWhitespace (start.movedBy (-1).getCharacter()));
    if (! nothingToReplace)
    {
        end = scanWordEnd (caret);
        if (end.getLineNumber() > start.getLineNumber())
            end = Position (doc, start.getLineNumber(), lineText (doc, start.getLineNumber()).length());
    }

    const int startOffset = start.getPosition();
    doc.insertText (end, text);
    doc.deleteSection (Position (doc, startOffset), Position (doc, startOffset + (end.getPosition() - startOffset)));

    moveCaretTo (Position (doc, caret.getLineNumber(), 0), false);
    if (! selectNextPlaceholder())
        moveCaretTo (Position (doc, startOffset + text.length()), false);

    markScriptChanged();
}

void KVCodeEditorComponent::markScriptChanged()
{
    if (auto* view = findParentComponentOfClass<ScriptView>())
        if (auto* owner = view->getScriptManager())
            owner->markOwnerChanged();
}

//==============================================================================
void KVCodeEditorComponent::buildTemplateMenu (juce::PopupMenu& menu, KVScriptManager* owner)
{
    currentTemplateList = &CodeTemplateList::forOwnerKind (owner != nullptr ? owner->getScriptOwnerKind()
                                                                             : ScriptOwnerKind::rackspace);
    autoDeclareItemId = currentTemplateList->baseItemId + (int) currentTemplateList->entries.size() + 2;
    currentTemplateList->addToMenu (menu);
}

void KVCodeEditorComponent::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    juce::PopupMenu templates;
    buildTemplateMenu (templates, scriptManager);
    menu.addSubMenu ("Insert a code template", templates);

    const auto kind = scriptManager != nullptr ? scriptManager->getScriptOwnerKind() : ScriptOwnerKind::none;
    if (kind == ScriptOwnerKind::rackspace || kind == ScriptOwnerKind::globalRackspace)
    {
        menu.addSeparator();
        menu.addItem (autoDeclareItemId, "Auto declare blocks and widgets");
    }

    const bool selected = ! getHighlightedRegion().isEmpty();
    auto& undo = getDocument().getUndoManager();
    menu.addSeparator();
    menu.addItem (0x1003, "Cut", selected);
    menu.addItem (0x1004, "Copy", selected);
    menu.addItem (0x1005, "Paste");
    menu.addItem (0x1002, "Delete");
    menu.addSeparator();
    menu.addItem (0x1006, "Select All");
    menu.addSeparator();
    menu.addItem (0x1008, "Undo", undo.canUndo());
    menu.addItem (0x1009, "Redo", undo.canRedo());
}

void KVCodeEditorComponent::performPopupMenuAction (int menuItemID)
{
    if (menuItemID != 0 && menuItemID == autoDeclareItemId)
    {
        writeAutoDeclareSection();
        return;
    }

    if (currentTemplateList != nullptr)
    {
        if (const auto* entry = currentTemplateList->findItem (menuItemID))
        {
            insertCodeTemplate (*entry);
            return;
        }
    }

    juce::CodeEditorComponent::performPopupMenuAction (menuItemID);
}

void KVCodeEditorComponent::insertCodeTemplate (const CodeTemplateEntry& entry)
{
    const int line = getCaretPos().getLineNumber();
    insertTextAtCaret (entry.codeTemplate + "\r\n");
    const int end = getCaretPos().getPosition();

    moveCaretTo (Position (getDocument(), line, 0), false);
    if (! selectNextPlaceholder())
        moveCaretTo (Position (getDocument(), end), false);
}

juce::String KVCodeEditorComponent::handleTypeName (int symbolType)
{
    switch (symbolType)
    {
        case 14: return "MidiInBlock";
        case 15: return "MidiOutBlock";
        case 16: return "PluginBlock";
        case 18: return "AudioMixerBlock";
        case 19: return "StreamingFilePlayerBlock";
        case 21: return "Widget";
        default: return "UnknownType";
    }
}

int KVCodeEditorComponent::findAutoDeclareEndLine() const
{
    auto& doc = getDocument();
    for (int i = 0; i < doc.getNumLines(); ++i)
        if (doc.getLine (i).contains (autoDeclareEndMarker))
            return i;
    return -1;
}

bool KVCodeEditorComponent::replaceAutoDeclareSection (const juce::String& section)
{
    const auto text = getDocument().getAllContent();
    const int c = text.indexOf (autoDeclareStartMarker);
    const int d = text.indexOf (c < 0 ? 0 : c + 1, autoDeclareEndMarker);

    const bool inPlace = c >= 0 && d >= 0;
    if (inPlace)
    {
        // Through the end marker and its line break (both characters of a CR LF).
        int after = d + autoDeclareEndMarker.length();
        after += text.substring (after, after + 2) == "\r\n" ? 2 : 1;
        loadContent (text.substring (0, c) + section + text.substring (after));
    }
    else
        loadContent (section + "\n\n" + text);
    return inPlace;
}

void KVCodeEditorComponent::writeAutoDeclareSection()
{
    const auto caret = getCaretPos();
    const int o = caret.getLineNumber(), index = caret.getIndexInLine();

    juce::String section = autoDeclareStartMarker + "\n// DO NOT EDIT THIS SECTION MANUALLY\n";
    const auto declarations = scriptManager != nullptr ? scriptManager->getHandleDeclarations()
                                                       : std::vector<std::pair<juce::String, int>>();
    if (declarations.empty())
    {
        section << "\n// **************************************************\n"
                << "// * Nothing to declare. Please enable some widgets *\n"
                << "// * or blocks for scripting and auto declare again *\n"
                << "// **************************************************\n\n";
    }
    else
    {
        section << "Var\n";
        for (auto& [name, type] : declarations)
            section << "   " << name << " : " << handleTypeName (type) << "\n";
    }
    section << autoDeclareEndMarker << "\n";

    const int l = findAutoDeclareEndLine();
    const bool putInFront = ! replaceAutoDeclareSection (section);
    const int m = findAutoDeclareEndLine();

    // A caret below the section stays on its line of text; one inside or above it
    // goes to the line after the new section.
    const int line = l < o ? o + (m - l) + (putInFront ? 2 : 0) : m + 1;

    auto& doc = getDocument();
    if (line >= doc.getNumLines())
    {
        const int last = juce::jmax (0, doc.getNumLines() - 1);
        moveCaretTo (Position (doc, last, doc.getLine (last).trimCharactersAtEnd ("\r\n").length()), false);
        return;
    }
    const int length = doc.getLine (line).trimCharactersAtEnd ("\r\n").length();
    moveCaretTo (Position (doc, line, juce::jmin (index, length)), false);
}
