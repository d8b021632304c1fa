#pragma once

#include "script/compiler/SymbolInfo.h"

/**
    The formal parameters of a function while one call's arguments are checked: which
    parameter the next argument must match, and whether the function accepts any
    convertible argument (Autotype).
*/
class ArgTypeList
{
public:
    ArgTypeList() = default;
    virtual ~ArgTypeList() = default;

    bool isAutotype = false;
    juce::Array<SymbolInfo*> parameters;
    int nextArgument = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (ArgTypeList)
};
