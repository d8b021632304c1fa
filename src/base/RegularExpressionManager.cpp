#include "base/RegularExpressionManager.h"

#include <pcre.h>

RegularExpressionManager::RegularExpressionManager (const juce::String& pattern)
{
    const char* error = nullptr;
    int errorOffset = 0;
    compiled = pcre_compile (pattern.toRawUTF8(), 0, &error, &errorOffset, nullptr);
}

RegularExpressionManager::~RegularExpressionManager()
{
    if (compiled != nullptr)
        pcre_free (compiled);
}

int RegularExpressionManager::execute (const char* subject, int length, int* offsets) const
{
    if (compiled == nullptr)
        return PCRE_ERROR_NULL;

    return pcre_exec (static_cast<const pcre*> (compiled), nullptr, subject, length, 0, 0,
                      offsets, offsetVectorSize);
}

juce::StringArray RegularExpressionManager::getMatchGroups (const juce::String& text) const
{
    juce::StringArray groups;
    const char* subject = text.toRawUTF8();
    const auto length = (int) strlen (subject);
    int offsets[offsetVectorSize];

    // 0 means the offset vector was too small: more groups were set than we report.
    const int result = execute (subject, length, offsets);

    if (result <= 0)
        return groups;

    for (int i = 0; i < result; ++i)
    {
        const int start = offsets[2 * i];
        const int end = offsets[2 * i + 1];

        if (start < 0 || end < start)
            groups.add ({});
        else
            groups.add (juce::String::fromUTF8 (subject + start, end - start));
    }

    return groups;
}

bool RegularExpressionManager::matches (const juce::String& text) const
{
    const char* subject = text.toRawUTF8();
    int offsets[offsetVectorSize];
    return execute (subject, (int) strlen (subject), offsets) >= 0;
}

const RegularExpressionManager& RegularExpressionManager::unsignedInteger()
{
    static const RegularExpressionManager expression ("^\\d+$");
    return expression;
}

const RegularExpressionManager& RegularExpressionManager::unsignedDecimal()
{
    static const RegularExpressionManager expression ("^\\d+\\.\\d+$");
    return expression;
}

bool matchesRegularExpression (const juce::String& text, const juce::String& pattern)
{
    const RegularExpressionManager expression (pattern);
    return expression.matches (text);
}
