/*
 * Holds the page's CSS as a list of rule objects and turns it into one style block. build() fills
 * the list, changeFontSize() and the image rule methods alter it in place, and toHtml() joins the
 * text each rule gives through toCss(). The list owns the rules, so a pointer to one is dead after
 * the next build().
 */
#include "chordpro/KVChordProStyleSheet.h"

void ChordProCSSStyle::reset (const juce::String& newSelector, int fontSizeOption)
{
    extraProperties.clear();
    selector = newSelector;
    underline = false;
    centred = false;
    fontSize = fontSizeOption;
    fontFamily = KVChordProStyleSheet::fontFamily;
    colour.clear();
    backgroundColour.clear();
}

void ChordProCSSStyle::setProperty (const juce::String& name, const juce::String& value)
{
    for (auto it = extraProperties.begin(); it != extraProperties.end(); ++it)
    {
        // A known name keeps its place in the list and only its value changes. Erasing invalidates
        // the loop's iterator, so the method has to return right after it.
        if (it->first == name)
        {
            if (value.isEmpty())
                extraProperties.erase (it);
            else
                it->second = value;
            return;
        }
    }

    if (value.isNotEmpty())
        extraProperties.emplace_back (name, value);
}

juce::String ChordProCSSStyle::toCss() const
{
    juce::String css;
    css << selector << "\n   {\n";
    // The size is written in every case; an empty string or a false flag leaves its line out, so
    // the browser's inherited or default value applies.
    css << "   font-size: " << fontSize << "pt;\n";
    if (fontFamily.isNotEmpty())         css << "   font-family: " << fontFamily << ";\n";
    if (colour.isNotEmpty())             css << "   color: " << colour << ";\n";
    if (backgroundColour.isNotEmpty())   css << "   background-color: " << backgroundColour << ";\n";
    if (fontStyle.isNotEmpty())          css << "   font-style: " << fontStyle << ";\n";
    if (fontWeight.isNotEmpty())         css << "   font-weight: " << fontWeight << ";\n";
    if (underline)                       css << "   text-decoration: underline;\n";
    // Auto margins centre a box only when it is narrower than its parent; displayed as a table,
    // the block shrinks to its content.
    if (centred)                         css << "   margin: auto;\n" << "   display:table;\n";
    for (auto& [name, value] : extraProperties)
        css << "   " << name << ": " << value << ";\n";
    css << "   }\n";
    return css;
}

//==============================================================================
void KVChordProStyleSheet::build (int fontSizeOption, bool autoFitImages)
{
    rules.clear();
    baseSize = fontSizeOption;

    auto add = [this, fontSizeOption] (const char* selector)
    {
        auto* rule = rules.add (new ChordProCSSStyle());
        rule->reset (selector, fontSizeOption);
        return rule;
    };

    auto* title = add (".title");
    title->fontWeight = "Bold";
    title->centred = true;
    // With a base of 10 the title gets 14 points, the subtitle 11 and the other rules 10.
    title->fontSize = fontSizeOption + 4;

    auto* subtitle = add (".subtitle");
    subtitle->centred = true;
    subtitle->fontSize = fontSizeOption + 1;

    add (".comment")->backgroundColour = "#ffffcc";
    add (".lyrics");

    auto* chord = add (".chord");
    chord->colour = "red";
    chord->fontWeight = "Bold";

    auto* chorus = add (".chorus");
    chorus->setProperty ("padding-left", "10px");
    chorus->setProperty ("border-left", "5px solid #000000");

    add (".nbsp");

    if (autoFitImages)
        addImageRule();
}

void KVChordProStyleSheet::addImageRule()
{
    auto* rule = rules.add (new ChordProCSSStyle());
    rule->reset ("img", baseSize);
    rule->setProperty ("height", "auto");
    rule->setProperty ("width", "100%");
    rule->setProperty ("object - fit", "contain");
}

void KVChordProStyleSheet::removeImageRule()
{
    for (int i = 0; i < rules.size(); ++i)
    {
        if (rules[i]->selector == "img")
        {
            rules.remove (i);
            return;
        }
    }
}

int KVChordProStyleSheet::changeFontSize (int delta, int fontSizeOption)
{
    // Each rule is tested on its own: size + delta - 5 must lie in 0..31. At base 32 with delta 1,
    // a title of 36 stays while lyrics go from 32 to 33.
    for (auto* rule : rules)
        if (juce::isPositiveAndNotGreaterThan (rule->fontSize + delta - 5, 31))
            rule->fontSize += delta;

    if (juce::isPositiveAndNotGreaterThan (fontSizeOption + delta - 5, 31))
    {
        // Kept so that an image rule added later starts from the current base size.
        baseSize = fontSizeOption + delta;
        return baseSize;
    }

    return fontSizeOption;
}

juce::String KVChordProStyleSheet::toHtml() const
{
    juce::String text ("<style>\n");
    for (auto* rule : rules)
        text << rule->toCss();
    return text + "\n</style>";
}
