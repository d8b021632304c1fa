#pragma once

#include <juce_core/juce_core.h>

/**
    What the categories and the templates of the gig template catalogue share: a title.

    Threads: message thread.
*/
class BaseKVTemplateItem
{
public:
    virtual ~BaseKVTemplateItem() = default;

    juce::String title;
};
