/*
 * Serves fonts from typeface data linked into the program, all loaded together by one holder
 * object on the first request. The public functions turn a style into an index and ask the holder;
 * the two that return a font add the height and fall back to a system font when the typeface is
 * null.
 */
#include "ui/EmbeddedFonts.h"

#include "KvFonts.h"

namespace
{
// The values index the holder's array, and numFonts, being last, gives its size. A new typeface
// goes before numFonts and needs its own case in make(), otherwise its slot stays null.
enum FontIndex { sansRegular, sansBold, sansItalic, sansBoldItalic, handwritingRegular, numFonts };

// Holds the typefaces until JUCE shuts down (they must go before its font engine).
// They are all made when the holder is (JUCE's singleton creation is locked), and
// never change afterwards, so reading them needs no lock.
class TypefaceHolder : public juce::DeletedAtShutdown
{
public:
    TypefaceHolder()
    {
        for (int index = 0; index < numFonts; ++index)
            typefaces[index] = make (index);
    }

    // Clears the singleton's pointer, so that it does not go on pointing at the deleted holder.
    ~TypefaceHolder() override   { clearSingletonInstance(); }

    juce::Typeface::Ptr get (int index) const   { return typefaces[index]; }

    // With false, getInstance() may build a new holder after the old one was deleted.
    JUCE_DECLARE_SINGLETON (TypefaceHolder, false)

private:
    static juce::Typeface::Ptr make (int index)
    {
        switch (index)
        {
            case sansRegular:        return juce::Typeface::createSystemTypefaceFor (KvFonts::uiRegular, (size_t) KvFonts::uiRegularSize);
            case sansBold:           return juce::Typeface::createSystemTypefaceFor (KvFonts::uiBold, (size_t) KvFonts::uiBoldSize);
            case sansItalic:         return juce::Typeface::createSystemTypefaceFor (KvFonts::uiItalic, (size_t) KvFonts::uiItalicSize);
            case sansBoldItalic:     return juce::Typeface::createSystemTypefaceFor (KvFonts::uiBoldItalic, (size_t) KvFonts::uiBoldItalicSize);
            case handwritingRegular: return juce::Typeface::createSystemTypefaceFor (KvFonts::handwriting, (size_t) KvFonts::handwritingSize);
            default:                 return {};
        }
    }

    juce::Typeface::Ptr typefaces[numFonts];
};

JUCE_IMPLEMENT_SINGLETON (TypefaceHolder)
} // namespace

juce::Typeface::Ptr EmbeddedFonts::getSansTypeface (bool bold, bool italic)
{
    return TypefaceHolder::getInstance()->get (bold ? (italic ? sansBoldItalic : sansBold)
                                                    : (italic ? sansItalic : sansRegular));
}

juce::Typeface::Ptr EmbeddedFonts::getHandwritingTypeface()
{
    return TypefaceHolder::getInstance()->get (handwritingRegular);
}

juce::Font EmbeddedFonts::sans (float height, bool bold)
{
    if (auto typeface = getSansTypeface (bold))
        return juce::Font (typeface).withHeight (height);
    // The default sans-serif font stands in, with height and weight kept, so text can still be
    // drawn.
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font EmbeddedFonts::handwriting (float height)
{
    if (auto typeface = getHandwritingTypeface())
        return juce::Font (typeface).withHeight (height);
    return juce::Font (height);
}
